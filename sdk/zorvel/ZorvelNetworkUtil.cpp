#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelReachability.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace {

struct NetworkState {
    // Guards the status and the settings; the change notification is posted while it is held,
    // and its observers may read the status again (the same thread), hence recursive.
    std::recursive_mutex mutex;
    bool started = false;
    std::string collectorHost = ZorvelNetworkUtil::DefaultCollectorHost;
    std::string adServerHost = ZorvelNetworkUtil::DefaultAdServerHost;
    std::string adLogHost = ZorvelNetworkUtil::DefaultAdLogHost;
    std::optional<std::string> serverURL;
    std::optional<std::string> adServerURL;
    std::optional<std::string> adLogServerURL;
    std::optional<std::string> hollinServerURL;
    std::shared_ptr<ZorvelReachability> hostReachability;
    Foundation::NotificationCenter::Observer observer;
};

NetworkState& networkState()
{
    static Foundation::NoDestructor<NetworkState> s_state;
    return *s_state;
}

// Read without the lock from any thread.
std::atomic<int32_t> s_networkStatus{0};
std::atomic<bool> s_notReachable{false};

} // namespace

std::string ZorvelNetworkUtil::collectorHost()
{
    std::lock_guard lock(networkState().mutex);
    return networkState().collectorHost;
}

void ZorvelNetworkUtil::setCollectorHost(std::string host)
{
    std::lock_guard lock(networkState().mutex);
    networkState().collectorHost = std::move(host);
}

std::string ZorvelNetworkUtil::adServerHost()
{
    std::lock_guard lock(networkState().mutex);
    return networkState().adServerHost;
}

void ZorvelNetworkUtil::setAdServerHost(std::string host)
{
    std::lock_guard lock(networkState().mutex);
    networkState().adServerHost = std::move(host);
}

std::string ZorvelNetworkUtil::adLogHost()
{
    std::lock_guard lock(networkState().mutex);
    return networkState().adLogHost;
}

void ZorvelNetworkUtil::setAdLogHost(std::string host)
{
    std::lock_guard lock(networkState().mutex);
    networkState().adLogHost = std::move(host);
}

void ZorvelNetworkUtil::applyRawStatus(int rawStatus)
{
    if (rawStatus == ZorvelReachability::ReachableViaWWAN) {
        s_networkStatus = 3;
        s_notReachable = false;
    } else if (rawStatus == ZorvelReachability::ReachableViaWiFi) {
        s_networkStatus = 2;
        s_notReachable = false;
    } else {
        s_networkStatus = 0;
        s_notReachable = true;
    }
}

void ZorvelNetworkUtil::initNetworkReachability()
{
    std::lock_guard lock(networkState().mutex);
    if (networkState().started)
        return;
    networkState().observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelReachabilityChangedNotification, {},
        [](const Foundation::Notification& n) { updateNetworkStatus(n); });
    networkState().hostReachability =
        ZorvelReachability::zorvelReachabilityWithHostName(networkState().adServerHost);
    if (networkState().hostReachability)
        networkState().hostReachability->zorvelStartNotifier();
    int raw = 0;
    if (auto internet = ZorvelReachability::zorvelReachabilityForInternetConnection())
        raw = internet->zorvelCurrentReachabilityStatus();
    ZorvelUtil::debugLog("initial network status [%d] ========= ", raw);
    applyRawStatus(raw);
    networkState().started = true;
}

void ZorvelNetworkUtil::updateNetworkStatus(const Foundation::Notification& notification)
{
    std::lock_guard lock(networkState().mutex);
    auto reachability = notification.object.objectAs<ZorvelReachability>();
    int raw = reachability ? reachability->zorvelCurrentReachabilityStatus() : 0;
    ZorvelUtil::debugLog("updated network status [%d] ======== ", raw);
    applyRawStatus(raw);
    Foundation::NotificationCenter::defaultCenter().post(ZorvelNetworkStatusChangedNotification);
}

bool ZorvelNetworkUtil::isNetworkReachable()
{
    return !s_notReachable.load();
}

int32_t ZorvelNetworkUtil::networkStatus()
{
    return s_networkStatus.load();
}

std::string ZorvelNetworkUtil::serverURL()
{
    std::lock_guard lock(networkState().mutex);
    if (!networkState().serverURL)
        networkState().serverURL = "http://" + networkState().collectorHost + "/aas.do";
    return *networkState().serverURL;
}

void ZorvelNetworkUtil::setServerURL(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(networkState().mutex);
        networkState().serverURL = std::move(url);
    });
}

void ZorvelNetworkUtil::setSecureTransportEnabled(bool enabled)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(networkState().mutex);
        networkState().serverURL =
            (enabled ? "https://" : "http://") + networkState().collectorHost + "/aas.do";
    });
}

std::string ZorvelNetworkUtil::adServerUrl()
{
    std::lock_guard lock(networkState().mutex);
    if (!networkState().adServerURL)
        networkState().adServerURL = "https://" + networkState().adServerHost + "/v5/getAds.do";
    return *networkState().adServerURL;
}

void ZorvelNetworkUtil::setAdServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(networkState().mutex);
        if (networkState().adServerURL != url)
            networkState().adServerURL = std::move(url);
    });
}

std::string ZorvelNetworkUtil::adLogServerUrl()
{
    std::lock_guard lock(networkState().mutex);
    if (!networkState().adLogServerURL)
        networkState().adLogServerURL = "https://" + networkState().adLogHost + "/postAdLog.do";
    return *networkState().adLogServerURL;
}

void ZorvelNetworkUtil::setAdLogServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(networkState().mutex);
        if (networkState().adLogServerURL != url)
            networkState().adLogServerURL = std::move(url);
    });
}

std::string ZorvelNetworkUtil::hollinServerUrl()
{
    std::lock_guard lock(networkState().mutex);
    if (!networkState().hollinServerURL)
        networkState().hollinServerURL = std::string("https://") + DefaultHollinHost + "/";
    return *networkState().hollinServerURL;
}

void ZorvelNetworkUtil::setHollinServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(networkState().mutex);
        if (networkState().hollinServerURL != url)
            networkState().hollinServerURL = std::move(url);
    });
}
