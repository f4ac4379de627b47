// The bandwidth every HttpRequest shares: the bytes of all requests are counted in one-second
// windows (the last five windows give the average), and with a limit (always, or only while
// the device is on a cellular network) a request whose traffic went over it waits until a
// wake-up time, and its reads and body writes are made smaller. One per process (`shared`);
// every operation is thread-safe. HttpRequest's class operations on bandwidth forward here.
#pragma once

#include "platform/foundation/Date.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Reachability;

class HttpBandwidthThrottle {
public:
    // What a request's stream does now: stay off its run loop until `wakeUp` while `applies`.
    struct Decision {
        bool applies = false;
        std::optional<Foundation::Date> wakeUp;
    };

    static HttpBandwidthThrottle& shared();

    HttpBandwidthThrottle();
    HttpBandwidthThrottle(const HttpBandwidthThrottle&) = delete;
    HttpBandwidthThrottle& operator=(const HttpBandwidthThrottle&) = delete;

    bool isThrottled();
    uint32_t maxBandwidthPerSecond();
    // 0 means no limit.
    void setMaxBandwidthPerSecond(uint32_t bytes);
    void incrementBandwidthUsedInLastSecond(uint64_t bytes);
    // Closes the window when its second is over and sets the wake-up time when the window
    // went over the limit.
    void measureUsage();
    // Closes the window; the caller holds the lock (measureUsage does).
    void recordUsageLocked();
    uint32_t averageBandwidthUsedPerSecond();
    // How many body bytes the next upload read may take.
    uint64_t maxUploadReadLength();
    // How many response bytes the next read may take, at most `wanted` and at least 1.
    size_t downloadReadLength(size_t wanted);
    // Measures, then tells whether the limit applies and until when a stream waits.
    Decision measureAndDecide();
    std::optional<Foundation::Date> wakeUpTime();

    void setShouldThrottleForWWAN(bool throttle);
    void throttleForWWANUsingLimit(uint32_t limit);
    void registerForReachabilityNotifications();
    void unsubscribeFromReachabilityNotifications();
    bool isNetworkReachableViaWWAN();
    void reachabilityChanged();

private:
    bool isThrottledLocked() const;
    bool appliesLocked() const;
    void measureLocked();

    // Plain: nothing called under it takes it again.
    std::mutex m_lock;
    std::vector<uint64_t> m_usageTracker;
    std::optional<Foundation::Date> m_wakeUpTime;
    uint32_t m_maxBandwidthPerSecond = 0;
    uint64_t m_usedInLastSecond = 0;
    std::optional<Foundation::Date> m_measurementDate;
    uint32_t m_averageUsedPerSecond = 0;
    bool m_throttledOnWWAN = false;
    bool m_wwanOnly = false;
    std::shared_ptr<Reachability> m_internetReachability;
    bool m_observingReachability = false;
};
