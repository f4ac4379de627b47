#include "sdk/tamblet/TambletSessionManager.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionStarter.h"
#include "sdk/tamblet/ZQBAdsReachability.h"

namespace {

struct ServerBase {
    std::mutex mutex;
    std::string base = TambletSessionManager::DefaultServerBase;
};

ServerBase& serverBaseSetting()
{
    static Foundation::NoDestructor<ServerBase> s_base;
    return *s_base;
}

void replaceAll(std::string& text, std::string_view marker, const std::string& replacement)
{
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + replacement.size()))
        text.replace(at, marker.size(), replacement);
}

} // namespace

std::shared_ptr<TambletSessionManager> TambletSessionManager::sharedManager()
{
    static Foundation::NoDestructor<std::shared_ptr<TambletSessionManager>> s_manager(
        std::make_shared<TambletSessionManager>());
    return *s_manager;
}

std::optional<std::string> TambletSessionManager::appID() const
{
    std::lock_guard lock(m_mutex);
    return m_appID;
}

void TambletSessionManager::setAppID(std::optional<std::string> appID)
{
    std::lock_guard lock(m_mutex);
    m_appID = std::move(appID);
}

std::optional<std::string> TambletSessionManager::sdkName() const
{
    std::lock_guard lock(m_mutex);
    return m_sdkName;
}

void TambletSessionManager::setSdkName(std::optional<std::string> name)
{
    std::lock_guard lock(m_mutex);
    m_sdkName = std::move(name);
}

std::optional<std::string> TambletSessionManager::sdkVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_sdkVersion;
}

void TambletSessionManager::setSdkVersion(std::optional<std::string> version)
{
    std::lock_guard lock(m_mutex);
    m_sdkVersion = std::move(version);
}

int TambletSessionManager::testingMode() const
{
    std::lock_guard lock(m_mutex);
    return m_testingMode;
}

void TambletSessionManager::setTestingMode(int mode)
{
    std::lock_guard lock(m_mutex);
    m_testingMode = mode;
}

uint32_t TambletSessionManager::connectionTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionTimeout;
}

void TambletSessionManager::setConnectionTimeout(uint32_t seconds)
{
    std::lock_guard lock(m_mutex);
    m_connectionTimeout = seconds;
}

std::optional<std::string> TambletSessionManager::customUserAgent() const
{
    std::lock_guard lock(m_mutex);
    return m_customUserAgent;
}

void TambletSessionManager::setCustomUserAgent(std::optional<std::string> userAgent)
{
    std::lock_guard lock(m_mutex);
    m_customUserAgent = std::move(userAgent);
}

int TambletSessionManager::userGender() const
{
    std::lock_guard lock(m_mutex);
    return m_userGender;
}

void TambletSessionManager::setUserGender(int gender)
{
    std::lock_guard lock(m_mutex);
    m_userGender = gender;
}

int TambletSessionManager::userAgeRangeMin() const
{
    std::lock_guard lock(m_mutex);
    return m_userAgeRangeMin;
}

void TambletSessionManager::setUserAgeRangeMin(int age)
{
    std::lock_guard lock(m_mutex);
    m_userAgeRangeMin = age;
}

int TambletSessionManager::userAgeRangeMax() const
{
    std::lock_guard lock(m_mutex);
    return m_userAgeRangeMax;
}

void TambletSessionManager::setUserAgeRangeMax(int age)
{
    std::lock_guard lock(m_mutex);
    m_userAgeRangeMax = age;
}

std::optional<Foundation::Date> TambletSessionManager::userBirthday() const
{
    std::lock_guard lock(m_mutex);
    return m_userBirthday;
}

void TambletSessionManager::setUserBirthday(std::optional<Foundation::Date> birthday)
{
    std::lock_guard lock(m_mutex);
    m_userBirthday = std::move(birthday);
}

std::vector<std::string> TambletSessionManager::userInterests() const
{
    std::lock_guard lock(m_mutex);
    return m_userInterests;
}

std::optional<std::string> TambletSessionManager::userPage() const
{
    std::lock_guard lock(m_mutex);
    return m_userPage;
}

void TambletSessionManager::setUserPage(std::optional<std::string> page)
{
    std::lock_guard lock(m_mutex);
    m_userPage = std::move(page);
}

std::optional<double> TambletSessionManager::userLatitude() const
{
    std::lock_guard lock(m_mutex);
    return m_userLatitude;
}

std::optional<double> TambletSessionManager::userLongitude() const
{
    std::lock_guard lock(m_mutex);
    return m_userLongitude;
}

std::optional<double> TambletSessionManager::userAccuracy() const
{
    std::lock_guard lock(m_mutex);
    return m_userAccuracy;
}

void TambletSessionManager::setUserLocation(double latitude, double longitude, double accuracy)
{
    std::lock_guard lock(m_mutex);
    m_userLatitude = latitude;
    m_userLongitude = longitude;
    m_userAccuracy = accuracy;
    m_latitudeAndLongitudeAreSet = true;
}

bool TambletSessionManager::latitudeAndLongitudeAreSet() const
{
    std::lock_guard lock(m_mutex);
    return m_latitudeAndLongitudeAreSet;
}

std::string TambletSessionManager::serverBase()
{
    std::lock_guard lock(serverBaseSetting().mutex);
    return serverBaseSetting().base;
}

void TambletSessionManager::setServerBase(std::string base)
{
    std::lock_guard lock(serverBaseSetting().mutex);
    serverBaseSetting().base = std::move(base);
}

std::shared_ptr<TambletSessionManager>
TambletSessionManager::startSessionWithAppID(const std::optional<std::string>& appID, int testingMode,
                                             const std::optional<std::string>& sdkName,
                                             const std::optional<std::string>& sdkVersion)
{
    Foundation::checkMainThread();
    auto manager = sharedManager();
    if (manager->started()) {
        TambletLog("TambletAds already started");
        return manager;
    }
    TambletLog("Starting TambletAds");
    if (!validateAppID(appID))
        return manager;
    manager->setAppID(appID);
    manager->setStarted(true);
    manager->setTestingMode(testingMode);
    manager->setSdkName(sdkName.value_or("ios"));
    manager->setSdkVersion(sdkVersion.value_or("7.4.0"));
    manager->setConnectionTimeout(30);
    // The request keeps the starter alive until its reply has been handled.
    TambletSessionStarter::initWithAppId(*appID)->start();
    manager->registerForNotifications();
    return manager;
}

bool TambletSessionManager::validateAppID(const std::optional<std::string>& appID)
{
    if (appID && !appID->empty() && Foundation::utf16Length(*appID) == 24)
        return true;
    TambletLog(AppIdWarning);
    return false;
}

bool TambletSessionManager::hasNetworkConnection()
{
    auto reachability = ZQBAdsReachability::reachabilityForInternetConnection();
    reachability->startNotifier();
    return reachability->currentReachabilityStatus() != ZQBAdsReachability::NotReachable;
}

bool TambletSessionManager::checkNetworkConnectionWithDelegate(
    const std::shared_ptr<TambletAdsDelegate>& delegate)
{
    if (hasNetworkConnection())
        return true;
    static constexpr const char* NoConnection = "No internet connection available.";
    TambletLog(NoConnection);
    if (delegate)
        delegate->tambletAdDidFailWithError(Foundation::Error::create(NoConnection, -1));
    return false;
}

std::optional<std::string>
TambletSessionManager::fetchURLforAdUnit(int unit, const std::optional<std::string>& placementId) const
{
    if (!started()) {
        TambletLog("WARNING: SESSION NOT STARTED!! UNEXPECT BEHAVIOUR CAN OCCOUR!!");
        return std::nullopt;
    }
    const TambletLinks::Unit* kind = TambletLinks::unit(unit);
    if (!kind)
        return std::nullopt;
    if (auto links = this->links()) {
        std::optional<std::string> url =
            placementId ? (*links).*kind->linkWithPlacement : (*links).*kind->link;
        if (url && placementId)
            replaceAll(*url, TambletLinks::PlacementMarker, *placementId);
        if (url)
            return url;
    }
    std::string url = serverBase() + "/api/v4/mobile_apps/" + appID().value_or("");
    if (placementId)
        url += "/placements/" + *placementId;
    return url + "/" + kind->pathWord + "/fetch_only.json";
}

bool TambletSessionManager::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

void TambletSessionManager::setStarted(bool started)
{
    std::lock_guard lock(m_mutex);
    m_started = started;
}

bool TambletSessionManager::registered() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

bool TambletSessionManager::showingFullscreenAd() const
{
    std::lock_guard lock(m_mutex);
    return m_showingFullscreenAd;
}

void TambletSessionManager::setShowingFullscreenAd(bool showing)
{
    std::lock_guard lock(m_mutex);
    m_showingFullscreenAd = showing;
}

bool TambletSessionManager::parallaxEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_parallaxEnabled;
}

void TambletSessionManager::setParallaxEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_parallaxEnabled = enabled;
}

std::shared_ptr<TambletLinks> TambletSessionManager::links() const
{
    std::lock_guard lock(m_mutex);
    return m_links;
}

void TambletSessionManager::setLinks(std::shared_ptr<TambletLinks> links)
{
    std::lock_guard lock(m_mutex);
    m_links = std::move(links);
}

void TambletSessionManager::registerForNotifications()
{
    if (registered())
        return;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    // The manager lives for the process, so the plain pointer stays valid for its observers.
    center.addObserver(this, UIKit::ApplicationDidBecomeActiveNotification, {},
                       [this](const Foundation::Notification&) { notifyApplicationDidBecomeActive(); });
    center.addObserver(this, UIKit::ApplicationWillTerminateNotification, {},
                       [this](const Foundation::Notification&) { notifyApplicationWillTerminate(); });
    center.addObserver(this, UIKit::ApplicationDidFinishLaunchingNotification, {},
                       [this](const Foundation::Notification&) { notifyApplicationDidFinishLaunching(); });
    std::lock_guard lock(m_mutex);
    m_registered = true;
}

void TambletSessionManager::resignForNotifications()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void TambletSessionManager::setUserInterests(const Foundation::Array& interests)
{
    if (interests.empty())
        return;
    std::vector<std::string> strings;
    for (const Foundation::Value& interest : interests)
        if (const std::string* text = interest.asString())
            strings.push_back(*text);
    std::lock_guard lock(m_mutex);
    m_userInterests = std::move(strings);
}

void TambletSessionManager::setUserLatitude(double latitude, double longitude, double accuracy)
{
    if (accuracy > 0 && latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)
        setUserLocation(latitude, longitude, accuracy);
}
