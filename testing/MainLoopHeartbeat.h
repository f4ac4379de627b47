// A heartbeat on the main run loop: a timer that beats every period while the test drives the
// loop, so that how long the loop was kept from its other work (a tap waiting) can be read
// afterwards. longestStall() is the longest gap between two beats, up to now, in the thread's
// running time (RunningTime), as the pages' script time limits count it: a busy machine that
// hands the thread its processor slowly stretches every gap in real time, not in running time; after
// markSettled(), keptShare() tells what share of the beats due since then came in the thread's
// running time (RunningTime: not counting the time it waited for a processor on a busy machine).
//
//     Testing::MainLoopHeartbeat heartbeat;
//     load(hostileAnswer);
//     RunLoop::main().runUntil(done, 60s);
//     EXPECT_LE(heartbeat.longestStall(), 2s + Testing::MainLoopHeartbeat::stallMargin());
//
// Main thread only.
#pragma once

#include "testing/RunningTime.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace Foundation {
class Timer;
}

namespace Testing {

class MainLoopHeartbeat {
public:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;

    explicit MainLoopHeartbeat(std::chrono::milliseconds period = std::chrono::milliseconds(50));
    ~MainLoopHeartbeat();
    MainLoopHeartbeat(const MainLoopHeartbeat&) = delete;
    MainLoopHeartbeat& operator=(const MainLoopHeartbeat&) = delete;

    // The longest time between two beats (the first counted from the start, the last up to now).
    Seconds longestStall() const;
    // From now on, count the beats against the running time that passes.
    void markSettled();
    // The beats since markSettled() as a share of those due (1 when none were due yet).
    double keptShare() const;
    size_t beatsSinceSettled() const;

    // What a stall bound adds to the limit it checks: 1 s, doubled under the sanitizers.
    static Seconds stallMargin();

private:
    std::chrono::milliseconds m_period;
    std::shared_ptr<Foundation::Timer> m_timer;
    RunningTime m_running;        // since the heartbeat began
    std::vector<Seconds> m_beats; // when each came, in m_running
    size_t m_settledBeats = 0;
    std::optional<RunningTime> m_settled;
};

} // namespace Testing
