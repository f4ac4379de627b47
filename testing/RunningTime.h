// The main thread's running time: the time that passes less what the thread waits for a
// processor (the kernel's run-queue delay). A loaded machine hands out its processor time slowly,
// so a bound on work the main thread does itself, read in real time, would measure the machine,
// not the work; read in running time it holds on a busy machine too. ctest's timeout still bounds
// the real time.
//
//     Testing::RunningTime clock;
//     ...
//     EXPECT_LE(clock.elapsed(), 5s);
//     ASSERT_TRUE(Testing::runUntilWithinRunningTime([&] { return done; }, 60s));
//
// Main thread only (it reads the calling thread's waits).
#pragma once

#include <chrono>
#include <functional>

namespace Testing {

class RunningTime {
public:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;

    // Counts from now.
    RunningTime();
    // The running time since this was made (or restarted).
    Seconds elapsed() const;
    void restart();

    // How long this thread has waited for a processor so far (none where the kernel keeps no
    // such count).
    static Seconds waitedForAProcessor();

private:
    Clock::time_point m_began;
    Seconds m_waitedBefore;
};

// Drives the main run loop until `done` answers true, for at most `limit` of this thread's running
// time; false when that ran out.
bool runUntilWithinRunningTime(const std::function<bool()>& done, RunningTime::Seconds limit);

} // namespace Testing
