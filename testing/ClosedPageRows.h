// Runs a table of closed pages: each row shows a page that runs until it is stopped
// (RunningPage) in a web view and closes it the way the page's owner does. For each row the
// runner waits for the page, starts it, lets it run two rounds, marks the close, has the row
// close it and expects no round after the close and the web view let go (unless the owner keeps
// the view to show what comes next in it). A test keeps only its rows and what it clears between
// them.
//
//     auto closed = [&](Testing::RunningPage& running) {
//         auto screen = showFullScreenAd("<p>ad</p>" + running.script());
//         return Testing::ShownPage{screen->webView(), [screen](Testing::RunningPage&) { screen->close(); }};
//     };
//     const Testing::ClosedPageRow rows[] = {{"a full-screen ad closed", closed}};
//     Testing::runClosedPageRows(rows, {.afterEach = [&](const auto&) { clearTheWindow(); }});
//
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webview/WebView.h"
#include "testing/RunningPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace Testing {

// What a row shows, and how its owner closes it.
struct ShownPage {
    // The web view the page runs in.
    std::shared_ptr<UIKit::WebView> page;
    // Closes the page as its owner does. A close that replaces the page marks the close again
    // once the replacement has come: the page need stop only then.
    std::function<void(RunningPage& running)> close;
    // The owner keeps the web view to show what comes next in it: only the rounds are read.
    bool viewKept = false;
    // What the application keeps meanwhile (the ad whose screen was closed), let go after the row.
    std::shared_ptr<void> kept = nullptr;
};

struct ClosedPageRow {
    const char* name;
    std::function<ShownPage(RunningPage& running)> show;
};

struct ClosedPageRun {
    // How the page gets its running script: in the markup the row shows (running.script()), or
    // evaluated in the page once it has loaded (running.source()), for pages the test does not write.
    enum class Script { Carried, Evaluated };
    Script script = Script::Carried;
    // Each row's close marks the close itself, at the moment the owner lets the page go, and the
    // runner does not mark it before: a close that never marks it counts every round the page ran.
    bool rowsMarkTheClose = false;
    // Before each row is shown (a server that puts the running page's script into what it serves).
    std::function<void(RunningPage& running)> beforeEach{};
    // After each row's figures, while its running page and what it kept are still there: what the
    // test clears before the next row.
    std::function<void(const std::weak_ptr<Foundation::Object>& view)> afterEach;
};

inline void runClosedPageRows(std::span<const ClosedPageRow> rows, const ClosedPageRun& run = {})
{
    constexpr auto within = std::chrono::seconds(10);
    const bool carried = run.script == ClosedPageRun::Script::Carried;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ClosedPageRow& row = rows[i];
        SCOPED_TRACE(row.name);
        // Each row's page writes under a name of its own, so that a page an earlier row left
        // running never counts for this one.
        RunningPage running("page" + std::string(1, char('a' + i)));
        if (run.beforeEach)
            run.beforeEach(running);
        ShownPage shown = row.show(running);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(shown.page);
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] {
                return !shown.page->isLoading() &&
                       (!carried ||
                        shown.page->stringByEvaluatingJavaScriptFromString("typeof runningPage") == "object");
            },
            within));
        shown.page->stringByEvaluatingJavaScriptFromString(carried ? running.start()
                                                                   : running.source() + running.start());
        ASSERT_TRUE(running.waitForRounds(2));
        // The test lets the web view go: from here only the page's owner may hold it.
        const std::weak_ptr<Foundation::Object> view = std::exchange(shown.page, nullptr);
        if (!run.rowsMarkTheClose)
            running.markClosed();
        shown.close(running);
        // What the close held (the banner it let go) goes before the figures are read.
        shown.close = nullptr;
        const auto after = running.afterClose(row.name, view, shown.viewKept);
        EXPECT_EQ(after.rounds, 0u);
        EXPECT_TRUE(after.released || shown.viewKept);
        if (run.afterEach) {
            run.afterEach(view);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace Testing
