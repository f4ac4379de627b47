#include "testing/ManualClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace Testing {

using Foundation::Clock;
using Foundation::RunLoop;

ManualClock::ManualClock(double wallStart)
{
    Clock::installManual(wallStart);
}

ManualClock::~ManualClock()
{
    Clock::uninstallManual();
}

void ManualClock::advance(double seconds)
{
    Clock::advance(seconds);
}

void ManualClock::runMainPending()
{
    for (int i = 0; i < 1000; ++i) {
        auto r = RunLoop::main().runInMode(Foundation::DefaultRunLoopMode, 0, true);
        if (r != RunLoop::RunResult::HandledSource)
            break;
    }
    // Timers fire without counting as handled sources; one more pass catches the ones made due.
    RunLoop::main().runInMode(Foundation::DefaultRunLoopMode, 0, false);
}

void ManualClock::advanceAndRun(double seconds)
{
    double target = Clock::now() + seconds;
    runMainPending();
    for (int guard = 0; guard < 100000; ++guard) {
        Foundation::Date next;
        if (!RunLoop::main().nextTimerFireDate(Foundation::DefaultRunLoopMode, next) ||
            next.timeIntervalSince1970() > target)
            break;
        // Fire dates come as wall-clock dates, whose resolution (about 2e-7 s today) can leave a
        // due timer a hair short of its time; a step never smaller than that resolution always
        // reaches it, where a step of nothing would wait for it for ever.
        double now = Clock::now();
        double step = next.timeIntervalSince1970() - now;
        Clock::advance(std::max(step, std::nextafter(now, HUGE_VAL) - now));
        runMainPending();
    }
    double rest = target - Clock::now();
    if (rest > 0)
        Clock::advance(rest);
    runMainPending();
}

} // namespace Testing
