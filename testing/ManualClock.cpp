#include "testing/ManualClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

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
        double step = next.timeIntervalSince1970() - Clock::now();
        if (step > 0)
            Clock::advance(step);
        runMainPending();
    }
    double rest = target - Clock::now();
    if (rest > 0)
        Clock::advance(rest);
    runMainPending();
}

} // namespace Testing
