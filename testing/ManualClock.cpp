#include "testing/ManualClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"

namespace Testing {

using Foundation::Clock;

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
    Foundation::runMainLoopUntilIdle();
}

void ManualClock::advanceAndRun(double seconds)
{
    Foundation::advanceManualClockAndRun(seconds);
}

} // namespace Testing
