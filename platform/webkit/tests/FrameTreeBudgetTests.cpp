#include "platform/webkit/FrameTreeBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using WebKit::FrameTreeBudget;

namespace FrameTreeBudgetTesting {

struct Stops {
    std::vector<std::string> reasons;
    std::function<void(const std::string&)> record()
    {
        return [this](const std::string& reason) { reasons.push_back(reason); };
    }
};

} // namespace FrameTreeBudgetTesting

using FrameTreeBudgetTesting::Stops;

// The share is of the window that ends now: what entries took counts until the window has passed
// it. An entry stopped at what was left spends the share, and from then on nothing is left.
TEST(FrameTreeBudget, TheShareIsOfTheWindowThatEndsNow)
{
    Stops stops;
    FrameTreeBudget budget({.scriptTime = 1000ms, .scriptWindow = 300ms, .loadBytes = 1u << 20},
                           stops.record());
    EXPECT_DOUBLE_EQ(budget.secondsLeft(), 1.0);
    budget.spend(600ms, false);
    EXPECT_NEAR(budget.secondsLeft(), 0.4, 1e-9);
    std::this_thread::sleep_for(400ms);
    EXPECT_DOUBLE_EQ(budget.secondsLeft(), 1.0) << "the window has passed what the entry took";
    budget.spend(900ms, false);
    EXPECT_EQ(stops.reasons, std::vector<std::string>{});
    budget.spend(100ms, true);
    EXPECT_EQ(stops.reasons,
              std::vector<std::string>{"its pages' scripts took their share of 1 s of the main "
                                       "thread within 0.3 s"});
    EXPECT_TRUE(budget.isSpent());
    EXPECT_EQ(budget.secondsLeft(), 0);
}

// Whatever the tree spends first stops it, once, saying why: the bytes its pages loaded together,
// or its pages stopped on their own account wherever they are.
TEST(FrameTreeBudget, WhatTheTreeSpendsFirstStopsItOnce)
{
    struct Row {
        const char* name;
        std::function<void(FrameTreeBudget&)> spend;
        std::string reason;
    };
    const Row rows[] = {
        {"bytes",
         [](FrameTreeBudget& budget) {
             budget.loaded(3u << 20);
             budget.loaded(1u << 20);
             budget.loaded(1);
             budget.loaded(1u << 20);
         },
         "its pages loaded more than 4 MB"},
        {"pages stopped",
         [](FrameTreeBudget& budget) {
             for (int i = 0; i < FrameTreeBudget::Limits{}.pagesStopped + 2; ++i)
                 budget.pageStopped();
         },
         "3 of its frames had their scripts stopped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stops stops;
        FrameTreeBudget budget({.scriptTime = 3000ms, .scriptWindow = 10s, .loadBytes = 4u << 20},
                               stops.record());
        row.spend(budget);
        EXPECT_EQ(stops.reasons, std::vector<std::string>{row.reason});
        EXPECT_EQ(budget.secondsLeft(), 0) << "a stopped tree runs no script";
    }
}

// What the tree's pages hold is measured when it may have grown (here: told so), and past the
// bound the tree is stopped once; the frames it may make are counted, and past the bound each
// further one is refused without stopping anything.
TEST(FrameTreeBudget, ItsPagesHoldBoundedMemoryAndMakeBoundedFrames)
{
    Stops stops;
    size_t held = 3u << 20;
    FrameTreeBudget::Tree tree{stops.record(), [&held] { return held; }, {}};
    FrameTreeBudget budget({.scriptTime = 3000ms,
                            .scriptWindow = 10s,
                            .loadBytes = 4u << 20,
                            .memoryBytes = 4u << 20,
                            .frames = 2},
                           std::move(tree));
    EXPECT_TRUE(budget.mayMakeFrame());
    EXPECT_TRUE(budget.mayMakeFrame());
    EXPECT_FALSE(budget.mayMakeFrame());
    EXPECT_FALSE(budget.mayMakeFrame());
    EXPECT_EQ(budget.framesMade(), 2);
    budget.memoryChanged();
    EXPECT_EQ(stops.reasons, std::vector<std::string>{}) << "refused frames stop nothing";

    held = (4u << 20) + 1;
    budget.memoryChanged();
    budget.memoryChanged();
    EXPECT_EQ(stops.reasons, std::vector<std::string>{"its pages held more than 4 MB"});
    EXPECT_TRUE(budget.isSpent());
}
