// Someone else's frame in a shown ad, on the demo ad server and the SDK's own opener: a touch of
// the frame that opens a page is the ad's click (the in-app browser over the ad, the click
// trackers pinged), never the page in the ad's place, for a banner and for an interstitial.
#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/hvx/views/detail/HVXViewController.h"
#include "testing/FrameClickRows.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Demo::Ads::AdServer;

namespace {

class HVXFrameClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIKit::registerClasses();
        HVX::registerClasses(); // the SDK's own opener
        auto started = HVXTesting::startDemoPeer(server);
        ASSERT_TRUE(started);
        origin = started->tlsBaseURL;
    }
    void TearDown() override { HVXTesting::stopDemoPeer(); }

    AdServer& ads() { return server.peer<AdServer>(); }
    // The unit's answer: a plain page holding `frame`, with the demo's trackers.
    void plainAd(const std::string& unit, const std::string& frame)
    {
        auto answer = AdServer::generatedAd(unit, origin);
        answer.body = "<body style=\"margin:0\"><p>Реклама</p>" + frame + "</body>";
        ads().setAdAnswer(unit, answer);
    }
    // A new key window whose root controller presents the ad's screens.
    std::shared_ptr<UIKit::ViewController> newRoot()
    {
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        auto root = std::make_shared<UIKit::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return root;
    }
    // The in-app browsers presented over the root, and the clicks pinged.
    static size_t browsers(const std::shared_ptr<UIKit::ViewController>& root)
    {
        size_t found = 0;
        for (auto shown = root->presentedViewController(); shown; shown = shown->presentedViewController())
            found += shown->className() == "HVXBrowserController";
        return found;
    }
    size_t clicks() { return ads().count(std::string(AdServer::TrackPrefix) + "clk"); }
    // Closes the SDK's screens over the root, the topmost first, and puts the window away.
    void closeScreens(const std::shared_ptr<UIKit::ViewController>& root)
    {
        std::vector<std::shared_ptr<HVXViewController>> screens;
        for (auto shown = root->presentedViewController(); shown; shown = shown->presentedViewController())
            if (auto screen = std::dynamic_pointer_cast<HVXViewController>(shown))
                screens.insert(screens.begin(), screen);
        for (const auto& screen : screens)
            screen->relinquishScreen();
        Foundation::RunLoop::main().runUntil([&] { return !root->presentedViewController(); }, 5s);
        window->setHidden(true);
    }

    Demo::DemoServer server;
    std::string origin;
    std::shared_ptr<UIKit::Window> window;
};

TEST_F(HVXFrameClickTest, AFramesOpeningIsTheAdsClickInTheBrowserNeverInTheAdsPlace)
{
    auto& loop = Foundation::RunLoop::main();
    const Testing::FrameClickRow rows[] = {
        {"a banner",
         [&](const std::string& frame) {
             plainAd("frame_banner", frame);
             auto root = newRoot();
             auto banner = HVXBannerView::initWithAdSize(kHVXAdSizeLeaderboard);
             window->addSubview(banner);
             banner->setAdUnitID("frame_banner");
             banner->setRootViewController(root);
             banner->loadRequest(HVXRequest::request());
             EXPECT_TRUE(loop.runUntil([&] { return banner->slot()->state() == HVXSlot::StateReady; }, 10s));
             return Testing::FrameClickAd{banner->slot()->webView(), [root] { return browsers(root); },
                                          [this] { return clicks(); },
                                          [this, root, banner] {
                                              closeScreens(root);
                                              banner->removeFromSuperview();
                                          }};
         }},
        {"an interstitial",
         [&](const std::string& frame) {
             plainAd("frame_interstitial", frame);
             auto root = newRoot();
             auto interstitial = Foundation::Object::create<HVXInterstitial>();
             interstitial->setAdUnitID("frame_interstitial");
             auto web = interstitial->slot()->webView();
             interstitial->loadRequest(HVXRequest::request());
             EXPECT_TRUE(loop.runUntil([&] { return interstitial->isReady(); }, 10s));
             interstitial->presentFromRootViewController(root);
             EXPECT_TRUE(loop.runUntil([&] { return web->window() == window; }, 5s));
             return Testing::FrameClickAd{web, [root] { return browsers(root); }, [this] { return clicks(); },
                                          [this, root, interstitial] { closeScreens(root); }};
         }},
    };
    Testing::runFrameClickRows(rows);
}

} // namespace
