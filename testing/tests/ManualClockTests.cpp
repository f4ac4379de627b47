#include "testing/ManualClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(ManualClock, AdvanceAndRunFiresEachTimerAtItsOwnTime)
{
    Testing::ManualClock clock;
    double origin = Foundation::Clock::monotonic();
    std::vector<double> fired;
    // Tenths of a second have no exact binary form, so their fire dates round.
    for (int tenths = 1; tenths <= 9; ++tenths)
        Foundation::RunLoop::main().performAfterDelay(
            nullptr, tenths / 10.0, [&] { fired.push_back(Foundation::Clock::monotonic() - origin); });
    clock.advanceAndRun(1);
    ASSERT_EQ(fired.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fired[i], (i + 1) / 10.0, 1e-6) << "timer " << i + 1;
}

// The manual clock starts on a whole second, so time a test advances in whole seconds reads
// back exactly, whatever the machine's uptime was when the clock was installed.
TEST(ManualClock, WholeSecondAdvancesReadBackExactly)
{
    Testing::ManualClock clock;
    double origin = Foundation::Clock::monotonic();
    EXPECT_EQ(origin, std::floor(origin));
    clock.advance(600);
    EXPECT_EQ(Foundation::Clock::monotonic() - origin, 600.0);
}
