// An honest creative's events in the vendor ad view, against the real ad-log store and a loopback
// ad-log server that reads each upload with the demo's own reader: every event a rule marks
// arrives once whatever the order of the rule's actions. What happened is read from outside: the
// events the server received.
#include "demo/zorvelads/AdProtocol.h"
#include "platform/foundation/MainLoopDriving.h"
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

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>

using namespace std::chrono_literals;

namespace AdEventUploadTesting {

struct AdEventUploadTest : ::testing::Test {
    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();

    void SetUp() override
    {
        server.on("POST", "/postAdLog.do", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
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
        caughtUp(AdLogManager::instance());
    }
    // Runs the main loop until the store's queue has done what it was given so far and no upload
    // of it runs (at most 10 s): false when it has not.
    static bool caughtUp(const std::shared_ptr<AdLogManager>& store)
    {
        // 0 asked, 1 busy, 2 idle: the queue answers between the main loop's turns.
        auto state = std::make_shared<std::atomic<int>>(-1);
        return Foundation::RunLoop::main().runUntil(
            [&] {
                if (*state == 2)
                    return true;
                if (*state != 0) {
                    *state = 0;
                    store->queue()->async([state, store] { *state = store->runningTasks().empty() ? 2 : 1; });
                }
                return false;
            },
            10s);
    }

    std::shared_ptr<ZorvelAd> shown(const std::string& guid, AdEventDoubles::Rules rules,
                                    const std::string& creative)
    {
        return ShownAds::show(container,
                              ShownAds::htmlFrame(guid, std::move(rules), server.url("/mraid.js"), creative));
    }
    static std::string eval(const std::shared_ptr<ZorvelAd>& ad, std::string_view script)
    {
        return ad->webView()->stringByEvaluatingJavaScriptFromString(script);
    }
    // Runs the page's start() and the main loop until the page had its `calls` answered.
    static bool answered(const std::shared_ptr<ZorvelAd>& ad, int calls)
    {
        eval(ad, "start()");
        auto count = [&] {
            const WebKit::Page* page = ad->webView() ? ad->webView()->mainFrame().page() : nullptr;
            return page && !page->scriptsStopped() ? std::atoi(eval(ad, "String(answered)").c_str()) : -1;
        };
        return Foundation::RunLoop::main().runUntil([&] { return count() >= calls || count() < 0; }, 60s) &&
               count() == calls;
    }

    // How many times the server received each value of the parameter among the events of that type.
    std::map<std::string, size_t> received(const std::string& type, const std::string& key) const
    {
        std::map<std::string, size_t> times;
        for (const auto& request : server.requests()) {
            if (request.path != "/postAdLog.do")
                continue;
            std::string problem;
            std::optional<Demo::ZorvelAds::LogUpload> upload =
                Demo::ZorvelAds::readLogUpload(request.body, &problem);
            EXPECT_TRUE(upload) << problem;
            if (!upload)
                continue;
            for (const auto& log : upload->logs)
                for (const auto& event : log.events)
                    if (event.type == type)
                        for (const auto& [name, value] : event.params)
                            if (name == key)
                                ++times[value];
        }
        return times;
    }
};

// The page's start() sends 40 distinct "asyncNotification" events, "n" 0 to 39: one every 50 ms,
// with a burst of ten at once among them.
constexpr int Notifications = 40;
const char* const NotifyingPage = R"(<p>notes</p><script>
var answered = 0;
function start() {
    var complete = zorveladapter.callComplete;
    zorveladapter.callComplete = function () { ++answered; complete(); };
    var n = 0;
    function one() { zorveladapter.executeCall('asyncNotification', 'n', n++); }
    function step() {
        if (n == 15) { for (var i = 0; i < 10; ++i) one(); } else { one(); }
        if (n < 40) setTimeout(step, 50);
    }
    step();
}
</script>)";

// The served rule of "asyncNotification" asks for an upload and marks the event, in either order:
// each of the 40 events reaches the server once, in that run, and the next run on the same home
// (a store loaded from the saved one) sends none again.
TEST_F(AdEventUploadTest, EachMarkedEventArrivesOnceWhateverTheOrderOfItsRulesActions)
{
    struct Row {
        const char* order;
        std::vector<std::string> actions;
    };
    const Row rows[] = {{"the upload first", {"sendAdLogs", "logEvent"}},
                        {"the mark first", {"logEvent", "sendAdLogs"}}};
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        server.clearRequests();
        auto ad =
            shown("notes-" + std::to_string(++number), {{"asyncNotification", row.actions}}, NotifyingPage);
        ASSERT_TRUE(answered(ad, Notifications));
        std::shared_ptr<AdLogManager> store = AdLogManager::instance();
        Foundation::RunLoop::main().runUntil(
            [&] { return received("asyncNotification", "n").size() == size_t(Notifications); }, 10s);
        ASSERT_TRUE(caughtUp(store));
        const std::map<std::string, size_t> inThatRun = received("asyncNotification", "n");

        store->queue()->sync([&] { store->saveLogManagerSync(); });
        auto next = AdLogManager::load();
        Foundation::RunLoop::main().runUntil([] { return false; }, 500ms);
        ASSERT_TRUE(caughtUp(next));
        const std::map<std::string, size_t> afterTheNext = received("asyncNotification", "n");
        std::printf("%s: %zu of %d events received in the run, %zu after the next\n", row.order,
                    inThatRun.size(), Notifications, afterTheNext.size());
        std::map<std::string, size_t> once;
        for (int n = 0; n < Notifications; ++n)
            once[std::to_string(n)] = 1;
        EXPECT_EQ(inThatRun, once);
        EXPECT_EQ(afterTheNext, once);
        ad->removeAd();
    }
}

} // namespace AdEventUploadTesting
