#include "platform/foundation/RepeatedLineLimiter.h"

#include "platform/foundation/RunLoop.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Foundation::RepeatedLineLimiter;
using namespace std::chrono_literals;

// Within a window, five lines alike (the same but for their numbers) and fifty in all are
// written; what is dropped is counted in one line at the window's end, quoting the first of
// it, and the next window writes again. A long line is cut.
TEST(RepeatedLineLimiter, WritesAFewLinesAlikeAndAFewDozenInAllAndCountsTheRest)
{
    Testing::LogCapture log;
    RepeatedLineLimiter limiter([] { return std::string("Page p"); }, 500ms);
    for (int i = 0; i < 20; ++i)
        limiter.log("call " + std::to_string(i) + " on HVXNotification<0x60e0000" + std::to_string(i) +
                    "abc>");
    EXPECT_EQ(log.count("call "), RepeatedLineLimiter::LinesAlike);
    for (int i = 0; i < 100; ++i)
        limiter.log("word " + std::string(size_t(i) + 1, 'z'));
    EXPECT_EQ(log.lines().size(), RepeatedLineLimiter::LinesPerWindow);

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains("were dropped"); }, 5s));
    EXPECT_TRUE(log.contains("Page p: 70 more of its log lines in 0.5 s were dropped; the first: call 5 on "
                             "HVXNotification<0x60e00005abc>"));
    limiter.log("call 99");
    EXPECT_EQ(log.lines().back(), "call 99");
    limiter.log(std::string(5000, 'x'));
    std::string cut(RepeatedLineLimiter::LongestLine, 'x');
    cut += "… (5000 bytes)";
    EXPECT_EQ(log.lines().back(), cut);
}

// Lines alike: the same but for their numbers and addresses, wherever they stand (an SDK's
// logger names its thread's object in every line, and a message may span lines).
TEST(RepeatedLineLimiter, LinesThatDifferOnlyByAnAddressOrANumberAreAlike)
{
    struct Case {
        const char* first;
        const char* second;
        bool alike;
    } cases[] = {
        {"Agent(1.2,0x6110000700d0):\tIntake:55\t-[Intake notice:]\n\tHTTP buffer limit of 30 reached",
         "Agent(1.2,0x7f3a1c000b70):\tIntake:55\t-[Intake notice:]\n\tHTTP buffer limit of 30 reached", true},
        {"object <0xabcdef> went away", "object <0xfacade> went away", true},
        {"loaded 12 of 40 from /x/reloop.html?r=0.8121", "loaded 3 of 40 from /x/reloop.html?r=0.25", true},
        {"frame face failed", "frame fade failed", false},
        {"limit of 30 reached", "limit of 30 passed", false},
    };
    for (const Case& c : cases) {
        Testing::LogCapture log;
        RepeatedLineLimiter limiter([] { return std::string("SDK a"); });
        for (int i = 0; i < 4; ++i) {
            limiter.log(c.first);
            limiter.log(c.second);
        }
        EXPECT_EQ(log.lines().size(), c.alike ? RepeatedLineLimiter::LinesAlike : 8u) << c.first;
    }
}

// A limiter that goes (its page closed) tells what it dropped and had not told yet.
TEST(RepeatedLineLimiter, WhatIsDroppedIsToldWhenTheLimiterGoes)
{
    Testing::LogCapture log;
    {
        RepeatedLineLimiter limiter([] { return std::string("Page q"); });
        for (int i = 0; i < 8; ++i)
            limiter.log("again");
    }
    EXPECT_EQ(log.count("again"), RepeatedLineLimiter::LinesAlike + 1);
    EXPECT_TRUE(log.contains("Page q: 3 more of its log lines in 10 s were dropped; the first: again"));
}

// Several threads logging through one limiter at once: every line is either written or counted,
// never both or neither, and the count is told once the window ends.
TEST(RepeatedLineLimiter, LinesFromSeveralThreadsAreWrittenOrCountedOnce)
{
    Testing::LogCapture log;
    RepeatedLineLimiter limiter([] { return std::string("SDK s"); }, 300ms);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&limiter, t] {
            for (int i = 0; i < 500; ++i)
                limiter.log("thread " + std::string(size_t(t) + 1, 't') + " line " + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(log.count(" line "), 4 * RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(limiter.droppedInAll(), 2000 - 4 * RepeatedLineLimiter::LinesAlike);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains("were dropped"); }, 5s));
    EXPECT_TRUE(log.contains("SDK s: 1980 more of its log lines in 0.3 s were dropped"));
}

// A limiter given a writer of its own sends it what it writes, the count of what it dropped
// included, and nothing to the log.
TEST(RepeatedLineLimiter, AWriterOfItsOwnGetsTheLinesAndTheCount)
{
    Testing::LogCapture log;
    std::vector<std::string> written;
    {
        RepeatedLineLimiter limiter([] { return std::string("Console c"); }, RepeatedLineLimiter::Window,
                                    [&written](std::string_view line) { written.emplace_back(line); });
        for (int i = 0; i < 7; ++i)
            limiter.log("same " + std::to_string(i));
    }
    ASSERT_EQ(written.size(), RepeatedLineLimiter::LinesAlike + 1);
    EXPECT_EQ(written.front(), "same 0");
    EXPECT_EQ(written.back(), "Console c: 2 more of its log lines in 10 s were dropped; the first: same 5");
    EXPECT_TRUE(log.lines().empty());
}
