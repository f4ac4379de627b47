// Installs the manual clock for a test's duration and moves it: advance() just moves time
// (waking every waiter); advanceAndRun() walks the main loop through every timer that falls
// due on the way, in order, running each turn, so a 5-minute refresh is tested in no time.
#pragma once

namespace Testing {

class ManualClock {
public:
    explicit ManualClock(double wallStart = 1700000000.0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(double seconds);
    void advanceAndRun(double seconds);
    // Runs the main loop's due work (timers, blocks) without moving time.
    static void runMainPending();
};

} // namespace Testing
