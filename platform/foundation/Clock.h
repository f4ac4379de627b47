// The one source of time: wall time (seconds since 1970) and monotonic time (seconds from an
// arbitrary origin). Run-loop timers, delayed performs, dispatch timers and semaphore
// time-outs all wait on it, so a test that installs the manual clock moves every timer of
// the system by advancing it, without sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Foundation {

class Clock {
public:
    static double now();
    static double monotonic();

    // Manual time: both clocks stand still until advanced. Advancing wakes every waiter
    // (run loops, timer threads) so due timers fire at once.
    static void installManual(double wallStart = 1700000000.0);
    static void uninstallManual();
    static bool isManual();
    static void advance(double seconds);

    // Subscribers are told after every manual advance (run loops use it to wake up).
    using Token = uint64_t;
    static Token subscribe(std::function<void()> onAdvance);
    static void unsubscribe(Token token);
    // How many subscribers there are; a waiter on the manual clock is one while it waits, so
    // a test can tell that a thread has started waiting before it moves time.
    static size_t subscriberCount();

    // Waits on `cv` until notified or until the monotonic deadline passes (on the manual
    // clock: until an advance reaches it). Returns true when the deadline has passed.
    static bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          double monotonicDeadline);
    // The real time to wait for a monotonic deadline (capped; long under the manual clock,
    // where only an advance moves time).
    static std::chrono::nanoseconds realWaitFor(double monotonicDeadline);
};

} // namespace Foundation
