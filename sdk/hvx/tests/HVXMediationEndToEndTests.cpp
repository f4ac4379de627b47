// Mediation against the demo ad server, on both device families: the slot fetches a
// configuration, runs its waterfall through the shipped adapters and reports to the demo's
// mediation reporting host.
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHTML.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHarlundPexoraAds.h"
#include "sdk/hvx/mediation/detail/HVXMToHVXGlue.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"
#include "sdk/hvx/tests/HVXBannerEvents.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/MediationAnswers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace std::chrono_literals;
using Demo::Ads::AdServer;
using Demo::Ads::MediationAnswers;

namespace {

class HVXMediationEndToEndTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        phone = GetParam();
        System::DeviceProfile::setCurrent(phone ? System::DeviceProfile::phone()
                                                : System::DeviceProfile::tablet());
        UIKit::registerClasses();
        HVX::registerClasses();
        ASSERT_TRUE(HVXTesting::startDemoPeer(server));
        window = std::make_shared<UIKit::Window>(phone ? CoreGraphics::Rect{0, 0, 320, 480}
                                                       : CoreGraphics::Rect{0, 0, 768, 1024});
        window->makeKeyAndVisible();
        banner = HVXBannerView::initWithAdSize(phone ? kHVXAdSizeBanner : kHVXAdSizeLeaderboard,
                                               CoreGraphics::Point{0, 20});
        ASSERT_TRUE(banner);
        window->addSubview(banner);
        unit = phone ? "med_phone" : "med_tablet";
        banner->setAdUnitID(unit);
        banner->setDelegate(events);
        banner->setRootViewController(root);
    }
    void TearDown() override { HVXTesting::stopDemoPeer(); }

    AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }

    // Turns the main loop, moving the manual clock a little whenever nothing is left to do,
    // until `done` (or 40 s of the manual clock).
    bool drive(const std::function<bool()>& done)
    {
        for (int step = 0; step < 400 && !done(); ++step) {
            RunLoop::main().runUntil(done, 50ms);
            if (!done())
                clock.advanceAndRun(0.1);
        }
        return done();
    }

    bool phone = false;
    std::string unit;
    Testing::ManualClock clock;
    Demo::DemoServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<HVXBannerView> banner;
    std::shared_ptr<HVXTesting::BannerEvents> events = std::make_shared<HVXTesting::BannerEvents>();
};

TEST_P(HVXMediationEndToEndTest, TheWaterfallEndsWithThePaintedHTMLBannerAndReportsEachNetwork)
{
    ads().setAdAnswer(unit, MediationAnswers::answer("waterfall", unit));
    Testing::LogCapture log;
    banner->loadRequest(HVXRequest::request());
    auto slot = banner->slot();
    ASSERT_TRUE(drive([&] { return !events->events.empty(); }));
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});
    EXPECT_EQ(slot->state(), HVXSlot::StateReady);
    EXPECT_EQ(slot->adNetworkClassName(), "HVXMAdapterHTML");

    // Unknown adapter skipped (4), custom event refused (2), blank page timed out (3),
    // passback (1), the HTML banner (0).
    ASSERT_TRUE(drive([&] { return ads().count(MediationAnswers::ImpressionPath) >= 1; }));
    auto impressions = ads().exchangesFor(MediationAnswers::ImpressionPath);
    ASSERT_EQ(impressions.size(), 1u);
    const std::string& query = impressions[0].query;
    EXPECT_NE(query.find("ad_loc=" + unit + "&"), std::string::npos) << query;
    EXPECT_NE(query.find("qdata=demo-q-" + unit + "&"), std::string::npos) << query;
    EXPECT_NE(query.find("ad_network_id=html&"), std::string::npos) << query;
    EXPECT_NE(query.find("&aec=4,2,3,1,0"), std::string::npos) << query;
    EXPECT_NE(query.find("&seq_num="), std::string::npos) << query;
    EXPECT_TRUE(
        log.contains("<Harlund> Cannot find an ad network adapter with the name(s): (\n    "
                     "HVXMAdapterNotLinked\n). Remember to link all required ad network adapters and SDKs, "
                     "and set -ObjC in the 'Other Linker Flags' setting of your build target."));
    EXPECT_TRUE(log.contains(
        "<Harlund> Custom Event class HVXBannerView does not conform to the HVXCustomEventBanner protocol."));

    // What a person sees: the creative's green through the paint pass, inside the banner.
    auto mediated = slot->mediatedAdView();
    ASSERT_TRUE(mediated);
    EXPECT_EQ(mediated->superview(), banner);
    auto screen = UIKit::Painter::renderScreen(window);
    ASSERT_TRUE(screen);
    auto picture = screen->bitmapImage();
    CoreGraphics::Point inside = banner->convertPointToView({5, 30}, nullptr);
    auto pixel = picture.pixel(int(inside.x * screen->scale()), int(inside.y * screen->scale()));
    EXPECT_EQ(pixel, (CoreGraphics::Image::Pixel{0x2e, 0x7d, 0x32, 0xff}));

    // A second request within the configuration's expiry is served from memory, with a rising
    // sequence number.
    size_t adFetches = ads().count(AdServer::AdPath);
    banner->loadRequest(HVXRequest::request());
    ASSERT_TRUE(drive([&] { return events->events.size() == 2; }));
    ASSERT_TRUE(drive([&] { return ads().count(MediationAnswers::ImpressionPath) >= 2; }));
    EXPECT_EQ(ads().count(AdServer::AdPath), adFetches);
    auto both = ads().exchangesFor(MediationAnswers::ImpressionPath);
    auto sequence = [](const std::string& q) {
        size_t at = q.find("seq_num=") + 8;
        return std::stoll(q.substr(at, q.find('&', at) - at));
    };
    EXPECT_GT(sequence(both[1].query), sequence(both[0].query));
}

TEST_P(HVXMediationEndToEndTest, TheOwnNetworkSendsItsExtrasOrShowsItsPreparedAdWithoutAFetch)
{
    ads().setAdAnswer(unit, MediationAnswers::answer("own-extras", unit));
    banner->loadRequest(HVXRequest::request());
    ASSERT_TRUE(drive([&] { return !events->events.empty(); }));
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});
    EXPECT_EQ(banner->slot()->adNetworkClassName(), "HVXMAdapterHarlundPexoraAds");
    auto fetches = ads().exchangesFor(AdServer::AdPath);
    ASSERT_EQ(fetches.size(), 2u);
    ASSERT_TRUE(fetches[1].adRequest);
    EXPECT_EQ(fetches[1].adRequest->slotName, unit + "_own");
    const Value& extras = fetches[1].adRequest->parameters["extras"];
    EXPECT_EQ(extras["gw"], Value("demo")) << fetches[1].adRequest->parameters.description();
    EXPECT_EQ(extras["shelf"], Value("new"));
    EXPECT_TRUE(extras["rank"].isNull());

    ads().clear();
    auto second = HVXBannerView::initWithAdSize(phone ? kHVXAdSizeBanner : kHVXAdSizeLeaderboard);
    window->addSubview(second);
    std::string other = unit + "_prepared";
    second->setAdUnitID(other);
    auto secondEvents = std::make_shared<HVXTesting::BannerEvents>();
    second->setDelegate(secondEvents);
    second->setRootViewController(root);
    ads().setAdAnswer(other, MediationAnswers::answer("own-ad", other));
    second->loadRequest(HVXRequest::request());
    // The own network's banner shows the prepared creative without asking the server.
    ASSERT_TRUE(drive([&] { return !secondEvents->events.empty(); }));
    EXPECT_EQ(secondEvents->events, std::vector<std::string>{"received"});
    auto glue = std::dynamic_pointer_cast<HVXMToHVXGlue>(second->slot()->adMediationGlue());
    ASSERT_TRUE(glue);
    auto connector = glue->mediationManager()->receivedConnector();
    ASSERT_TRUE(connector);
    auto adapter = std::dynamic_pointer_cast<HVXMAdapterHarlundPexoraAds>(connector->adapter());
    ASSERT_TRUE(adapter && adapter->banner());
    auto own = adapter->banner();
    EXPECT_EQ(own->adUnitID(), other + "_own");
    EXPECT_EQ(own->webView()->adDebugDialog(),
              std::optional<std::string>("Prepared mediated ad for " + other));
    EXPECT_EQ(second->slot()->mediatedAdView(), own);
    EXPECT_EQ(ads().count(AdServer::AdPath), 1u) << "only the configuration is fetched";
}

TEST_P(HVXMediationEndToEndTest, AMediationAnswerThatIsNoJSONObjectFailsTheRequestWithSeven)
{
    Demo::Ads::AdAnswer broken;
    broken.headers = {{"Content-Type", "application/json"}, {"X-Dudo-Mediation", "true"}};
    broken.body = R"({"ad_networks": [)";
    ads().setAdAnswer(unit, broken);
    banner->loadRequest(HVXRequest::request());
    ASSERT_TRUE(drive([&] { return !events->events.empty(); }));
    EXPECT_EQ(events->events, std::vector<std::string>{"failed 7"});
    EXPECT_EQ(banner->slot()->state(), HVXSlot::StateFailed);
}

INSTANTIATE_TEST_SUITE_P(Families, HVXMediationEndToEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Phone" : "Tablet"; });

} // namespace
