// Bandwidth: every request's bytes are counted in one-second windows; with a limit (always,
// or only while the device is on a cellular network) a request whose traffic went over it
// is taken off its run loop until a wake-up time, and reads are made smaller.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpRequestClassState.h"
#include "libs/http/Reachability.h"
#include "platform/foundation/NotificationCenter.h"

#include <limits>
#include <numeric>

using namespace Foundation;

namespace {

constexpr uint32_t kWWANBandwidthLimit = 14800;

// Whether the limit applies now. A limit of 0 is no limit, whatever the network.
bool throttlingAppliesLocked(const HttpRequestClassState& state)
{
    bool applies = state.isBandwidthThrottledOnWWAN ||
                   (!state.shouldThrottleBandwidthForWWANOnly && state.maxBandwidthPerSecond > 0);
    return applies && state.maxBandwidthPerSecond > 0;
}

void measureLocked(HttpRequestClassState& state)
{
    Date now = Date::now();
    if (!state.bandwidthMeasurementDate || *state.bandwidthMeasurementDate < now)
        HttpRequest::recordBandwidthUsage();
    if (!throttlingAppliesLocked(state))
        return;
    if (state.bandwidthUsedInLastSecond > state.maxBandwidthPerSecond) {
        double over = double(state.bandwidthUsedInLastSecond - state.maxBandwidthPerSecond);
        state.throttleWakeUpTime = state.bandwidthMeasurementDate->dateByAddingTimeInterval(
            over / double(state.maxBandwidthPerSecond));
    }
}

} // namespace

bool HttpRequest::isBandwidthThrottled()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.isBandwidthThrottledOnWWAN ||
           (!state.shouldThrottleBandwidthForWWANOnly && state.maxBandwidthPerSecond > 0);
}

uint32_t HttpRequest::maxBandwidthPerSecond()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.maxBandwidthPerSecond;
}

void HttpRequest::setMaxBandwidthPerSecond(uint32_t bytes)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    state.maxBandwidthPerSecond = bytes;
}

void HttpRequest::incrementBandwidthUsedInLastSecond(uint64_t bytes)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    state.bandwidthUsedInLastSecond += bytes;
}

void HttpRequest::measureBandwidthUsage()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    measureLocked(state);
}

void HttpRequest::recordBandwidthUsage()
{
    auto& state = httpRequestClassState();
    Date now = Date::now();
    auto& samples = state.bandwidthUsageTracker;
    if (state.bandwidthUsedInLastSecond == 0) {
        samples.clear();
    } else {
        // One old sample goes for every whole second that passed without a recording.
        auto interval = state.bandwidthMeasurementDate
                            ? long(state.bandwidthMeasurementDate->timeIntervalSinceDate(now))
                            : 0L;
        while (!samples.empty() && (interval < 0 || samples.size() > 5)) {
            samples.erase(samples.begin());
            interval += 1;
        }
    }
    samples.push_back(state.bandwidthUsedInLastSecond);
    state.bandwidthMeasurementDate = now.dateByAddingTimeInterval(1);
    state.bandwidthUsedInLastSecond = 0;
    uint64_t sum = std::accumulate(samples.begin(), samples.end(), uint64_t(0));
    state.averageBandwidthUsedPerSecond = uint32_t(sum / samples.size());
}

uint32_t HttpRequest::averageBandwidthUsedPerSecond()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.averageBandwidthUsedPerSecond;
}

uint64_t HttpRequest::maxUploadReadLength()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    uint64_t limit = state.maxBandwidthPerSecond;
    if (limit == 0)
        return std::numeric_limits<uint64_t>::max();
    uint64_t used = state.bandwidthUsedInLastSecond;
    uint64_t allowance = limit / 4;
    if (allowance + used > limit)
        allowance = used > limit ? 0 : limit - used;
    if (allowance == 0 || !state.bandwidthMeasurementDate || *state.bandwidthMeasurementDate < Date::now())
        state.throttleWakeUpTime = state.bandwidthMeasurementDate;
    return allowance;
}

void HttpRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    unsubscribeFromNetworkReachabilityNotifications();
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    state.maxBandwidthPerSecond = 0;
    state.isBandwidthThrottledOnWWAN = false;
    state.shouldThrottleBandwidthForWWANOnly = false;
}

void HttpRequest::throttleBandwidthForWWANUsingLimit(uint32_t limit)
{
    auto& state = httpRequestClassState();
    {
        std::lock_guard lock(state.bandwidthLock);
        state.shouldThrottleBandwidthForWWANOnly = true;
        state.maxBandwidthPerSecond = limit;
    }
    registerForNetworkReachabilityNotifications();
    reachabilityChanged();
}

void HttpRequest::registerForNetworkReachabilityNotifications()
{
    auto& state = httpRequestClassState();
    std::shared_ptr<Reachability> reachability;
    {
        std::lock_guard lock(state.bandwidthLock);
        if (!state.internetReachability)
            state.internetReachability = Reachability::reachabilityForInternetConnection();
        reachability = state.internetReachability;
        if (state.observingReachability)
            return;
        state.observingReachability = true;
    }
    if (reachability)
        reachability->startNotifier();
    NotificationCenter::defaultCenter().addObserver(&state, NetworkReachabilityChangedNotification, Value(),
                                                    [](const Notification&) { reachabilityChanged(); });
}

void HttpRequest::unsubscribeFromNetworkReachabilityNotifications()
{
    auto& state = httpRequestClassState();
    {
        std::lock_guard lock(state.bandwidthLock);
        if (!state.observingReachability)
            return;
        state.observingReachability = false;
    }
    NotificationCenter::defaultCenter().removeObserver(&state, NetworkReachabilityChangedNotification);
}

bool HttpRequest::isNetworkReachableViaWWAN()
{
    auto& state = httpRequestClassState();
    std::shared_ptr<Reachability> reachability;
    {
        std::lock_guard lock(state.bandwidthLock);
        reachability = state.internetReachability;
    }
    if (!reachability)
        reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachabilityStatusWWAN;
}

void HttpRequest::reachabilityChanged()
{
    bool wwan = isNetworkReachableViaWWAN();
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    state.isBandwidthThrottledOnWWAN = wwan;
}

std::optional<Date> HttpRequest::throttleWakeUpTime()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.throttleWakeUpTime;
}

void HttpRequest::performThrottling()
{
    if (!m_readStream)
        return;
    auto& state = httpRequestClassState();
    bool applies;
    std::optional<Date> wakeUp;
    {
        std::lock_guard lock(state.bandwidthLock);
        measureLocked(state);
        applies = throttlingAppliesLocked(state);
        wakeUp = state.throttleWakeUpTime;
    }
    // The stream is moved outside the bandwidth lock: scheduling takes the connection lock.
    if (applies) {
        if (!wakeUp)
            return;
        if (*wakeUp > Date::now())
            unscheduleReadStream();
        else
            scheduleReadStream();
    } else {
        scheduleReadStream();
    }
}
