// The twelve creatives of pages/creatives as agencies write them, each with its published library
// beside it, run in kelmora-page as a developer looks at one: each must reach its end (its #end box
// widened), and its server, another origin on loopback, must have seen what browsers send it (a
// JSON POST asked for with a preflight first). All twelve reach their end in headless Chromium.
#include "PageBoxes.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/CreativeRows.h"
#include "testing/HttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace CreativePagesTesting {

using Testing::CreativeRows::Row;

class CreativePageTest : public testing::TestWithParam<Row> {};

TEST_P(CreativePageTest, RunsToItsEndInKelmoraPage)
{
    const Row& row = GetParam();
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    Testing::CreativeRows::serve(other, row);
    auto run = PageTesting::runPage({Testing::CreativeRows::folder(row, other.origin()), "--for",
                                     std::to_string(row.seconds), "--boxes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, testing::HasSubstr(R"({"id":"end","x":0,"y":0,"width":100,"height":1})"))
        << run.out << run.err;
    EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
}

INSTANTIATE_TEST_SUITE_P(Creatives, CreativePageTest, testing::ValuesIn(Testing::CreativeRows::rows()),
                         Testing::CreativeRows::rowName);

// A frequency cap kept in localStorage holds across the creative's runs: shown twice, then not,
// as every file page shares one origin's storage.
TEST(CreativeFrequencyCap, HoldsAcrossRuns)
{
    const Row row{"cap", "frequency-cap.html", {}, 1, ""};
    const std::string page = Testing::CreativeRows::folder(row, "http://127.0.0.1:1");
    // No cap left from a run before in this process.
    WebKit::LocalStorage::shared().area(Foundation::URL::fileURLWithPath(page))->clear(nullptr, "");
    std::vector<std::string> counts;
    for (int run = 0; run < 3; ++run) {
        auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
        web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fileURLWithPath(page)));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] { return web->mainFrame().page() && !web->isLoading(); }, 10s));
        counts.push_back(web->stringByEvaluatingJavaScriptFromString(
            "document.title + ' ' + document.getElementById('count').style.width + ' ' + "
            "document.getElementById('ad').style.display"));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"done 1px ", "done 2px ", "done 3px none"}));
}

} // namespace CreativePagesTesting
