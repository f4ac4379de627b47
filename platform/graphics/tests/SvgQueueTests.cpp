// The queue SVG documents are read and drawn on: lines take turns by the processor time their work
// took, a closed line's waiting work never runs nor is told, and work that runs past its time is
// given up at once while other work goes on; a line never has all the threads.
#include "platform/graphics/SvgQueue.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <vector>

using namespace std::chrono_literals;
using CoreGraphics::SvgQueue;

namespace {

// Keeps the processor busy for `time` of this thread's processor time.
void spin(std::chrono::nanoseconds time)
{
    auto now = [] {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
    };
    const auto until = now() + time;
    while (now() < until) {
    }
}

bool runUntil(const std::function<bool()>& done)
{
    return Foundation::RunLoop::main().runUntil(done, 20s);
}

} // namespace

// A line of many long pieces of work does not keep a line that comes after it waiting: the
// later line's work is taken at its first turns, long before the first line's is done.
TEST(SvgQueue, LinesTakeTurnsByTheTimeTheirWorkTook)
{
    auto slow = SvgQueue::Line::create();
    auto quick = SvgQueue::Line::create();
    std::vector<std::string> told;
    for (int i = 0; i < 24; ++i)
        SvgQueue::post(
            slow, [] { spin(30ms); }, [&](const std::string&) { told.push_back("slow"); });
    for (int i = 0; i < 3; ++i)
        SvgQueue::post(
            quick, [] { spin(1ms); }, [&](const std::string&) { told.push_back("quick"); });
    ASSERT_TRUE(runUntil([&] { return told.size() == 27; }));
    size_t lastQuick = 0;
    for (size_t i = 0; i < told.size(); ++i)
        if (told[i] == "quick")
            lastQuick = i;
    EXPECT_LT(lastQuick, 12u) << ::testing::PrintToString(told);
}

// A line of long work gets the threads started while every one is on long work, but never all of
// them: no more of its work runs at once than a line may have.
TEST(SvgQueue, ALineTakesNoMoreThanItsShareOfTheThreads)
{
    auto line = SvgQueue::Line::create();
    auto running = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    int told = 0;
    for (int i = 0; i < 16; ++i)
        SvgQueue::post(
            line,
            [running, most] {
                const int now = ++*running;
                for (int seen = *most; now > seen && !most->compare_exchange_weak(seen, now);) {
                }
                spin(40ms);
                --*running;
            },
            [&](const std::string&) { ++told; });
    ASSERT_TRUE(runUntil([&] { return told == 16; }));
    EXPECT_GT(*most, SvgQueue::Threads);
    EXPECT_LE(*most, SvgQueue::ThreadsOfALine);
}

// Closing a line drops its work that waits: it never runs, and nothing is told of it, nor of
// the work that was under way.
TEST(SvgQueue, AClosedLinesWorkNeverRunsNorIsTold)
{
    auto line = SvgQueue::Line::create();
    auto ran = std::make_shared<std::atomic<int>>(0);
    int told = 0;
    for (int i = 0; i < 40; ++i)
        SvgQueue::post(
            line,
            [ran] {
                ++*ran;
                spin(20ms);
            },
            [&](const std::string&) { ++told; });
    ASSERT_TRUE(runUntil([&] { return *ran > 0; }));
    line->close();
    const int ranAtClose = *ran;
    auto other = SvgQueue::Line::create();
    bool after = false;
    SvgQueue::post(
        other, [] {}, [&](const std::string&) { after = true; });
    ASSERT_TRUE(runUntil([&] { return after; }));
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_LE(*ran, ranAtClose + SvgQueue::MaximumThreads);
    EXPECT_EQ(told, 0);
    SvgQueue::post(
        line, [ran] { *ran += 100; }, [&](const std::string&) { ++told; });
    Foundation::RunLoop::main().runUntil([] { return false; }, 100ms);
    EXPECT_LT(*ran, 100);
}

// Work that runs past its time is given up and said so, while work after it, of its line and of
// another, runs and is told; a line whose given-up work still runs as often as it may has the rest
// of its work refused until that ends.
TEST(SvgQueue, WorkPastItsTimeIsGivenUpWhileOtherWorkGoesOn)
{
    auto line = SvgQueue::Line::create();
    auto other = SvgQueue::Line::create();
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> refusals;
    for (int i = 0; i < SvgQueue::MaximumRunaways; ++i)
        SvgQueue::post(
            line,
            [release] {
                while (!*release)
                    spin(5ms);
            },
            [&](const std::string& refusal) { refusals.push_back(refusal); });
    ASSERT_TRUE(runUntil([&] { return refusals.size() == size_t(SvgQueue::MaximumRunaways); }));
    // Its processor time, or on a machine too busy to give it that, its time in all.
    for (const auto& refusal : refusals)
        EXPECT_TRUE(refusal == "reading or drawing it takes longer than 250 ms" ||
                    refusal == "reading or drawing it did not end within 1000 ms")
            << refusal;
    std::string ownTold = "none", otherTold = "none";
    SvgQueue::post(
        line, [] {}, [&](const std::string& refusal) { ownTold = refusal; });
    SvgQueue::post(
        other, [] {}, [&](const std::string& refusal) { otherTold = refusal; });
    ASSERT_TRUE(runUntil([&] { return ownTold != "none" && otherTold != "none"; }));
    EXPECT_EQ(otherTold, "");
    EXPECT_EQ(ownTold, "SVG pictures of its page that took too long are still being drawn");
    // Once they ended, the line's work runs again.
    *release = true;
    bool ranAgain = false;
    for (int attempt = 0; attempt < 500 && !ranAgain; ++attempt) {
        std::optional<std::string> told;
        SvgQueue::post(
            line, [] {}, [&](const std::string& refusal) { told = refusal; });
        ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
        ranAgain = told->empty();
        if (!ranAgain)
            Foundation::RunLoop::main().runUntil([] { return false; }, 20ms);
    }
    EXPECT_TRUE(ranAgain);
}

// Work a caller waits for (runNow) is taken before the work that waits in every line, its own
// too, and the wait ends with the work's end or with the limit it ran past.
TEST(SvgQueue, WorkWaitedForGoesFirstAndEndsWithinItsLimits)
{
    auto line = SvgQueue::Line::create();
    auto began = std::make_shared<std::atomic<int>>(0);
    int told = 0;
    for (int i = 0; i < 40; ++i)
        SvgQueue::post(
            line,
            [began] {
                ++*began;
                spin(10ms);
            },
            [&](const std::string&) { ++told; });
    bool ran = false;
    EXPECT_EQ(SvgQueue::runNow(line, [&] { ran = true; }), "");
    EXPECT_TRUE(ran);
    EXPECT_LT(*began, 20) << "it waited behind the line's work";

    auto release = std::make_shared<std::atomic<bool>>(false);
    const std::string refusal = SvgQueue::runNow(line, [release] {
        while (!*release)
            spin(5ms);
    });
    *release = true;
    EXPECT_TRUE(refusal == "reading or drawing it takes longer than 250 ms" ||
                refusal == "reading or drawing it did not end within 1000 ms")
        << refusal;
    ASSERT_TRUE(runUntil([&] { return told == 40; }));
}
