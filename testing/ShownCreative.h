// Runs a creative of testing/CreativeRows.h in the web view an ad shows it in, until it reaches
// its end (its #end box 100 px wide, read through the page's own script) or its seconds and a
// margin for a busy machine have passed; a creative that never got there is told by its title
// ("failed: WHY", or what it was still doing).
//
//     EXPECT_TRUE(Testing::CreativeRows::reachesItsEnd(*ad->webView(), row));
//
// Header only: what includes it links platform/webview. Main thread only.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/webview/WebView.h"
#include "testing/CreativeRows.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Testing::CreativeRows {

inline testing::AssertionResult reachesItsEnd(UIKit::WebView& web, const Row& row)
{
    auto width = [&] { return web.stringByEvaluatingJavaScriptFromString(EndWidth); };
    Foundation::RunLoop::main().runUntil([&] { return width() == "100"; },
                                         std::chrono::seconds(row.seconds) + std::chrono::seconds(20));
    if (width() == "100")
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << row.name << " did not reach its end: #end is \"" << width() << "\" wide, the page's title \""
           << web.stringByEvaluatingJavaScriptFromString("document.title") << "\"";
}

} // namespace Testing::CreativeRows
