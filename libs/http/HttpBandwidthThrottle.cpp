#include "libs/http/detail/HttpBandwidthThrottle.h"

#include "libs/http/Reachability.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Foundation;

namespace {

constexpr uint32_t kWWANBandwidthLimit = 14800;

} // namespace

HttpBandwidthThrottle& HttpBandwidthThrottle::shared()
{
    // Never destroyed: the network thread may still count bytes while the process exits.
    static NoDestructor<HttpBandwidthThrottle> s_throttle;
    return *s_throttle;
}

HttpBandwidthThrottle::HttpBandwidthThrottle()
{
    m_usageTracker.reserve(5);
}

bool HttpBandwidthThrottle::isThrottledLocked() const
{
    return m_throttledOnWWAN || (!m_wwanOnly && m_maxBandwidthPerSecond > 0);
}

// Whether the limit applies now. A limit of 0 is no limit, whatever the network.
bool HttpBandwidthThrottle::appliesLocked() const
{
    return isThrottledLocked() && m_maxBandwidthPerSecond > 0;
}

void HttpBandwidthThrottle::measureLocked()
{
    Date now = Date::now();
    if (!m_measurementDate || *m_measurementDate < now)
        recordUsageLocked();
    if (!appliesLocked())
        return;
    if (m_usedInLastSecond > m_maxBandwidthPerSecond) {
        double over = double(m_usedInLastSecond - m_maxBandwidthPerSecond);
        m_wakeUpTime = m_measurementDate->dateByAddingTimeInterval(over / double(m_maxBandwidthPerSecond));
    }
}

bool HttpBandwidthThrottle::isThrottled()
{
    std::lock_guard lock(m_lock);
    return isThrottledLocked();
}

uint32_t HttpBandwidthThrottle::maxBandwidthPerSecond()
{
    std::lock_guard lock(m_lock);
    return m_maxBandwidthPerSecond;
}

void HttpBandwidthThrottle::setMaxBandwidthPerSecond(uint32_t bytes)
{
    std::lock_guard lock(m_lock);
    m_maxBandwidthPerSecond = bytes;
}

void HttpBandwidthThrottle::incrementBandwidthUsedInLastSecond(uint64_t bytes)
{
    std::lock_guard lock(m_lock);
    m_usedInLastSecond += bytes;
}

void HttpBandwidthThrottle::measureUsage()
{
    std::lock_guard lock(m_lock);
    measureLocked();
}

void HttpBandwidthThrottle::recordUsageLocked()
{
    Date now = Date::now();
    auto& samples = m_usageTracker;
    if (m_usedInLastSecond == 0) {
        samples.clear();
    } else {
        // One old sample goes for every whole second that passed without a recording.
        auto interval = m_measurementDate ? long(m_measurementDate->timeIntervalSinceDate(now)) : 0L;
        while (!samples.empty() && (interval < 0 || samples.size() > 5)) {
            samples.erase(samples.begin());
            interval += 1;
        }
    }
    samples.push_back(m_usedInLastSecond);
    m_measurementDate = now.dateByAddingTimeInterval(1);
    m_usedInLastSecond = 0;
    uint64_t sum = std::accumulate(samples.begin(), samples.end(), uint64_t(0));
    m_averageUsedPerSecond = uint32_t(sum / samples.size());
}

uint32_t HttpBandwidthThrottle::averageBandwidthUsedPerSecond()
{
    std::lock_guard lock(m_lock);
    return m_averageUsedPerSecond;
}

uint64_t HttpBandwidthThrottle::maxUploadReadLength()
{
    std::lock_guard lock(m_lock);
    uint64_t limit = m_maxBandwidthPerSecond;
    if (limit == 0)
        return std::numeric_limits<uint64_t>::max();
    uint64_t used = m_usedInLastSecond;
    uint64_t allowance = limit / 4;
    if (allowance + used > limit)
        allowance = used > limit ? 0 : limit - used;
    if (allowance == 0 || !m_measurementDate || *m_measurementDate < Date::now())
        m_wakeUpTime = m_measurementDate;
    return allowance;
}

size_t HttpBandwidthThrottle::downloadReadLength(size_t wanted)
{
    std::lock_guard lock(m_lock);
    size_t length = wanted;
    if (m_maxBandwidthPerSecond > 0) {
        int64_t allowance = int64_t(m_maxBandwidthPerSecond) - int64_t(m_usedInLastSecond);
        if (allowance < 0)
            length = 1;
        else if (uint64_t(allowance / 4) < length)
            length = size_t(allowance / 4);
    }
    return std::max<size_t>(length, 1);
}

HttpBandwidthThrottle::Decision HttpBandwidthThrottle::measureAndDecide()
{
    std::lock_guard lock(m_lock);
    measureLocked();
    return {appliesLocked(), m_wakeUpTime};
}

std::optional<Date> HttpBandwidthThrottle::wakeUpTime()
{
    std::lock_guard lock(m_lock);
    return m_wakeUpTime;
}

void HttpBandwidthThrottle::setShouldThrottleForWWAN(bool throttle)
{
    if (throttle) {
        throttleForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    unsubscribeFromReachabilityNotifications();
    std::lock_guard lock(m_lock);
    m_maxBandwidthPerSecond = 0;
    m_throttledOnWWAN = false;
    m_wwanOnly = false;
}

void HttpBandwidthThrottle::throttleForWWANUsingLimit(uint32_t limit)
{
    {
        std::lock_guard lock(m_lock);
        m_wwanOnly = true;
        m_maxBandwidthPerSecond = limit;
    }
    registerForReachabilityNotifications();
    reachabilityChanged();
}

void HttpBandwidthThrottle::registerForReachabilityNotifications()
{
    std::shared_ptr<Reachability> reachability;
    {
        std::lock_guard lock(m_lock);
        if (!m_internetReachability)
            m_internetReachability = Reachability::reachabilityForInternetConnection();
        reachability = m_internetReachability;
        if (m_observingReachability)
            return;
        m_observingReachability = true;
    }
    if (reachability)
        reachability->startNotifier();
    NotificationCenter::defaultCenter().addObserver(this, NetworkReachabilityChangedNotification, Value(),
                                                    [this](const Notification&) { reachabilityChanged(); });
}

void HttpBandwidthThrottle::unsubscribeFromReachabilityNotifications()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_observingReachability)
            return;
        m_observingReachability = false;
    }
    NotificationCenter::defaultCenter().removeObserver(this, NetworkReachabilityChangedNotification);
}

bool HttpBandwidthThrottle::isNetworkReachableViaWWAN()
{
    std::shared_ptr<Reachability> reachability;
    {
        std::lock_guard lock(m_lock);
        reachability = m_internetReachability;
    }
    if (!reachability)
        reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachabilityStatusWWAN;
}

void HttpBandwidthThrottle::reachabilityChanged()
{
    bool wwan = isNetworkReachableViaWWAN();
    std::lock_guard lock(m_lock);
    m_throttledOnWWAN = wwan;
}
