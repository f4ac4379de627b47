// A hostile creative that makes the vendor ad view ask for ad-log uploads in a storm, against the
// real ad-log store and a loopback ad-log server that reads each upload with the demo's own
// reader: what it costs is read from outside, in the uploads the server received and the block
// files left in the app home.
#include "demo/zorvelads/AdProtocol.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/RunningTime.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace AdLogStormTesting {

// The upload block files in the app home (each named by its UUID), and their bytes.
struct BlockFiles {
    size_t count = 0, bytes = 0;
    BlockFiles()
    {
        const std::regex uuid("[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}");
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(ZorvelUtil::filePathDirectory(), error))
            if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), uuid)) {
                ++count;
                bytes += entry.file_size();
            }
    }
};

struct AdLogStormTest : ::testing::Test {
    Testing::HttpServer server;
    // How the server answers an upload: "success", or 400 when it refuses.
    bool refusing = false;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();

    void SetUp() override
    {
        server.on("POST", "/postAdLog.do", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            if (refusing) {
                w.status = 400;
                return;
            }
            const std::string body = Demo::ZorvelAds::writeLogAnswer("success", {});
            w.setBody(body, "avro/binary");
            w.headers.set("fm-checksum", Demo::ZorvelAds::checksumHeader(body));
        });
        server.on("GET", "/mraid.js", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("", "text/javascript");
        });
        ASSERT_TRUE(server.start());
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
        ZorvelNetworkUtil::setAdLogServerUrl(server.url("/postAdLog.do"));
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdManager::slot().install(std::make_shared<ZorvelAdManager>());
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        window->setHidden(true);
        storeCaughtUp();
    }
    // Runs the main loop until the ad-log store's queue has done what it was given so far (at
    // most 10 s): false when it has not.
    static bool storeCaughtUp()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        AdLogManager::instance()->queue()->async([done] { *done = true; });
        return Foundation::RunLoop::main().runUntil([&] { return done->load(); }, 10s);
    }

    // An inline 320 × 50 ad of the creative whose rule for "rendered" uploads the ad logs, as an
    // honest ad's may: prepared (its "filled" is an event to send), ready and on screen.
    std::shared_ptr<ZorvelAd> shown(const std::string& guid, const std::string& creative)
    {
        return ShownAds::show(container, ShownAds::htmlFrame(guid, {{"rendered", {"sendAdLogs"}}},
                                                             server.url("/mraid.js"), creative));
    }
    static std::string eval(const std::shared_ptr<ZorvelAd>& ad, std::string_view script)
    {
        return ad->webView()->stringByEvaluatingJavaScriptFromString(script);
    }
};

// The page of the issue: untouched, it sends "rendered" 2,000 times in 1.6 s (20 calls every 5 ms)
// and stops, and the served rule of "rendered" asks for an upload each time. Whether the server
// takes the uploads or refuses them (400), what follows is a few uploads, none empty, and at most
// the one block kept for a retry; the page's calls are all answered. Each call adds and removes
// a frame, so each makes the page lay out and paint again: where that work is slow enough (the
// sanitizers on a loaded machine) the storm ends at the page's render bound instead, said in one
// line, and the uploads it made are held to the same bounds.
TEST_F(AdLogStormTest, ARenderedStormMakesAFewUploadsNoneEmptyAndKeepsAFewBlocks)
{
    constexpr int Calls = 2000;
    const std::string storm = R"(<p>storm</p><script>
var sent = 0, answered = 0;
function storm() {
    for (var i = 0; i < 20 && sent < )" +
                              std::to_string(Calls) +
                              R"(; ++i, ++sent)
        zorveladapter.executeCall('rendered');
    if (sent < )" + std::to_string(Calls) +
                              R"() setTimeout(storm, 5);
}
function start() {
    var complete = zorveladapter.callComplete;
    zorveladapter.callComplete = function () { ++answered; complete(); };
    storm();
}
</script>)";
    struct Row {
        const char* server;
        bool refusing;
        size_t blocksKept;
    };
    const Row rows[] = {{"takes the uploads", false, 0}, {"refuses them (400)", true, 1}};
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.server);
        refusing = row.refusing;
        server.clearRequests();
        Testing::LogCapture log;
        auto ad = shown("storm-" + std::to_string(++number), storm);
        // The storm is the main thread's work: it is waited for in that thread's running time, which
        // a busy machine does not shorten.
        const Testing::RunningTime started;
        eval(ad, "start()");
        auto answered = [&] {
            const WebKit::Page* page = ad->webView() ? ad->webView()->mainFrame().page() : nullptr;
            return page && !page->scriptsStopped() ? std::atoi(eval(ad, "String(answered)").c_str()) : -1;
        };
        const bool allAnswered =
            Testing::runUntilWithinRunningTime([&] { return answered() >= Calls || answered() < 0; }, 60s);
        const double drained = started.elapsed().count();
        // Then a while longer, for whatever the storm left to come.
        Foundation::RunLoop::main().runUntil([] { return false; }, 2s);
        const bool caughtUp = storeCaughtUp();

        size_t uploads = 0, empty = 0, events = 0;
        for (const auto& request : server.requests()) {
            if (request.path != "/postAdLog.do")
                continue;
            ++uploads;
            std::string problem;
            std::optional<Demo::ZorvelAds::LogUpload> upload =
                Demo::ZorvelAds::readLogUpload(request.body, &problem);
            ASSERT_TRUE(upload) << problem;
            size_t carried = 0;
            for (const auto& each : upload->logs)
                carried += each.events.size();
            empty += carried == 0;
            events += carried;
        }
        const BlockFiles files;
        std::printf(
            "a rendered storm, the server %s: %d calls answered in %.1f s of running time, %zu uploads (%zu "
            "empty, %zu events) in %.1f s, %zu block files (%zu bytes)\n",
            row.server, answered(), drained, uploads, empty, events, started.elapsed().count(), files.count,
            files.bytes);
        EXPECT_TRUE(allAnswered) << "the storm ends within a minute";
        EXPECT_TRUE(caughtUp) << "the store keeps up";
        std::vector<std::string> stops;
        for (const std::string& line : log.lines())
            if (line.find("its scripts and timers are stopped") != std::string::npos)
                stops.push_back(line);
        if (answered() < 0) {
            ASSERT_EQ(stops.size(), 1u) << ::testing::PrintToString(log.lines());
            EXPECT_NE(stops[0].find("laying out and painting what its scripts changed took"),
                      std::string::npos)
                << stops[0];
        } else {
            EXPECT_EQ(answered(), Calls) << "the page is served";
            EXPECT_TRUE(stops.empty()) << ::testing::PrintToString(stops);
        }
        EXPECT_GE(uploads, 1u) << "the ad's events to send are sent";
        EXPECT_LE(uploads, 3u);
        EXPECT_EQ(empty, 0u);
        EXPECT_LE(files.count, row.blocksKept);
        ad->removeAd();
    }
}

} // namespace AdLogStormTesting
