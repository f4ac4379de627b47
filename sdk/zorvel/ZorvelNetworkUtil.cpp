#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelReachability.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace {

struct State {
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

State& state()
{
    static Foundation::NoDestructor<State> s_state;
    return *s_state;
}

// Read without the lock from any thread.
std::atomic<int32_t> s_networkStatus{0};
std::atomic<bool> s_notReachable{false};

} // namespace

std::string ZorvelNetworkUtil::collectorHost()
{
    std::lock_guard lock(state().mutex);
    return state().collectorHost;
}

void ZorvelNetworkUtil::setCollectorHost(std::string host)
{
    std::lock_guard lock(state().mutex);
    state().collectorHost = std::move(host);
}

std::string ZorvelNetworkUtil::adServerHost()
{
    std::lock_guard lock(state().mutex);
    return state().adServerHost;
}

void ZorvelNetworkUtil::setAdServerHost(std::string host)
{
    std::lock_guard lock(state().mutex);
    state().adServerHost = std::move(host);
}

std::string ZorvelNetworkUtil::adLogHost()
{
    std::lock_guard lock(state().mutex);
    return state().adLogHost;
}

void ZorvelNetworkUtil::setAdLogHost(std::string host)
{
    std::lock_guard lock(state().mutex);
    state().adLogHost = std::move(host);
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
    std::lock_guard lock(state().mutex);
    if (state().started)
        return;
    state().observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelReachabilityChangedNotification, {},
        [](const Foundation::Notification& n) { updateNetworkStatus(n); });
    state().hostReachability = ZorvelReachability::zorvelReachabilityWithHostName(state().adServerHost);
    if (state().hostReachability)
        state().hostReachability->zorvelStartNotifier();
    int raw = 0;
    if (auto internet = ZorvelReachability::zorvelReachabilityForInternetConnection())
        raw = internet->zorvelCurrentReachabilityStatus();
    ZorvelUtil::debugLog("initial network status [%d] ========= ", raw);
    applyRawStatus(raw);
    state().started = true;
}

void ZorvelNetworkUtil::updateNetworkStatus(const Foundation::Notification& notification)
{
    std::lock_guard lock(state().mutex);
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
    std::lock_guard lock(state().mutex);
    if (!state().serverURL)
        state().serverURL = "http://" + state().collectorHost + "/aas.do";
    return *state().serverURL;
}

void ZorvelNetworkUtil::setServerURL(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(state().mutex);
        state().serverURL = std::move(url);
    });
}

void ZorvelNetworkUtil::setSecureTransportEnabled(bool enabled)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(state().mutex);
        state().serverURL = (enabled ? "https://" : "http://") + state().collectorHost + "/aas.do";
    });
}

std::string ZorvelNetworkUtil::adServerUrl()
{
    std::lock_guard lock(state().mutex);
    if (!state().adServerURL)
        state().adServerURL = "http://" + state().adServerHost + "/v5/getAds.do";
    return *state().adServerURL;
}

void ZorvelNetworkUtil::setAdServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(state().mutex);
        if (state().adServerURL != url)
            state().adServerURL = std::move(url);
    });
}

std::string ZorvelNetworkUtil::adLogServerUrl()
{
    std::lock_guard lock(state().mutex);
    if (!state().adLogServerURL)
        state().adLogServerURL = "http://" + state().adLogHost + "/postAdLog.do";
    return *state().adLogServerURL;
}

void ZorvelNetworkUtil::setAdLogServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(state().mutex);
        if (state().adLogServerURL != url)
            state().adLogServerURL = std::move(url);
    });
}

std::string ZorvelNetworkUtil::hollinServerUrl()
{
    std::lock_guard lock(state().mutex);
    if (!state().hollinServerURL)
        state().hollinServerURL = std::string("https://") + DefaultHollinHost + "/";
    return *state().hollinServerURL;
}

void ZorvelNetworkUtil::setHollinServerUrl(std::string url)
{
    ZorvelUtil::guard([&] {
        std::lock_guard lock(state().mutex);
        if (state().hollinServerURL != url)
            state().hollinServerURL = std::move(url);
    });
}
