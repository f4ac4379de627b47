#include "sdk/tamblet/TambletAds.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/tamblet/TambletAdLink.h"
#include "sdk/tamblet/TambletBanner.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletButton.h"
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletFullscreen.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletPopup.h"
#include "sdk/tamblet/TambletSessionManager.h"

namespace {

constexpr uint32_t MinimumTimeout = 1;
constexpr uint32_t MaximumTimeout = 300;

std::shared_ptr<TambletSessionManager> manager()
{
    return TambletSessionManager::sharedManager();
}

} // namespace

std::shared_ptr<TambletAds> TambletAds::sharedObject()
{
    static Foundation::NoDestructor<std::shared_ptr<TambletAds>> s_ads(std::make_shared<TambletAds>());
    return *s_ads;
}

std::shared_ptr<TambletAds> TambletAds::startSessionWithAppID(const std::optional<std::string>& appID)
{
    return startSessionWithAppID(appID, nullptr, 0, std::nullopt, std::nullopt);
}

std::shared_ptr<TambletAds> TambletAds::startSessionWithAppID(const std::optional<std::string>& appID,
                                                              const std::shared_ptr<TambletAdsDelegate>&,
                                                              int testingMode,
                                                              const std::optional<std::string>& sdkName,
                                                              const std::optional<std::string>& sdkVersion)
{
    Foundation::checkMainThread();
    auto ads = sharedObject();
    if (ads->configured())
        ads->setTestingMode(0);
    else
        ads->startManager(appID, testingMode, sdkName, sdkVersion);
    return ads;
}

std::shared_ptr<TambletAds> TambletAds::session()
{
    auto ads = sharedObject();
    if (ads->configured())
        return ads;
    TambletLog("Warning: Tamblet session was not started");
    return nullptr;
}

std::shared_ptr<TambletAds> TambletAds::initWithAppId(const std::optional<std::string>& appID,
                                                      const std::shared_ptr<TambletAdsDelegate>&,
                                                      int testingMode,
                                                      const std::optional<std::string>& sdkName,
                                                      const std::optional<std::string>& sdkVersion)
{
    auto ads = sharedObject();
    if (ads->configured())
        ads->setTestingMode(testingMode);
    else
        ads->startManager(appID, testingMode, sdkName, sdkVersion);
    return ads;
}

void TambletAds::startManager(const std::optional<std::string>& appID, int testingMode,
                              const std::optional<std::string>& sdkName,
                              const std::optional<std::string>& sdkVersion)
{
    TambletSessionManager::startSessionWithAppID(appID, testingMode, sdkName, sdkVersion);
    releaseBannerForBasicUsage();
    // Configured whether or not the identifier was taken: a refused session stays refused.
    m_configured = true;
}

void TambletAds::printEnvironmentInformation() const
{
    TambletDeviceInfo().printEnvironmentInformationWithAppID(manager()->appID());
}

void TambletAds::setTestingMode(int mode)
{
    manager()->setTestingMode(mode);
    static constexpr const char* Lines[] = {"Testing mode off", "Testing mode with ads",
                                            "Testing mode without ads"};
    if (mode >= 0 && mode <= 2)
        TambletLog(Lines[mode]);
}

int TambletAds::testingMode() const
{
    return manager()->testingMode();
}

void TambletAds::setParallaxMode(int mode)
{
    manager()->setParallaxEnabled(mode != 0);
    if (mode == 1)
        TambletLog("Parallax effect enabled");
    else if (mode == 0)
        TambletLog("Parallax effect disabled");
}

int TambletAds::parallaxMode() const
{
    return manager()->parallaxEnabled() ? 1 : 0;
}

void TambletAds::setConnectionTimeout(uint32_t seconds)
{
    if (seconds < MinimumTimeout) {
        TambletLog(Foundation::format("Connection timeout should be greater than %lu seconds",
                                      static_cast<unsigned long>(MinimumTimeout)));
        return;
    }
    if (seconds > MaximumTimeout) {
        TambletLog(Foundation::format("Connection timeout should be lower than %lu seconds",
                                      static_cast<unsigned long>(MaximumTimeout)));
        return;
    }
    if (seconds == m_connectionTimeout)
        return;
    m_connectionTimeout = seconds;
    manager()->setConnectionTimeout(seconds);
    TambletLog(Foundation::format("Connection timeout = %lu seconds", static_cast<unsigned long>(seconds)));
}

void TambletAds::setUserGender(int gender)
{
    manager()->setUserGender(gender);
}

int TambletAds::userGender() const
{
    return manager()->userGender();
}

void TambletAds::setUserAgeRangeMin(unsigned age)
{
    manager()->setUserAgeRangeMin(static_cast<int>(age));
}

unsigned TambletAds::userAgeRangeMin() const
{
    return static_cast<unsigned>(manager()->userAgeRangeMin());
}

void TambletAds::setUserAgeRangeMax(unsigned age)
{
    manager()->setUserAgeRangeMax(static_cast<int>(age));
}

unsigned TambletAds::userAgeRangeMax() const
{
    return static_cast<unsigned>(manager()->userAgeRangeMax());
}

void TambletAds::setUserBirthday(std::optional<Foundation::Date> birthday)
{
    manager()->setUserBirthday(std::move(birthday));
}

std::optional<Foundation::Date> TambletAds::userBirthday() const
{
    return manager()->userBirthday();
}

void TambletAds::setUserInterests(const Foundation::Array& interests)
{
    manager()->setUserInterests(interests);
}

std::vector<std::string> TambletAds::userInterests() const
{
    return manager()->userInterests();
}

void TambletAds::setUserPage(std::optional<std::string> page)
{
    manager()->setUserPage(std::move(page));
}

std::optional<std::string> TambletAds::userPage() const
{
    return manager()->userPage();
}

void TambletAds::setUserLatitude(double latitude, double longitude, double accuracy)
{
    manager()->setUserLatitude(latitude, longitude, accuracy);
}

// The banner view, button, popup and link units.

std::shared_ptr<TambletBannerView>
TambletAds::bannerViewWithPlacementId(const std::optional<std::string>& placementId)
{
    return TambletBannerView::initBannerWithFetchURL(manager()->fetchURLforAdUnit(2, placementId));
}

std::shared_ptr<TambletBannerView> TambletAds::bannerView()
{
    return bannerViewWithPlacementId(std::nullopt);
}

std::shared_ptr<TambletButton>
TambletAds::buttonUnloadedWithPlacementId(const std::optional<std::string>& placementId)
{
    return TambletButton::initButtonWithFetchURL(manager()->fetchURLforAdUnit(3, placementId));
}

std::shared_ptr<TambletButton> TambletAds::buttonUnloaded()
{
    return buttonUnloadedWithPlacementId(std::nullopt);
}

std::shared_ptr<TambletButton>
TambletAds::buttonWithPlacementId(const std::optional<std::string>& placementId)
{
    auto button = buttonUnloadedWithPlacementId(placementId);
    button->loadAd();
    return button;
}

std::shared_ptr<TambletButton> TambletAds::button()
{
    return buttonWithPlacementId(std::nullopt);
}

std::shared_ptr<TambletPopup> TambletAds::popupWithPlacementId(const std::optional<std::string>& placementId)
{
    return TambletPopup::initPopupWithFetchURL(manager()->fetchURLforAdUnit(5, placementId));
}

std::shared_ptr<TambletPopup> TambletAds::popup()
{
    return popupWithPlacementId(std::nullopt);
}

void TambletAds::showPopup()
{
    if (auto ads = session())
        ads->popup()->showAd();
}

std::shared_ptr<TambletAdLink>
TambletAds::adLinkWithPlacementId(const std::optional<std::string>& placementId)
{
    return TambletAdLink::initAdLinkWithFetchURL(manager()->fetchURLforAdUnit(1, placementId));
}

std::shared_ptr<TambletAdLink> TambletAds::adLink()
{
    return adLinkWithPlacementId(std::nullopt);
}

void TambletAds::openAdLinkWithDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate)
{
    auto ads = session();
    if (!ads)
        return;
    auto link = ads->adLink();
    link->setDelegate(delegate);
    link->openLink();
}

std::shared_ptr<TambletFullscreen>
TambletAds::fullscreenWithPlacementId(const std::optional<std::string>& placementId)
{
    // Unit 4: the full-screen ad.
    return TambletFullscreen::initFullscreenWithFetchURL(manager()->fetchURLforAdUnit(4, placementId));
}

std::shared_ptr<TambletFullscreen> TambletAds::fullscreen()
{
    return fullscreenWithPlacementId(std::nullopt);
}

void TambletAds::showFullscreen()
{
    if (auto ads = session())
        ads->fullscreen()->showAd();
}

std::shared_ptr<TambletBanner>
TambletAds::bannerWithPlacementId(const std::optional<std::string>& placementId)
{
    return TambletBanner::initBannerWithFetchURL(manager()->fetchURLforAdUnit(2, placementId));
}

std::shared_ptr<TambletBanner> TambletAds::banner()
{
    return bannerWithPlacementId(std::nullopt);
}

void TambletAds::showBanner()
{
    bannerForBasicUsage()->showAd();
}

void TambletAds::hideBanner()
{
    releaseBannerForBasicUsage();
}

std::shared_ptr<TambletBanner> TambletAds::bannerForBasicUsage()
{
    std::lock_guard guard(m_bannerLock);
    if (!m_bannerForBasicUsage)
        m_bannerForBasicUsage = banner();
    return m_bannerForBasicUsage;
}

void TambletAds::releaseBannerForBasicUsage()
{
    std::shared_ptr<TambletBanner> released;
    {
        std::lock_guard guard(m_bannerLock);
        released = std::move(m_bannerForBasicUsage);
    }
    // Let go outside the lock: the banner's going hides its window.
}
