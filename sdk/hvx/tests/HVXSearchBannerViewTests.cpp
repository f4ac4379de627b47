// Search banners, swipeable banners and the publisher toolbar against the demo's ad server.
#include "sdk/hvx/HVXSearchBannerView.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/SearchPages.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/HVXSearchRequest.h"
#include "sdk/hvx/HVXSwipeableBannerViewDelegate.h"
#include "sdk/hvx/XWJSwipeableBannerView.h"
#include "sdk/hvx/requests/HVXSearchSlot.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/hvx/views/HVXActivationView.h"
#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"
#include "sdk/hvx/views/detail/HVXPublisherToolbarController.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Ads::AdServer;
using namespace std::chrono_literals;

namespace {

class SwipeRecorder : public HVXSwipeableBannerViewDelegate {
public:
    void adViewDidActivateAd(const std::shared_ptr<HVXBannerView>&) override { ++activated; }
    int activated = 0;
};

class DemoBannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::registerClasses();
        auto started = HVXTesting::startDemoPeer(server, {});
        ASSERT_TRUE(started);
        addresses = *started;
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        HVXJavaScriptController::clear();
        HVXHosts::reset();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    template <class Banner> std::shared_ptr<Banner> place(const std::string& unit)
    {
        auto banner = HVXBannerView::initWithFrame<Banner>(CoreGraphics::Rect{0, 100, 320, 50});
        root->view()->addSubview(banner);
        banner->setAdUnitID(unit);
        banner->setRootViewController(root);
        return banner;
    }

    static bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 10s); }
    AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    UIKit::TouchDriver driver;
};

TEST_F(DemoBannerTest, ASearchBannerBuildsItsAdURLWithTheSearchScriptAndSendsTheSearchKeysAsExtras)
{
    auto banner = place<HVXSearchBannerView>("search_unit");
    auto slot = std::dynamic_pointer_cast<HVXSearchSlot>(banner->slot());
    ASSERT_TRUE(slot);
    HVXSearchRequest search;
    search.setQuery("драма");
    search.setHeaderColor(UIKit::Color::redColor());
    banner->loadRequest(search.request());
    ASSERT_TRUE(runUntil([&] { return ads().count(AdServer::AdPath) > 0; }));

    EXPECT_EQ(ads().count("/safa/sdk-core-v40.js"), 1u);
    EXPECT_EQ(ads().count(AdServer::ScriptPath), 0u);
    auto seen = ads().exchangesFor(AdServer::AdPath);
    ASSERT_TRUE(seen[0].adRequest);
    EXPECT_EQ(seen[0].adRequest->others.at("script"), "search");
    const Value& extras = seen[0].adRequest->parameters["extras"];
    EXPECT_EQ(extras["q"].stringValue(), "драма");
    EXPECT_EQ(extras["hcolor"].stringValue(), "#ff0000");
    EXPECT_EQ(extras["btype"].stringValue(), "none");
}

TEST_F(DemoBannerTest, ASwipeableBannersOverlayPageActivatesTheAdWhenTapped)
{
    auto banner = place<XWJSwipeableBannerView>("swipe_unit");
    auto recorder = std::make_shared<SwipeRecorder>();
    banner->setSwipeDelegate(recorder);
    banner->loadRequest(HVXRequest::request());
    auto overlay = std::dynamic_pointer_cast<HVXActivationView>(banner->slot()->activationView());
    ASSERT_TRUE(overlay);
    // The overlay page is in once its script is.
    ASSERT_TRUE(runUntil([&] {
        return overlay->stringByEvaluatingJavaScriptFromString("typeof DUDO_ReceiveMessage") == "function";
    }));
    EXPECT_EQ(ads().count(Demo::Ads::SearchPages::OverlayPath), 1u);
    EXPECT_EQ(ads().exchangesFor(AdServer::AdPath).at(0).adRequest->parameters["swipeable"].stringValue(),
              "1");

    auto tapped = driver.tapLink("›");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(recorder->activated, 1);
}

TEST_F(DemoBannerTest, SigningInThroughTheToolbarMakesTheNextRequestSayDpt)
{
    auto toolbar = Object::create<HVXPublisherToolbarController>("<p>ad</p>", "toolbar_unit");
    toolbar->presentFromViewController(root);
    ASSERT_TRUE(runUntil([&] {
        return toolbar->oauthWebView() && !toolbar->oauthWebView()->isLoading() &&
               toolbar->view()->isUserInteractionEnabled();
    }));
    auto tapped = driver.tapLink("Sign in as demo-publisher");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(runUntil([] { return HVXPublisherToolbarCredentials::hasToolbarCredentials(); }));
    ASSERT_TRUE(runUntil([&] { return !toolbar->jsWebView()->isHidden(); }));
    EXPECT_EQ(HVXPublisherToolbarCredentials().credentials()->find("publisher")->stringValue(),
              "demo-publisher");
    ASSERT_TRUE(driver.tapLabel("Done").ok);

    auto banner = place<HVXBannerView>("after_sign_in");
    banner->loadRequest(HVXRequest::request());
    ASSERT_TRUE(runUntil([&] { return ads().count(AdServer::AdPath) > 0; }));
    EXPECT_EQ(ads().exchangesFor(AdServer::AdPath).at(0).adRequest->parameters["dpt"].stringValue(), "1");
}

} // namespace
