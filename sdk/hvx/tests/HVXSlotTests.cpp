#include "sdk/hvx/requests/HVXSlot.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/MraidPages.h"
#include "platform/foundation/BoxedRecord.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXAdSizeDelegate.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/XWJBannerView.h"
#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/detail/HVXAd.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Foundation;
using Demo::Ads::AdServer;
using namespace std::chrono_literals;

namespace {

class RecordingBannerDelegate : public Object, public HVXBannerViewDelegate {
public:
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>&) override
    {
        ++received;
        onMain = onMain && Thread::isMainThread();
    }
    bool onMain = true;
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                           const ErrorPtr& error) override
    {
        failures.push_back(error);
    }
    int received = 0;
    std::vector<ErrorPtr> failures;
};

class RecordingSizeDelegate : public Object, public HVXAdSizeDelegate {
public:
    void adViewWillChangeAdSizeTo(const std::shared_ptr<HVXBannerView>&, HVXAdSize size) override
    {
        sizes.push_back(size);
    }
    std::vector<HVXAdSize> sizes;
};

Value boxed(HVXAdSize size)
{
    return BoxedRecord::valueWith(size, HVXAdSizeTypeEncoding);
}

std::shared_ptr<HVXRequest> requestWithExtras(Dictionary extras)
{
    auto request = HVXRequest::request();
    auto pexora = std::make_shared<HVXPexoraExtras>();
    pexora->setAdditionalParameters(std::move(extras));
    request->registerAdNetworkExtras(pexora);
    return request;
}

// A banner slot on the demo ad server, in a window, with a delegate that records.
class HVXSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIKit::registerClasses();
        HVX::registerClasses(); // the SDK's own opener for the ad's web view
        auto started = HVXTesting::startDemoPeer(server);
        ASSERT_TRUE(started);
        addresses = *started;
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        banner = HVXBannerView::initWithAdSize(kHVXAdSizeLeaderboard);
        ASSERT_TRUE(banner);
        window->addSubview(banner);
        banner->setAdUnitID("slot_test");
        banner->setDelegate(delegate);
        banner->setRootViewController(root);
        slot = banner->slot();
    }
    void TearDown() override
    {
        HVXJavaScriptController::clear();
        HVXHosts::reset();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }
    static bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 10s); }
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            Testing::ManualClock::runMainPending();
    }

    Testing::ManualClock clock;
    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
    std::shared_ptr<HVXBannerView> banner;
    std::shared_ptr<HVXSlot> slot;
};

TEST_F(HVXSlotTest, ARequestFetchesTheScriptsAdURLAndRendersTheCreativeWithItsHeaders)
{
    banner->loadRequest(HVXRequest::request());
    EXPECT_EQ(slot->state(), HVXSlot::StateStarted);
    ASSERT_TRUE(runUntil([&] { return delegate->received == 1; }));
    EXPECT_EQ(slot->state(), HVXSlot::StateReady);
    EXPECT_FALSE(slot->webView()->isHidden());
    // The shown banner's impression is pinged once.
    std::string impressions = std::string(AdServer::TrackPrefix) + "imp";
    EXPECT_TRUE(runUntil([&] { return ads().count(impressions) == 1; }));
    EXPECT_TRUE(delegate->onMain);

    std::vector<Demo::Ads::Exchange> seen = ads().exchangesFor(AdServer::AdPath);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].adRequest);
    const Value& parameters = seen[0].adRequest->parameters;
    EXPECT_EQ(parameters["slotname"].string(), "slot_test");
    EXPECT_EQ(parameters["ad_frame"]["w"].doubleValue(), 728);
    EXPECT_EQ(parameters["ad_bounds"]["h"].doubleValue(), 90);
    EXPECT_EQ(parameters["request_id"].string(), *slot->requestId());
    EXPECT_TRUE(parameters["format"].isNull());

    EXPECT_EQ(slot->reloadInterval(), 60);
    ASSERT_EQ(slot->pendingTrackingURLs().size(), 1u);
    EXPECT_NE(slot->pendingTrackingURLs()[0].string().find("/mads/track/imp?slot=slot_test"),
              std::string::npos);
    EXPECT_EQ(slot->webView()->adDebugDialog(), "Demo creative for slot_test");
    EXPECT_EQ(slot->webView()->superview(), banner);
    EXPECT_EQ(slot->webView()->frame().size.width, 728);
    EXPECT_TRUE(slot->hasReloadTimer());
    // A second load while this one is under way is dropped without a word.
    banner->loadRequest(HVXRequest::request());
    EXPECT_TRUE(delegate->failures.empty());
}

TEST_F(HVXSlotTest, TheRefreshRequestsAgainAfterTheServersIntervalAndReportsTheFirstAdsMeasurements)
{
    banner->loadRequest(HVXRequest::request());
    // The ad takes a quarter of a second to arrive.
    ASSERT_TRUE(runUntil([&] { return slot->state() == HVXSlot::StateFetching; }));
    clock.advance(0.25);
    ASSERT_TRUE(runUntil([&] { return delegate->received == 1; }));
    clock.advanceAndRun(59);
    EXPECT_EQ(ads().count(AdServer::AdPath), 1u);
    clock.advanceAndRun(1);
    ASSERT_TRUE(runUntil([&] { return delegate->received == 2; }));
    EXPECT_TRUE(slot->hasAutoRefreshed());

    std::vector<Demo::Ads::Exchange> seen = ads().exchangesFor(AdServer::AdPath);
    ASSERT_EQ(seen.size(), 2u);
    const Value& first = seen[0].adRequest->parameters;
    const Value& refresh = seen[1].adRequest->parameters;
    EXPECT_GT(refresh["preqs"].intValue(), first["preqs"].intValue());
    EXPECT_GT(refresh["seq_num"].intValue(), first["seq_num"].intValue());
    EXPECT_TRUE(first["prl"].isNull());
    EXPECT_EQ(refresh["prl"].stringValue(), "250"); // how long the first ad took to arrive
}

TEST_F(HVXSlotTest, AnMRAIDCreativeGetsItsContainerScriptOnEveryRefresh)
{
    ads().setAdAnswer("mraid_unit",
                      Demo::Ads::AdAnswer{200,
                                          {{"Content-Type", "text/html"}, {"X-Dudo-Refresh-Rate", "30"}},
                                          std::string(Demo::Ads::mraidCreative())});
    banner->setAdUnitID("mraid_unit");
    banner->loadRequest(HVXRequest::request());
    for (int shown = 1; shown <= 3; ++shown) {
        ASSERT_TRUE(runUntil([&] { return delegate->received == shown; })) << shown;
        EXPECT_EQ(slot->webView()->stringByEvaluatingJavaScriptFromString("document.title"), "MRAID banner")
            << shown;
        EXPECT_TRUE(slot->isMRAID()) << shown;
        EXPECT_EQ(ads().count("/mraid/v1/mraid_app_banner.js"), size_t(shown));
        clock.advanceAndRun(30);
    }
}

TEST_F(HVXSlotTest, EachRequestHoldsOneMRAIDClaimFromItsStartToItsEndSoARefreshGetsItsScript)
{
    // The interceptor claims only while some page is in the stash.
    auto page = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 10, 10});
    page->setURL(URL::fromString("https://127.0.0.1/creative"));
    HVXMRAIDInterceptor::resetCanInitWithRequestCounter();
    ASSERT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());

    for (int request = 0; request < 2; ++request) { // the first load, then its refresh
        for (int32_t state : {2, 3, 4, 5}) {
            slot->setState(state);
            EXPECT_TRUE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled()) << request << " in " << state;
        }
        slot->setState(HVXSlot::StateReady);
        EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled()) << request;
    }
    // However a request ends (failure, abort, cancel, shutdown) its claim goes exactly once.
    for (int32_t end : {7, 1, 0, 8}) {
        slot->setState(HVXSlot::StateStarted);
        slot->setState(HVXSlot::StateFetching);
        slot->setState(end);
        EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled()) << end;
    }
    auto other = HVXSlot::initWithFrame(CoreGraphics::Rect{0, 0, 320, 480});
    other->setState(HVXSlot::StateStarted);
    EXPECT_TRUE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
}

TEST_F(HVXSlotTest, ACancelledOrShutDownSlotLeavesTheScriptQueueAndFetchesNothing)
{
    struct Case {
        void (HVXSlot::*cancel)();
        int32_t state;
    } cases[] = {{&HVXSlot::cancelPendingActions, HVXSlot::StateIdle},
                 {&HVXSlot::cancelPendingAndFutureActions, HVXSlot::StateShutDown}};
    for (const Case& c : cases) {
        HVXJavaScriptController::clear();
        auto controller = HVXJavaScriptController::sharedInstance();
        auto cancelled = HVXSlot::initWithFrame(CoreGraphics::Rect{0, 0, 320, 480});
        cancelled->setAdUnitID("cancelled_slot");
        cancelled->loadRequest(HVXRequest::request());
        ASSERT_EQ(controller->pendingDelegateCount() + controller->delegateCount(), 1u);
        ((*cancelled).*(c.cancel))();
        EXPECT_EQ(controller->pendingDelegateCount() + controller->delegateCount(), 0u);

        // A slot that still waits gets its answer and fetches; the cancelled one never does.
        slot->cancelPendingActions();
        banner->loadRequest(HVXRequest::request());
        ASSERT_TRUE(runUntil([&] { return slot->state() == HVXSlot::StateRendering; }));
        settle();
        EXPECT_EQ(cancelled->state(), c.state);
        for (const auto& exchange : ads().exchangesFor(AdServer::AdPath))
            EXPECT_NE(exchange.adRequest->parameters["slotname"].string(), "cancelled_slot");

        // An answer handed to it all the same is not taken.
        Notification answer{"loadAdURL", Value(),
                            Dictionary{{"request_id", Value("1")}, {"url", Value("https://127.0.0.1/x")}}};
        cancelled->setRequestId("1");
        cancelled->loadAdURL(answer);
        EXPECT_EQ(cancelled->state(), c.state);
    }
}

TEST_F(HVXSlotTest, AScriptThatNeverAnswersFailsTheRequestAfterAMinuteAndArmsTheReload)
{
    // A core script that loads and never answers.
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer silent(credentials.serverTls());
    silent.on("GET", HVXSlot::ScriptURLPath,
              [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                  response.setBody("function DUDO_buildAdURL(p) {} function DUDO_getSdkConstants() {}",
                                   "application/javascript");
              });
    ASSERT_TRUE(silent.start());
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({credentials.caFile});
    HVXHosts::set(HVXHosts::allAt(silent.origin(), ".127.0.0.1"));

    slot->setRefreshInterval(30);
    banner->loadRequest(HVXRequest::request());
    ASSERT_TRUE(runUntil([&] { return HVXJavaScriptController::sharedInstance()->delegateCount() == 1; }));
    clock.advanceAndRun(59);
    EXPECT_EQ(slot->state(), HVXSlot::StateStarted);
    EXPECT_TRUE(delegate->failures.empty());

    clock.advanceAndRun(1);
    EXPECT_EQ(slot->state(), HVXSlot::StateFailed);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0]->code(), kHVXErrorTimeout);
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->delegateCount(), 0u);
    EXPECT_TRUE(slot->hasReloadTimer());
    // The reload starts the next request 30 seconds on.
    clock.advanceAndRun(30);
    EXPECT_EQ(slot->state(), HVXSlot::StateStarted);
    EXPECT_TRUE(slot->hasAutoRefreshed());
}

TEST_F(HVXSlotTest, AFetchTheFetcherRefusesFailsTheRequestWithItsError)
{
    Testing::HttpServer stalled;
    stalled.setStallAfterAccept(true);
    ASSERT_TRUE(stalled.start());
    // The fetcher is busy with another fetch, so it refuses the slot's.
    auto busy = std::make_shared<HVXAd>();
    busy->setAdURL(URL::fromString(stalled.url("/busy")));
    ASSERT_TRUE(slot->adFetcher()->fetchRemainingContentForAd(busy, {}, nullptr));

    banner->loadRequest(requestWithExtras(Dictionary{{"_requestUrl", Value(stalled.url("/ad"))}}));
    EXPECT_EQ(slot->state(), HVXSlot::StateFailed);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0]->code(), kHVXErrorNetworkError);
    EXPECT_NE(delegate->failures[0]->localizedDescription().find("Another fetch is in progress"),
              std::string::npos);
    slot->adFetcher()->cancel();
}

TEST_F(HVXSlotTest, TheReloadTimerRefreshesOnlyAShownBannerAndRestartsInFullAfterTheBackground)
{
    slot->scheduleReloadTimer(30);
    clock.advanceAndRun(20);
    NotificationCenter::defaultCenter().post(UIKit::ApplicationDidEnterBackgroundNotification, Value());
    EXPECT_FALSE(slot->hasReloadTimer());
    NotificationCenter::defaultCenter().post(UIKit::ApplicationWillEnterForegroundNotification, Value());
    clock.advanceAndRun(29);
    EXPECT_EQ(slot->state(), HVXSlot::StateIdle);
    clock.advanceAndRun(1);
    EXPECT_EQ(slot->state(), HVXSlot::StateStarted); // a full 30 seconds after the return
    slot->cancelPendingActions();

    // Hidden when it fires: no request, and no new timer until something re-arms it.
    banner->setHidden(true);
    slot->scheduleReloadTimer(30);
    clock.advanceAndRun(30);
    EXPECT_EQ(slot->state(), HVXSlot::StateIdle);
    EXPECT_FALSE(slot->hasReloadTimer());
    EXPECT_EQ(slot->reloadInterval(), 30);

    slot->scheduleReloadTimer(0);
    EXPECT_FALSE(slot->hasReloadTimer());
    EXPECT_EQ(slot->reloadInterval(), 0);
}

TEST_F(HVXSlotTest, TheServerMayPickOnlyOneOfAPublisherBannersAllowedSizes)
{
    auto publisher = HVXBannerView::initWithAdSize<XWJBannerView>(kHVXAdSizeBanner);
    publisher->setValidAdSizes(
        Array{boxed(kHVXAdSizeBanner), boxed(kHVXAdSizeMediumRectangle), Value("728x90")});
    auto sizes = std::make_shared<RecordingSizeDelegate>();
    publisher->setAdSizeDelegate(sizes);
    window->addSubview(publisher);
    auto own = publisher->slot();
    EXPECT_EQ(own->requestParameters()["sz"].string(), "320x50|300x250");

    own->setNewAdSize(CGSize{728, 90}); // not allowed: dropped, the view keeps its size
    own->setViewForAdUsingView(own->webView());
    EXPECT_EQ(publisher->frame().size.width, 320);
    EXPECT_TRUE(sizes->sizes.empty());

    own->setNewAdSize(CGSize{300, 250});
    own->setViewForAdUsingView(own->webView());
    EXPECT_EQ(publisher->frame().size.height, 250);
    EXPECT_EQ(own->webView()->frame().size.height, 250);
    ASSERT_EQ(sizes->sizes.size(), 1u);
    EXPECT_TRUE(HVXAdSizeEqualToSize(sizes->sizes[0], kHVXAdSizeMediumRectangle));
    EXPECT_EQ(own->state(), HVXSlot::StateIdle); // resized without a reload
    EXPECT_EQ(own->newAdSize().width, 0);
}

TEST_F(HVXSlotTest, AnInterstitialsRequestNamesItsFormatAndNoFrame)
{
    auto interstitial = HVXSlot::initWithFrame(CoreGraphics::Rect{0, 0, 768, 1024});
    interstitial->setAdUnitID("interstitial_unit");
    Value parameters = interstitial->requestParameters();
    EXPECT_EQ(parameters["format"].string(), "interstitial_mb");
    EXPECT_EQ(parameters["slotname"].string(), "interstitial_unit");
    for (const char* absent : {"sz", "ad_frame", "ad_bounds", "ad_pos", "swipeable"})
        EXPECT_TRUE(parameters[absent].isNull()) << absent;
    interstitial->setNewAdSize(CGSize{300, 250});
    EXPECT_EQ(interstitial->newAdSize().width, 0);
}

// Hostile creatives on a shown banner: what a page asks for, every half second, opens nothing
// until the ad is touched, and one thing once for the touch of its page (a frame's, for a touch of
// the frame; nothing for a touch beside it); the click trackers are pinged once.
TEST_F(HVXSlotTest, AHostileCreativeOpensOneThingForOneTouchAndPingsItsClickTrackersOnce)
{
    Testing::HttpServer thirdParty;
    thirdParty.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script>setInterval(function () { location.href = 'tel:5550100'; }, 500);</script>",
                  "text/html");
    });
    ASSERT_TRUE(thirdParty.start());
    window->makeKeyAndVisible();
    const std::string track = addresses.tlsBaseURL + AdServer::TrackPrefix;
    auto application = UIKit::Application::sharedApplication();
    auto telephoned = [&] {
        return size_t(std::count_if(application->openedURLs().begin(), application->openedURLs().end(),
                                    [](const URL& url) { return url.absoluteString() == "tel:5550100"; }));
    };
    struct Row {
        const char* unit;
        std::string creative;
        std::function<size_t()> openings;
        size_t once; // what one touch of the ad's middle opens
    } rows[] = {
        // A third party's frame over the ad opens tel: every half second; each opening pings. The
        // touch lands on the frame: its own.
        {"frame_calls",
         "<div style=\"height:90px\">ad</div><iframe src=\"" + thirdParty.url("/frame") +
             "\" style=\"position:absolute;left:0;top:0;width:728px;height:90px;border:0\"></iframe>",
         [&] { return telephoned() + ads().count(std::string(AdServer::TrackPrefix) + "clk"); }, 2},
        // The same frame in a corner of the ad, beside the touch: a touch of the page around it is
        // not the frame's, and it opens nothing for it.
        {"frame_beside",
         "<div style=\"height:90px\">ad</div><iframe src=\"" + thirdParty.url("/frame") +
             "\" style=\"position:absolute;left:0;top:0;width:4px;height:4px;border:0\"></iframe>",
         [&] { return telephoned() + ads().count(std::string(AdServer::TrackPrefix) + "clk"); }, 0},
        {"page_clicks", // the page's own gmsg click, counted, signed and pinged every half second
         "<div style=\"height:90px\">ad</div><script>setInterval(function () { location.href = "
         "'gmsg://x/click?u=' + encodeURIComponent('" +
             track + "page-click'); }, 500);</script>",
         [&] { return ads().count(std::string(AdServer::TrackPrefix) + "page-click"); }, 1},
    };
    int sentinels = 0;
    // Waits for a ping of the test's own, sent after what the page did: a ping the page sent would
    // (all but always) have arrived by then.
    auto sentinel = [&] {
        std::string path = std::string(AdServer::TrackPrefix) + "sentinel" + std::to_string(++sentinels);
        HVXClickTrackerCollection::sharedInstance()->trackURL(URL::fromString(addresses.tlsBaseURL + path));
        ASSERT_TRUE(runUntil([&] { return ads().count(path) == 1; }));
    };
    auto run = [&](double seconds) {
        for (double run = 0; run < seconds; run += 0.5) {
            clock.advanceAndRun(0.5);
            settle();
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        ads().clear();
        auto answer = AdServer::generatedAd(row.unit, addresses.tlsBaseURL);
        answer.body = "<body style=\"margin:0\">" + row.creative + "</body>";
        ads().setAdAnswer(row.unit, answer);
        banner->setAdUnitID(row.unit);
        const int shown = delegate->received;
        banner->loadRequest(HVXRequest::request());
        ASSERT_TRUE(runUntil([&] { return delegate->received == shown + 1; }));
        const size_t before = row.openings();
        Testing::LogCapture log;

        run(2);
        sentinel();
        EXPECT_EQ(row.openings() - before, 0u) << "nothing without a touch";
        auto tapped = UIKit::TouchDriver().tapView(slot->webView());
        ASSERT_TRUE(tapped.ok) << tapped.message;
        run(3);
        const size_t once = row.once;
        EXPECT_TRUE(runUntil([&] { return row.openings() - before >= once; }));
        sentinel();
        EXPECT_EQ(row.openings() - before, once) << "one opening (and for it one click ping) for the touch";
        EXPECT_EQ(log.count("HVXWebView: refused"), 1u) << "one line for the page";
    }
}

} // namespace
