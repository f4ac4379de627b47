// The fallback network against the demo's network over TLS, with the platform's iAd stand-in:
// a delivered banner takes the web ad's place and reports its impression, click and resume to
// the event endpoint; without inventory the web ad shows; the handshake can switch the
// fallback off; and every tracking segment arrives as it was, whatever it holds.
#include "sdk/cadrelle/CadrelleIAdAdapter.h"

#include "demo/DemoServer.h"
#include "demo/cadrelle/NetworkServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "platform/services/AdNetwork.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdAdapterManager.h"
#include "sdk/cadrelle/CdHosts.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/demo/DemoPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Foundation;
using testing::ElementsAre;
using testing::HasSubstr;

namespace CdAdapterTests {

constexpr const char* Tracking = "/simpleM2M/actions/client/";

class Events : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { names.push_back("CdAdReceived"); }
    void CdAdFailed() override { names.push_back("CdAdFailed"); }
    void CdAdClicked() override { names.push_back("CdAdClicked"); }
    void CdAppShouldSuspend() override { names.push_back("CdAppShouldSuspend"); }
    void CdAppShouldResume() override { names.push_back("CdAppShouldResume"); }
    void CdDismissScreen() override { names.push_back("CdDismissScreen"); }
    std::vector<std::string> names;
};

class CdAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        SystemConfiguration::NetworkReachability::setOverride(
            SystemConfiguration::NetworkReachability::FlagsReachable);
        iAd::AdNetwork::registerClasses();
        CadrelleIAdAdapter::registerClasses();
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
        switches = started->baseURL + "/_demo/cadrelle/";
        window = Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(Object::create<UIKit::ViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        iAd::AdNetwork::setDeliversTestAds(false);
        SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        CdHosts::reset();
    }

    Demo::Cadrelle::NetworkServer& network() { return server.peer<Demo::Cadrelle::NetworkServer>(); }

    // A switch of the demo, through its plain listener as the shell's scripts use it.
    int flip(const std::string& what, const std::string& body)
    {
        auto request = MutableURLRequest::create(URL::fromString(switches + what));
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString(body));
        URLResponsePtr response;
        ErrorPtr error;
        URLConnection::sendSynchronousRequest(request, &response, &error);
        auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
        return http ? http->statusCode() : 0;
    }

    // A phone banner in the application's window, its handshake over.
    std::shared_ptr<CadrelleAd> banner(const std::string& appId = "APPID")
    {
        auto ad = CadrelleAd::initWithAppId(
            appId, CdAdTypeBanner, 20, std::make_shared<Dictionary>(Dictionary{{"6", "320"}, {"7", "50"}}));
        if (!ad)
            return nullptr;
        ad->setDelegate(events);
        ad->setFrame({0, 430, 320, 50});
        window->rootViewController()->view()->addSubview(ad);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !ad->controller()->handshake(); }, Wait));
        return ad;
    }

    // Turns of the main loop, with the clock going on for the action's animations.
    bool until(const std::function<bool()>& done)
    {
        for (int turn = 0; turn < 200 && !done(); ++turn) {
            clock.advanceAndRun(0.05);
            RunLoop::main().runUntil(done, std::chrono::milliseconds(50));
        }
        return done();
    }

    std::vector<std::string> trackingPaths()
    {
        std::vector<std::string> paths;
        for (const Demo::Cadrelle::Exchange& exchange : network().exchangesFor("tracking"))
            paths.push_back(exchange.path);
        return paths;
    }

    static constexpr auto Wait = std::chrono::seconds(10);
    Testing::ManualClock clock;
    Testing::LogCapture log;
    Demo::DemoServer server;
    std::string switches;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<Events> events = std::make_shared<Events>();
    UIKit::TouchDriver driver;
};

TEST_F(CdAdapterTest, ADeliveredIAdBannerTakesTheWebAdsPlaceAndReportsImpressionClickAndResume)
{
    ASSERT_EQ(flip("iad", "on"), 204);
    ASSERT_EQ(flip("ids", "CID\nCUID"), 204);
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    EXPECT_THAT(network().exchangesFor("handshake").at(0).body, HasSubstr("&iAd=true"));
    EXPECT_TRUE(controller.isAdapterEnabled());

    ASSERT_TRUE(until([&] { return !events->names.empty(); }));
    EXPECT_THAT(events->names, ElementsAre("CdAdReceived"));
    std::shared_ptr<iAd::BannerView> iAdBanner = controller.cdAdapterManager()->iAd()->adView();
    ASSERT_TRUE(iAdBanner);
    EXPECT_TRUE(iAdBanner->isBannerLoaded());
    EXPECT_EQ(iAdBanner->superview(), ad);
    EXPECT_EQ(iAdBanner->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_FALSE(ad->isHidden());
    EXPECT_TRUE(controller.iAdBannerDisplays());
    EXPECT_FALSE(controller.adView() && !controller.adView()->isHidden()) << "no web ad shows";
    ASSERT_TRUE(until([&] { return network().count("tracking") == 1; }));
    Demo::Cadrelle::Exchange impression = network().exchangesFor("tracking")[0];
    EXPECT_EQ(impression.path, std::string(Tracking) + "impression/APPID/2936/18459/642/CID");
    EXPECT_EQ(impression.header("Host"), "track.cadrelle.com");
    // The server keeps the exchange before the answer reaches the SDK, which logs it then.
    EXPECT_TRUE(until([&] {
        return log.contains(
            "cadrelle: impression of app APPID (report 2936, engine 18459, po 642, cid CID): 200");
    }));

    // Turned, it takes the standard size of the orientation at the slot's origin.
    for (auto [orientation, frame] :
         {std::pair{UIKit::InterfaceOrientationLandscapeRight, CoreGraphics::Rect{0, 0, 480, 32}},
          {UIKit::InterfaceOrientationPortrait, CoreGraphics::Rect{0, 0, 320, 50}}}) {
        UIKit::Device::currentDevice()->setOrientation(orientation);
        EXPECT_EQ(iAdBanner->frame(), frame) << orientation;
    }

    // Its action: the click, the suspension; a refresh failing meanwhile changes nothing.
    auto tapped = driver.tapLabel("Test Advertisement");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(
        until([&] { return network().count("tracking") == 2 && iAdBanner->isBannerViewActionInProgress(); }));
    EXPECT_EQ(trackingPaths()[1], std::string(Tracking) + "click/APPID/2936/18459/642/CID");
    ASSERT_EQ(flip("iad", "off"), 204);
    iAdBanner->refresh();
    clock.advanceAndRun(0.5);
    EXPECT_FALSE(controller.adapterAdFailed());
    EXPECT_THAT(events->names, ElementsAre("CdAdReceived", "CdAdClicked", "CdAppShouldSuspend"));

    // Its end: the resume; the next failure shows the web ad.
    tapped = driver.tapLabel("Close");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(until([&] { return events->names.size() == 4; }));
    EXPECT_EQ(events->names.back(), "CdAppShouldResume");
    EXPECT_EQ(network().count("ad"), 0u);
    iAdBanner->refresh();
    ASSERT_TRUE(until([&] { return network().count("ad") == 1; }));
    EXPECT_TRUE(controller.adapterAdFailed());
    EXPECT_TRUE(iAdBanner->isHidden());
    EXPECT_FALSE(controller.iAdBannerDisplays());
    ASSERT_TRUE(controller.adView());
    EXPECT_FALSE(controller.adView()->isHidden());
    EXPECT_EQ(network().count("tracking"), 2u);
}

TEST_F(CdAdapterTest, WithoutInventoryTheWebAdShowsAndReloadsAsIAdFailsAgain)
{
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    ASSERT_TRUE(controller.isAdapterEnabled());
    ASSERT_TRUE(until([&] { return !events->names.empty(); }));
    EXPECT_THAT(events->names, ElementsAre("CdAdReceived")) << "the web creative's";
    EXPECT_TRUE(controller.adapterAdFailed());
    EXPECT_FALSE(ad->isHidden());
    ASSERT_TRUE(controller.adView());
    EXPECT_EQ(controller.adView()->superview(), ad);
    EXPECT_FALSE(controller.adView()->isHidden());
    EXPECT_TRUE(controller.cdAdapterManager()->iAd()->adView()->isHidden());
    // The first start step's repeat on the next turn loads nothing more.
    clock.advanceAndRun(1);
    EXPECT_EQ(network().count("ad"), 1u);

    // The web ad has no reload timer of its own here: each refresh of iAd that fails again
    // loads the next web ad, once the reload interval has passed.
    clock.advanceAndRun(iAd::BannerView::RefreshInterval);
    ASSERT_TRUE(until([&] { return network().count("ad") == 2; }));
    EXPECT_EQ(network().count("tracking"), 0u);
}

// While the user has the web ad resized or expanded, iAd's failing refreshes load no new ad over
// it; once it is back in its slot the next failure does.
TEST_F(CdAdapterTest, AnAdTheUserHasGrownIsNotReplacedByTheFallbacksReload)
{
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    ASSERT_TRUE(until([&] { return !events->names.empty(); }));
    ASSERT_EQ(network().count("ad"), 1u);
    auto view = controller.adView();
    ASSERT_TRUE(view);
    for (CdAdViewState grown : {2, 1}) {
        SCOPED_TRACE(grown);
        view->setCurrentState(grown);
        size_t sent = network().count("ad");
        // Each request's address carries its time, so a new load shows in the view's address.
        const std::optional<URL> shown = view->baseUrl();
        clock.advanceAndRun(iAd::BannerView::RefreshInterval);
        clock.advanceAndRun(1);
        EXPECT_EQ(view->baseUrl(), shown) << "no ad over the grown one";
        view->setCurrentState(0);
        clock.advanceAndRun(iAd::BannerView::RefreshInterval);
        ASSERT_TRUE(until([&] { return network().count("ad") == sent + 1; }));
    }
}

TEST_F(CdAdapterTest, AnIAdFalseInTheHandshakeSwitchesTheFallbackOffBeforeTheAdStarts)
{
    ASSERT_EQ(flip("iad", "on"), 204);
    ASSERT_EQ(flip("adapters", "iAd=false"), 204);
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    EXPECT_THAT(network().exchangesFor("handshake").at(0).body, HasSubstr("&iAd=true"));
    EXPECT_FALSE(controller.isAdapterEnabled());
    EXPECT_EQ(controller.adapters().get("iAd").stringValue(), "false");
    ASSERT_TRUE(until([&] { return !events->names.empty(); }));
    EXPECT_THAT(events->names, ElementsAre("CdAdReceived"));
    EXPECT_EQ(network().count("ad"), 1u);
    EXPECT_FALSE(controller.cdAdapterManager()->iAd()->adView()) << "iAd was never asked";
}

TEST_F(CdAdapterTest, ATabletsIAdInterstitialFillsTheScreenAndItsCloseOrActionsEndDismissesIt)
{
    struct Case {
        const char* name;
        std::vector<const char*> taps;
        std::vector<std::string> events;
        size_t clicks;
    };
    const std::vector<Case> cases = {
        {"the kit's close button", {"Close"}, {"CdAdReceived", "CdAppShouldResume", "CdDismissScreen"}, 0},
        {"the ad's action",
         {"Test Advertisement", "Close"},
         {"CdAdReceived", "CdAdClicked", "CdAppShouldSuspend", "CdAppShouldResume", "CdDismissScreen"},
         1},
    };
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    window = Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(Object::create<UIKit::ViewController>());
    window->makeKeyAndVisible();
    ASSERT_EQ(flip("iad", "on"), 204);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events->names.clear();
        auto root = window->rootViewController()->view();
        ASSERT_TRUE(CadrelleAd::DisplayAd("APPID", CdAdTypeFullScreen, root, 20, nullptr, events));
        std::weak_ptr<CadrelleAd> ad = std::dynamic_pointer_cast<CadrelleAd>(root->subviews().back());
        ASSERT_TRUE(ad.lock());
        const size_t tracked = network().count("tracking");
        ASSERT_TRUE(
            until([&] { return !events->names.empty() && network().count("tracking") == tracked + 1; }));
        EXPECT_EQ(ad.lock()->frame(), (CoreGraphics::Rect{0, 0, 768, 1024}));
        auto close = ad.lock()->viewWithTag(CadrelleIAdAdapter::CloseButtonTag);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->frame(), (CoreGraphics::Rect{0, 0, 30, 30}));
        EXPECT_EQ(ad.lock()->subviews().back(), close) << "above the ad";
        EXPECT_EQ(trackingPaths().back(), std::string(Tracking) + "impression/APPID/2936/18459/947/c100001");

        for (const char* label : c.taps) {
            auto tapped = driver.tapLabel(label);
            ASSERT_TRUE(tapped.ok) << label << ": " << tapped.message;
            clock.advanceAndRun(1);
        }
        ASSERT_TRUE(until([&] { return events->names.size() == c.events.size(); }));
        EXPECT_EQ(events->names, c.events);
        // The click arrives though its ad went at once.
        EXPECT_TRUE(until([&] { return network().count("tracking") == tracked + 1 + c.clicks; }));
        EXPECT_FALSE(ad.lock()) << "gone with its dismissal";
        EXPECT_TRUE(root->subviews().empty());
    }
    EXPECT_EQ(network().count("ad"), 0u);
}

// A recording delegate for the manager alone.
struct AdapterEvents : CdAdapterManagerDelegate {
    std::vector<int> events;
    void cdAdapterEvent(int event) override { events.push_back(event); }
    void hideCadrelleAd() override {}
    void showCadrelleAd() override {}
};

TEST_F(CdAdapterTest, EveryTrackingSegmentArrivesAsItWasWhateverItHolds)
{
    struct Case {
        std::string appId, cid, path;
    };
    const std::vector<Case> cases = {
        // Kept whole, each in its own segment (the demo shows the path decoded).
        {"A/B?c#d", "c1/2", ""},
        {"Ряд 1", "c%1", "impression/Ряд 1/2936/18459/642/c%1"},
        {"APPID", "", "impression/APPID/2936/18459/642/"},
    };
    auto delegate = std::make_shared<AdapterEvents>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        auto board = UIKit::Pasteboard::pasteboardWithName("cadrellePB", true);
        board->setItems({Dictionary{{"cadrelleCid", c.cid}}});
        auto manager = Object::create<CdAdapterManager>();
        manager->setDelegate(delegate);
        manager->setParams(Object::create<UIKit::View>(CoreGraphics::Rect{}), c.appId, "642", board,
                           CdHosts::current().eventBase, 8);
        const size_t before = network().count("tracking");
        manager->reportImpression("2936", "18459");
        ASSERT_TRUE(until([&] { return network().count("tracking") == before + 1; }));
        Demo::Cadrelle::Exchange sent = network().exchangesFor("tracking").back();
        EXPECT_EQ(sent.kind, "impression");
        if (!c.path.empty()) {
            EXPECT_EQ(sent.path, std::string(Tracking) + c.path);
        }
        EXPECT_EQ(sent.query, "");
        std::vector<std::pair<std::string, std::string>> expected = {
            {"aid", c.appId}, {"report", "2936"}, {"engine", "18459"}, {"po", "642"}, {"cid", c.cid}};
        EXPECT_EQ(sent.pairs, expected);
    }
    EXPECT_EQ(delegate->events, std::vector<int>(cases.size(), CdAdapterEventImpression));
}

} // namespace CdAdapterTests
