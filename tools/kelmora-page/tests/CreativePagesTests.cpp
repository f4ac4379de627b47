// The twelve creatives of pages/creatives as agencies write them, each with its published library
// beside it, run in kelmora-page as a developer looks at one: each must reach its end (its #end box
// widened), and its server, another origin on loopback, must have seen what browsers send it (a
// JSON POST asked for with a preflight first). All twelve reach their end in headless Chromium.
#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace CreativePagesTesting {

struct Library {
    const char* npm;    // under the npm folder
    const char* beside; // the name the page loads it by
};

struct CreativeRow {
    const char* name;
    const char* page;
    std::vector<Library> libraries;
    const char* seconds;  // kelmora-page's --for
    const char* requests; // what the creative's server saw, in order
};

void PrintTo(const CreativeRow& row, std::ostream* out)
{
    *out << row.name;
}

// The creatives' server as browsers meet it: it lets any origin read its answers and send JSON.
void serveCreatives(Testing::HttpServer& other)
{
    auto allow = [](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
        w.headers.add("Access-Control-Allow-Origin",
                      request.headers.has("Origin") ? request.header("Origin") : "*");
    };
    auto json = [allow](std::string body) {
        return [allow, body](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
            allow(request, w);
            w.setBody(body, "application/json; charset=utf-8");
        };
    };
    other.onPrefix("OPTIONS", "/", [allow](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
        allow(request, w);
        w.status = 204;
        w.headers.add("Access-Control-Allow-Methods", "GET, POST");
        w.headers.add("Access-Control-Allow-Headers", "Content-Type");
    });
    other.on("GET", "/offers.json", json(R"({"offers":[{"title":"Сезон 2","price":299}]})"));
    other.on("GET", "/settings.json", json(R"({"headline":"Новый сезон"})"));
    other.on("POST", "/events", [allow](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
        allow(request, w);
        w.setBody(request.body.find("impression") != std::string::npos ? R"({"received":"impression"})"
                                                                       : "{}",
                  "application/json");
    });
    other.on("POST", "/vote", [allow](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
        allow(request, w);
        w.setBody(R"({"received":")" + request.body + R"("})", "application/json");
    });
}

// A folder with the creative, its libraries and its config.js naming the server's origin.
std::string creativeFolder(const CreativeRow& row, const std::string& other)
{
    std::string folder = Testing::TestEnvironment::makeTempDir(row.name);
    std::error_code failed;
    std::filesystem::copy_file(PageTesting::fixture(std::string("creatives/") + row.page),
                               folder + "/" + row.page, failed);
    EXPECT_FALSE(failed) << row.page;
    for (const Library& library : row.libraries) {
        std::filesystem::copy_file(std::filesystem::path(KELMORA_NPM_DIR) / library.npm,
                                   folder + "/" + library.beside, failed);
        EXPECT_FALSE(failed) << library.npm << ": run scripts/setup";
    }
    EXPECT_TRUE(Foundation::Data::fromString("var creative = {other: '" + other + "'};")
                    .writeToFile(folder + "/config.js", true));
    return folder + "/" + row.page;
}

class CreativePageTest : public testing::TestWithParam<CreativeRow> {};

TEST_P(CreativePageTest, RunsToItsEndInKelmoraPage)
{
    const CreativeRow& row = GetParam();
    // A row's name says it waits: parameter names do not disable a row as test names do.
    if (std::string_view(row.name).starts_with("DISABLED_"))
        GTEST_SKIP() << "waits for what its comment names";
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    serveCreatives(other);
    auto run = PageTesting::runPage({creativeFolder(row, other.origin()), "--for", row.seconds, "--boxes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, testing::HasSubstr(R"({"id":"end","x":0,"y":0,"width":100,"height":1})"))
        << run.out << run.err;
    std::string seen;
    for (const auto& request : other.requests())
        seen += (seen.empty() ? "" : "|") + request.method + " " + request.path;
    EXPECT_EQ(seen, row.requests);
}

const CreativeRow CreativeRows[] = {
    {"JQuery3PollSerializedAndPosted",
     "jquery3-poll.html",
     {{"jquery-3.7.1/dist/jquery.js", "jquery-3.7.1.js"}},
     "2",
     "POST /vote"},
    {"JQuery1OffersReadWithGetJson",
     "jquery1-getjson.html",
     {{"jquery-1.11.3/dist/jquery.js", "jquery-1.11.3.js"}},
     "2",
     "GET /offers.json"},
    {"JQuery2JsonPostedAfterItsPreflight",
     "jquery2-json-post.html",
     {{"jquery-2.2.4/dist/jquery.js", "jquery-2.2.4.js"}},
     "2",
     "OPTIONS /events|POST /events"},
    {"ZeptoOffersReadOnATap",
     "zepto-offers.html",
     {{"zepto-1.2.0/dist/zepto.js", "zepto-1.2.0.js"}},
     "2",
     "GET /offers.json"},
    {"TweenMaxTimelineOfThreeSeconds",
     "tweenmax-timeline.html",
     {{"gsap-2.1.3/src/minified/TweenMax.min.js", "TweenMax.min.js"}},
     "4",
     ""},
    {"EaselButtonClicked",
     "easel-click.html",
     {{"easeljs-1.0.2/lib/easeljs.min.js", "easeljs.min.js"}},
     "2",
     ""},
    {"HammerTapAndSwipe",
     "hammer-gestures.html",
     {{"hammerjs-2.0.8/hammer.js", "hammer.js"}},
     "2",
     ""},
    {"ScratchCardScratchedAway", "scratch-card.html", {}, "2", ""},
    {"SvgLogoCentredByItsBox", "svg-logo.html", {}, "1", ""},
    {"FrequencyCapInLocalStorage", "frequency-cap.html", {}, "1", ""},
    {"FramesMediaQueryAndVideo", "frames-media-video.html", {}, "3", ""},
    {"XmlHttpRequestSettingsAndAJsonImpressionAfterItsPreflight", "xhr-settings.html", {}, "2",
     "GET /settings.json|OPTIONS /events|POST /events"},
};

INSTANTIATE_TEST_SUITE_P(Creatives, CreativePageTest, testing::ValuesIn(CreativeRows),
                         [](const testing::TestParamInfo<CreativeRow>& info) { return info.param.name; });

// A frequency cap kept in localStorage holds across the creative's runs: shown twice, then not,
// as every file page shares one origin's storage.
TEST(CreativeFrequencyCap, HoldsAcrossRuns)
{
    const CreativeRow row{"cap", "frequency-cap.html", {}, "1", ""};
    const std::string page = creativeFolder(row, "http://127.0.0.1:1");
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
