#include "platform/foundation/MainLoopDriving.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace Foundation {

void runMainLoopUntilIdle()
{
    for (int i = 0; i < 1000; ++i) {
        auto r = RunLoop::main().runInMode(DefaultRunLoopMode, 0, true);
        if (r != RunLoop::RunResult::HandledSource)
            break;
    }
    // Timers fire without counting as handled sources; one more pass catches the ones made due.
    RunLoop::main().runInMode(DefaultRunLoopMode, 0, false);
}

void advanceManualClockAndRun(double seconds)
{
    double target = Clock::now() + seconds;
    runMainLoopUntilIdle();
    for (int guard = 0; guard < 100000; ++guard) {
        Date next;
        if (!RunLoop::main().nextTimerFireDate(DefaultRunLoopMode, next) ||
            next.timeIntervalSince1970() > target)
            break;
        // Fire dates come as wall-clock dates, whose resolution (about 2e-7 s today) can leave a
        // due timer a hair short of its time; a step never smaller than that resolution always
        // reaches it, where a step of nothing would wait for it for ever.
        double now = Clock::now();
        double step = next.timeIntervalSince1970() - now;
        Clock::advance(std::max(step, std::nextafter(now, HUGE_VAL) - now));
        runMainLoopUntilIdle();
    }
    double rest = target - Clock::now();
    if (rest > 0)
        Clock::advance(rest);
    runMainLoopUntilIdle();
}

} // namespace Foundation
