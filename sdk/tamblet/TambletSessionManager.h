// The SDK's process-wide session state, which every part of the SDK reads: the started flag,
// the fetch links of the session reply, the application identifier, the SDK's name and version, the testing
// mode, the time-out of every request, the User-Agent the server asked for, and the facts the application
// gave about its user. One instance per process (sharedManager), made on first use and never freed; every
// value is read and written whole under the manager's lock, so any thread may read it. The start itself and
// the fetch URLs are main-thread work:
//
//     TambletSessionManager::startSessionWithAppID(appID, 0, std::nullopt, std::nullopt);
//     auto url = TambletSessionManager::sharedManager()->fetchURLforAdUnit(2, std::nullopt);
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/tamblet/TambletLinks.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TambletAdsDelegate;

class TambletSessionManager : public Foundation::Named<TambletSessionManager, "TambletSessionManager"> {
public:
    // The server base every session and fallback fetch URL starts with, unless the shell set
    // another (setServerBase): https, no trailing slash.
    static constexpr const char* DefaultServerBase = "https://api.tambletads.com";
    static constexpr const char* AppIdWarning =
        "Warning: you need to set a valid AppID - collect yours at https://www.tambletads.com";

    static std::shared_ptr<TambletSessionManager> sharedManager();

    static std::string serverBase();
    static void setServerBase(std::string base);

    // Starts the session once per process: a valid identifier (24 characters) sets the defaults
    // of a started session, posts the session request and observes the application; a second
    // start only logs. The delegate of the SDK's own interface is not used, so it has no place
    // here.
    static std::shared_ptr<TambletSessionManager>
    startSessionWithAppID(const std::optional<std::string>& appID, int testingMode,
                          const std::optional<std::string>& sdkName,
                          const std::optional<std::string>& sdkVersion);
    static bool validateAppID(const std::optional<std::string>& appID);
    static bool hasNetworkConnection();
    static bool checkNetworkConnectionWithDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate);

    // The fetch URL of an ad unit (1 link, 2 banner, 3 button, 4 full-screen, 5 popup, 6 local
    // notification): the session reply's link, with the placement in place of its marker, or
    // the fallback URL on the server base; nothing before a start or for another number.
    std::optional<std::string> fetchURLforAdUnit(int unit,
                                                 const std::optional<std::string>& placementId) const;

    bool started() const;
    void setStarted(bool started);
    bool registered() const;
    bool showingFullscreenAd() const;
    void setShowingFullscreenAd(bool showing);
    bool parallaxEnabled() const;
    void setParallaxEnabled(bool enabled);
    // The fetch links of the session reply; nothing until it arrived.
    std::shared_ptr<TambletLinks> links() const;
    void setLinks(std::shared_ptr<TambletLinks> links);

    void registerForNotifications();
    void resignForNotifications();
    void notifyApplicationDidBecomeActive() {}
    void notifyApplicationDidFinishLaunching() {}
    void notifyApplicationWillTerminate() { resignForNotifications(); }

    std::optional<std::string> appID() const;
    void setAppID(std::optional<std::string> appID);
    // "ios" and "7.4.0" once a session was started.
    std::optional<std::string> sdkName() const;
    void setSdkName(std::optional<std::string> name);
    std::optional<std::string> sdkVersion() const;
    void setSdkVersion(std::optional<std::string> version);
    // 0 off, 1 testing with ads, 2 testing without ads.
    int testingMode() const;
    void setTestingMode(int mode);
    // Seconds; 0 until a session was started.
    uint32_t connectionTimeout() const;
    void setConnectionTimeout(uint32_t seconds);
    // The User-Agent of every request once the session reply was read.
    std::optional<std::string> customUserAgent() const;
    void setCustomUserAgent(std::optional<std::string> userAgent);

    // 0 unset, 1 male, 2 female.
    int userGender() const;
    void setUserGender(int gender);
    // -1 means unset.
    int userAgeRangeMin() const;
    void setUserAgeRangeMin(int age);
    int userAgeRangeMax() const;
    void setUserAgeRangeMax(int age);
    std::optional<Foundation::Date> userBirthday() const;
    void setUserBirthday(std::optional<Foundation::Date> birthday);
    std::vector<std::string> userInterests() const;
    // The strings of the list, in order; a nil or empty list leaves the stored one as it is.
    void setUserInterests(const Foundation::Array& interests);
    std::optional<std::string> userPage() const;
    void setUserPage(std::optional<std::string> page);
    std::optional<double> userLatitude() const;
    std::optional<double> userLongitude() const;
    std::optional<double> userAccuracy() const;
    // Sets the three location facts and latitudeAndLongitudeAreSet.
    void setUserLocation(double latitude, double longitude, double accuracy);
    // The same, only for accuracy > 0 and a latitude and longitude in range (limits included).
    void setUserLatitude(double latitude, double longitude, double accuracy);
    bool latitudeAndLongitudeAreSet() const;

    TambletSessionManager() = default;

private:
    mutable std::recursive_mutex m_mutex;
    bool m_started = false;
    bool m_registered = false;
    bool m_showingFullscreenAd = false;
    bool m_parallaxEnabled = true;
    std::shared_ptr<TambletLinks> m_links;
    std::optional<std::string> m_appID;
    std::optional<std::string> m_sdkName;
    std::optional<std::string> m_sdkVersion;
    int m_testingMode = 0;
    uint32_t m_connectionTimeout = 0;
    std::optional<std::string> m_customUserAgent;
    int m_userGender = 0;
    int m_userAgeRangeMin = -1;
    int m_userAgeRangeMax = -1;
    std::optional<Foundation::Date> m_userBirthday;
    std::vector<std::string> m_userInterests;
    std::optional<std::string> m_userPage;
    std::optional<double> m_userLatitude;
    std::optional<double> m_userLongitude;
    std::optional<double> m_userAccuracy;
    bool m_latitudeAndLongitudeAreSet = false;
};
