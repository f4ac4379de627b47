// An honest creative's events in the vendor ad view, against the real ad-log store and a loopback
// ad-log server that reads each upload with the demo's own reader: every event a rule marks
// arrives once whatever the order of the rule's actions, and the events no rule marks are kept
// within their bounds and go with their ad. What happened is read from outside: the events the
// server received, what the store holds and saves, and the lines it wrote.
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
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MemoryPeak.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

// The page's start() sends "logEvent" calls of 10 KB (an event of that name no rule answers, so
// none is marked), ten every 100 ms: 100 events a second, 300 in all, some 6 MB of events (an event
// outside the table keeps its whole text as its name), twelve times what the ad's log may hold.
constexpr int StormCalls = 300;
const char* const StormingPage = R"(<p>storm</p><script>
var answered = 0, sent = 0, pad = new Array(10 * 1024 + 1).join('x');
function start() {
    var complete = zorveladapter.callComplete;
    zorveladapter.callComplete = function () { ++answered; complete(); };
    function round() {
        for (var i = 0; i < 10; ++i)
            zorveladapter.executeCall('logEvent', 'n', sent++, 'pad', pad);
        if (sent < 300) setTimeout(round, 100);
    }
    round();
}
</script>)";

// What the ad's log holds beside the blocks, its marked events, and the largest "n" among its
// events outside the table.
struct Held {
    ZorvelAdLog::Held held;
    int newest = -1;
    size_t marked = 0;
    explicit Held(const std::shared_ptr<ZorvelAdLog>& log)
    {
        if (!log)
            return;
        held = log->held();
        for (const auto& event : log->adEvents()) {
            marked += event->toBeSent();
            if (event->eventId() == ZorvelAdEvent::Unknown && event->paramMap())
                if (const Foundation::Value* n = event->paramMap()->find("n"))
                    newest = std::max(newest, std::atoi(n->stringValue().c_str()));
        }
    }
};

// The default operations, counting the events logged and noting the most the store's log of
// the GUID held just after each.
struct CountingOperations : ZorvelAdOperations {
    std::string guid;
    size_t logged = 0;
    ZorvelAdLog::Held most;
    void logAdEvent(const std::optional<std::string>& to, const std::shared_ptr<ZorvelAdEvent>& event,
                    bool setSessionId) override
    {
        ZorvelAdOperations::logAdEvent(to, event, setSessionId);
        if (to != guid)
            return;
        ++logged;
        if (std::shared_ptr<ZorvelAdLog> log = AdLogManager::instance()->getAdLog(guid)) {
            most.events = std::max(most.events, log->held().events);
            most.bytes = std::max(most.bytes, log->held().bytes);
        }
    }
};

// A storm of 10-KB events no rule marks: what the ad's log holds stays within its bound all
// along (one line says so), the newest kept, memory flat; once the page is stopped, the unmarked
// events go with it and the ad's marked ones ("filled", "rendered") stay; the saved store is
// small.
TEST_F(AdEventUploadTest, AStormOfEventsNoRuleMarksIsKeptWithinItsBoundAndGoesWithItsPage)
{
    Testing::LogCapture lines;
    auto operations = std::make_shared<CountingOperations>();
    operations->guid = "storm";
    ZorvelAdOperations::slot().install(operations);
    const double before = Testing::MemoryPeak::heldMb();
    Testing::MemoryPeak peak;
    auto ad = shown("storm", {{"rendered", {"logEvent"}}}, StormingPage);
    std::shared_ptr<AdLogManager> store = AdLogManager::instance();
    eval(ad, "start()");
    bool stopped = false;
    const bool ended = Foundation::RunLoop::main().runUntil(
        [&] {
            const WebKit::Page* page = ad->webView() ? ad->webView()->mainFrame().page() : nullptr;
            stopped = !page || page->scriptsStopped();
            return stopped || std::atoi(eval(ad, "String(answered)").c_str()) >= StormCalls;
        },
        120s);
    const Held atTheEnd(store->getAdLog("storm"));
    // A storm that ran its course is stopped here, as its budget stops a longer one.
    if (!stopped)
        ad->webView()->mainFrame().stopForGood("stopped by the test");
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    const Held left(store->getAdLog("storm"));
    const double afterTheStop = Testing::MemoryPeak::heldMb();
    ad->removeAd();
    ZorvelAdOperations::slot().install(nullptr);

    const auto saving = std::chrono::steady_clock::now();
    store->queue()->sync([&] { store->saveLogManagerSync(); });
    const double saved = std::chrono::duration<double>(std::chrono::steady_clock::now() - saving).count();
    const uintmax_t archive = std::filesystem::file_size(
        ZorvelFileCache::instance()->createFilePath(AdLogManager::FileCacheKey, true));
    std::printf(
        "a storm of unmarked 10-KB events: %zu events logged, %s; the log held %zu events (%zu bytes) at "
        "most, %zu after the stop; resident memory %.0f MB before, growth %.0f MB at most, %.0f MB held "
        "after the stop; store saved in %.3f s (%ju bytes)\n",
        operations->logged, stopped ? "the page stopped by its budget" : "all made", operations->most.events,
        operations->most.bytes, left.held.events, before, peak.growthMb(), afterTheStop, saved, archive);
    ASSERT_TRUE(ended);
    // Twice the bound's bytes at the least: a page host slow enough to stop the page for its script
    // time (under the sanitizers, on a busy machine) takes more than the 0.6 s these need.
    EXPECT_GE(operations->logged, 60u) << "the storm goes well past the bound";
    EXPECT_LE(operations->most.events, AdLogManager::MaxKeptEventsPerAd);
    EXPECT_LE(operations->most.bytes, AdLogManager::MaxKeptEventBytesPerAd);
    EXPECT_EQ(lines.count("past its bound of 512 events and 524288 bytes"), 1u);
    if (!stopped) {
        EXPECT_EQ(atTheEnd.newest, StormCalls - 1) << "the newest are kept";
    }
    EXPECT_EQ(left.held.events, 2u) << "a stopped page's unmarked events go with it";
    EXPECT_EQ(left.marked, 2u) << "\"filled\" and \"rendered\", marked, stay";
    EXPECT_LE(archive, 64u * 1024);
    if (peak.available()) {
        EXPECT_LE(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
}

} // namespace AdEventUploadTesting
