// Bandwidth: the class operations hand over to the shared throttle; a request whose traffic
// went over the limit takes its stream off its run loop until the wake-up time.
#include "libs/http/HttpRequest.h"

#include "libs/http/detail/HttpBandwidthThrottle.h"

using namespace Foundation;

bool HttpRequest::isBandwidthThrottled()
{
    return HttpBandwidthThrottle::shared().isThrottled();
}

uint32_t HttpRequest::maxBandwidthPerSecond()
{
    return HttpBandwidthThrottle::shared().maxBandwidthPerSecond();
}

void HttpRequest::setMaxBandwidthPerSecond(uint32_t bytes)
{
    HttpBandwidthThrottle::shared().setMaxBandwidthPerSecond(bytes);
}

void HttpRequest::incrementBandwidthUsedInLastSecond(uint64_t bytes)
{
    HttpBandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(bytes);
}

void HttpRequest::measureBandwidthUsage()
{
    HttpBandwidthThrottle::shared().measureUsage();
}

void HttpRequest::recordBandwidthUsage()
{
    HttpBandwidthThrottle::shared().recordUsageLocked();
}

uint32_t HttpRequest::averageBandwidthUsedPerSecond()
{
    return HttpBandwidthThrottle::shared().averageBandwidthUsedPerSecond();
}

uint64_t HttpRequest::maxUploadReadLength()
{
    return HttpBandwidthThrottle::shared().maxUploadReadLength();
}

void HttpRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    HttpBandwidthThrottle::shared().setShouldThrottleForWWAN(throttle);
}

void HttpRequest::throttleBandwidthForWWANUsingLimit(uint32_t limit)
{
    HttpBandwidthThrottle::shared().throttleForWWANUsingLimit(limit);
}

void HttpRequest::registerForNetworkReachabilityNotifications()
{
    HttpBandwidthThrottle::shared().registerForReachabilityNotifications();
}

void HttpRequest::unsubscribeFromNetworkReachabilityNotifications()
{
    HttpBandwidthThrottle::shared().unsubscribeFromReachabilityNotifications();
}

bool HttpRequest::isNetworkReachableViaWWAN()
{
    return HttpBandwidthThrottle::shared().isNetworkReachableViaWWAN();
}

void HttpRequest::reachabilityChanged()
{
    HttpBandwidthThrottle::shared().reachabilityChanged();
}

std::optional<Date> HttpRequest::throttleWakeUpTime()
{
    return HttpBandwidthThrottle::shared().wakeUpTime();
}

void HttpRequest::performThrottling()
{
    if (!m_readStream)
        return;
    auto decision = HttpBandwidthThrottle::shared().measureAndDecide();
    // The stream is moved outside the throttle's lock: scheduling takes the connection lock.
    if (decision.applies) {
        if (!decision.wakeUp)
            return;
        if (*decision.wakeUp > Date::now())
            unscheduleReadStream();
        else
            scheduleReadStream();
    } else {
        scheduleReadStream();
    }
}
