// The main loop's turn as the pages share it, driven as the shell and the tests drive the loop: a
// run with a deadline, then a run until the loop is idle, then the runner's own work. A stall of the
// pages is stood in for by a busy wait in a timer of the loop that then spends or holds the turn.
#include "platform/webkit/PageTurn.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "testing/CrowdedProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using WebKit::PageTurn;

namespace {

void busyFor(std::chrono::milliseconds span)
{
    auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Runs the loop `span` whatever happens, as the shell's wait does before it runs until idle.
void runFor(std::chrono::milliseconds span)
{
    Foundation::RunLoop::main().runUntil([] { return false; }, span);
}

// How a stall takes the turn: a script stopped at a limit spends it, the pages' work past the
// stretch holds it.
struct StallRow {
    const char* name;
    void (*take)();
    bool inTheRunUntilIdle; // the stall ends in the run until idle, else in the run with a deadline
};

const StallRow StallRows[] = {
    {"SpentInARunWithADeadline", [] { PageTurn::spend(); }, false},
    {"HeldInARunWithADeadline", [] { PageTurn::addPagesWork(150ms, 100ms, 20ms); }, false},
    {"SpentInARunUntilIdle", [] { PageTurn::spend(); }, true},
    {"HeldInARunUntilIdle", [] { PageTurn::addPagesWork(150ms, 100ms, 20ms); }, true},
};

void PrintTo(const StallRow& row, std::ostream* out)
{
    *out << row.name;
}

class PageTurnStallTest : public testing::TestWithParam<StallRow> {};

// After a stall, whoever runs the loop until it is idle has it back before the pages' work that
// waited goes on, and again after each thing it does on its own between two such runs (a shell
// script's actions one after another); the pages' work goes on within a run of the loop that caught
// up.
TEST_P(PageTurnStallTest, AfterAStallTheRunnersOwnWorkComesBeforeThePagesWork)
{
    const StallRow& row = GetParam();
    auto stall =
        Foundation::Timer::create(row.inTheRunUntilIdle ? 0.0 : 0.05, false, [&](Foundation::Timer&) {
            busyFor(150ms);
            row.take();
        });
    Foundation::RunLoop::main().addTimer(stall);
    bool pagesWorked = false;
    // The pages' work that came during the stall waits for the turn.
    auto parked = Foundation::Timer::create(
        0.0, false, [&](Foundation::Timer&) { PageTurn::whenFree([&] { pagesWorked = true; }); });
    runFor(row.inTheRunUntilIdle ? 0ms : 100ms);
    if (!row.inTheRunUntilIdle) {
        ASSERT_TRUE(PageTurn::isTaken());
    }
    Foundation::RunLoop::main().addTimer(parked);
    for (int action = 0; action < 3; ++action) {
        Foundation::runMainLoopUntilIdle();
        ASSERT_TRUE(PageTurn::isTaken()) << "after action " << action;
        EXPECT_FALSE(pagesWorked) << "the pages' work ran before the runner's action " << action;
        // The action, on a machine that hands the runner a processor slowly: more than the turn's
        // longest hold of real time passes in all, a quarter of that of the thread's running time.
        Testing::CrowdedProcessor crowded;
        busyFor(std::chrono::duration_cast<std::chrono::milliseconds>(PageTurn::HoldAtMost) / 2);
    }
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return pagesWorked; }, 5s));
    EXPECT_FALSE(PageTurn::isTaken());
}

INSTANTIATE_TEST_SUITE_P(Rows, PageTurnStallTest, testing::ValuesIn(StallRows),
                         [](const testing::TestParamInfo<StallRow>& info) { return info.param.name; });

// A loop that never catches up (work of its own queued again by each piece, busy each time) has
// the turn back for the pages' work once it has run the longest hold of its own.
TEST(PageTurn, ALoopThatNeverCatchesUpLetsThePagesWorkGoOnAfterTheLongestHold)
{
    bool pagesWorked = false;
    std::function<void()> own = [&] {
        busyFor(20ms);
        if (!pagesWorked)
            Dispatch::Queue::main().async(own);
    };
    Dispatch::Queue::main().async(own);
    PageTurn::spend();
    const auto held = std::chrono::steady_clock::now();
    PageTurn::whenFree([&] { pagesWorked = true; });
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return pagesWorked; }, 60s));
    EXPECT_GE(std::chrono::steady_clock::now() - held, PageTurn::HoldAtMost) << "it never caught up";
    Foundation::runMainLoopUntilIdle();
}

// The pages' work held the loop longer than the stretch: the turn is held; once the loop caught
// up, the pages have a turn's share (and the time the loop had of its own meanwhile) before it is
// held again, and the whole stretch once the loop has had as long of its own.
TEST(PageTurn, PastTheStretchThePagesHaveATurnsShareAfterEachCatchingUp)
{
    using Clock = std::chrono::steady_clock;
    const auto stretch = 200ms, share = 20ms;
    // Pieces of the pages' work are told, not spent: the loop's own time is what passes between
    // them beyond what they say they took, so a busy machine's waits for a processor can only give
    // the loop less of its own than it had, never more than the test counts on.
    Clock::time_point ended;
    auto work = [&](Clock::duration took) {
        PageTurn::addPagesWork(took, stretch, share);
        ended = Clock::now();
    };
    // Whatever the pages did before in this process, the loop has had twice the stretch of its own.
    runFor(2 * stretch);
    work(100ms);
    EXPECT_FALSE(PageTurn::isTaken());
    work(400ms);
    ASSERT_TRUE(PageTurn::isTaken());
    auto held = ended;
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([] { return !PageTurn::isTaken(); }, 5s));

    work(5ms);
    EXPECT_FALSE(PageTurn::isTaken()) << "within a turn's share";
    // Longer than a turn's share and all the loop had of its own since the turn was held.
    work(share + (Clock::now() - held) + 30ms);
    ASSERT_TRUE(PageTurn::isTaken()) << "past a turn's share and the loop's own time";
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([] { return !PageTurn::isTaken(); }, 5s));

    runFor(stretch);
    work(100ms);
    EXPECT_FALSE(PageTurn::isTaken()) << "the loop has had as long of its own";
}

// The work that waited for the turn goes on in the order it came; a piece that finds the turn
// taken again by the work ahead of it keeps its place, ahead of what came later.
TEST(PageTurn, TheWorkThatWaitedGoesOnInTheOrderItCame)
{
    std::vector<std::string> ran;
    PageTurn::spend();
    PageTurn::whenFree([&] {
        ran.push_back("first");
        PageTurn::spend(); // it ran into a limit
    });
    PageTurn::whenFree([&] { ran.push_back("second"); });
    PageTurn::whenFree([&] { ran.push_back("third"); });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !ran.empty(); }, 5s));
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    PageTurn::whenFree([&] { ran.push_back("later"); });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return ran.size() == 4; }, 5s));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "later"}));
}

} // namespace
