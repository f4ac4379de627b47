// The SDK's front door, one per process: the application starts the session with its
// identifier before every banner set-up and full-screen display (a repeated start only sets
// testing mode 0), then asks the session for its units; testing mode, parallax, the time-out and
// the user's facts are set here and kept by the session manager.
//
//     TambletAds::startSessionWithAppID("0123456789abcdef01234567");
//     if (auto ads = TambletAds::session())
//         ads->setTestingMode(0);
//
// Main thread only.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/tamblet/TambletAdsDelegate.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TambletAdLink;
class TambletBanner;
class TambletBannerView;
class TambletButton;
class TambletFullscreen;
class TambletPopup;

class TambletAds : public Foundation::Named<TambletAds, "TambletAds"> {
public:
    static std::shared_ptr<TambletAds> sharedObject();

    static std::shared_ptr<TambletAds> startSessionWithAppID(const std::optional<std::string>& appID);
    // The first call starts the manager (whether or not it takes the identifier) and configures
    // the facade for the process; every later one only sets testing mode 0.
    static std::shared_ptr<TambletAds>
    startSessionWithAppID(const std::optional<std::string>& appID,
                          const std::shared_ptr<TambletAdsDelegate>& delegate, int testingMode,
                          const std::optional<std::string>& sdkName,
                          const std::optional<std::string>& sdkVersion);
    // The facade once a start was asked for; nothing (with a warning) before.
    static std::shared_ptr<TambletAds> session();

    std::shared_ptr<TambletAds> initWithAppId(const std::optional<std::string>& appID,
                                              const std::shared_ptr<TambletAdsDelegate>& delegate,
                                              int testingMode, const std::optional<std::string>& sdkName,
                                              const std::optional<std::string>& sdkVersion);
    void printEnvironmentInformation() const;

    // 0 off, 1 with ads, 2 without ads; any other value is stored without a line.
    void setTestingMode(int mode);
    int testingMode() const;
    void setParallaxMode(int mode);
    int parallaxMode() const;
    // 1 to 300 seconds; another value is refused with a line and the previous one stays.
    void setConnectionTimeout(uint32_t seconds);
    uint32_t connectionTimeout() const { return m_connectionTimeout; }

    void setUserGender(int gender);
    int userGender() const;
    void setUserAgeRangeMin(unsigned age);
    unsigned userAgeRangeMin() const;
    void setUserAgeRangeMax(unsigned age);
    unsigned userAgeRangeMax() const;
    void setUserBirthday(std::optional<Foundation::Date> birthday);
    std::optional<Foundation::Date> userBirthday() const;
    void setUserInterests(const Foundation::Array& interests);
    std::vector<std::string> userInterests() const;
    void setUserPage(std::optional<std::string> page);
    std::optional<std::string> userPage() const;
    void setUserLatitude(double latitude, double longitude, double accuracy);

    // The banner view, button, popup and link units: new ones for the session's fetch link of
    // their kind (with the placement in it), which the caller keeps. Without a started session
    // the fetch URL is nothing and the unit is made all the same.
    std::shared_ptr<TambletBannerView>
    bannerViewWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletBannerView> bannerView();
    std::shared_ptr<TambletButton>
    buttonUnloadedWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletButton> buttonUnloaded();
    // The same, loading.
    std::shared_ptr<TambletButton> buttonWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletButton> button();
    std::shared_ptr<TambletPopup> popupWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletPopup> popup();
    // A new popup shown (loaded first).
    void showPopup();
    std::shared_ptr<TambletAdLink> adLinkWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletAdLink> adLink();
    // A new link with the delegate, opened (loaded first).
    void openAdLinkWithDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate);
    // Full-screen units for the session's full-screen link (with the placement's link when one is
    // given); nothing holds them but the caller.
    std::shared_ptr<TambletFullscreen>
    fullscreenWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletFullscreen> fullscreen();
    // Loads and shows a new full-screen unit of the session, which the shown ad keeps alive.
    void showFullscreen();

    // The windowed banner: new ones for the banner link, which the caller keeps; showBanner shows
    // the one the facade keeps (made on first use) and hideBanner drops that one, which hides it.
    std::shared_ptr<TambletBanner> bannerWithPlacementId(const std::optional<std::string>& placementId);
    std::shared_ptr<TambletBanner> banner();
    void showBanner();
    void hideBanner();
    std::shared_ptr<TambletBanner> bannerForBasicUsage();
    void releaseBannerForBasicUsage();

    // Stored and returned only: each unit reports to its own delegate.
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    bool configured() const { return m_configured; }
    void setConfigured(bool configured) { m_configured = configured; }

private:
    void startManager(const std::optional<std::string>& appID, int testingMode,
                      const std::optional<std::string>& sdkName,
                      const std::optional<std::string>& sdkVersion);

    bool m_configured = false;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    uint32_t m_connectionTimeout = 0;
    std::mutex m_bannerLock;
    std::shared_ptr<TambletBanner> m_bannerForBasicUsage;
};
