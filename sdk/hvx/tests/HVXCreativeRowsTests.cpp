// The twelve creatives agencies write (testing/CreativeRows.h) as the SDK's interstitial on a
// phone, on the real clock: the ad's page comes from a loopback server, the creative's scripts
// and libraries and the server it talks to from another origin. The interstitial is shown
// first, since its page gets no animation frames while hidden, as a hidden page in a browser;
// each creative then reaches its end and its server sees what browsers send it.
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/views/detail/HVXViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/ShownCreative.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace HVXCreativeRowsTesting {

using Testing::CreativeRows::Row;

struct HVXCreativeTest : ::testing::TestWithParam<Row> {
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::registerClasses();
        HVX::registerClasses();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(other.start());
        window = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->setHidden(true); }

    Testing::HttpServer server;
    Testing::HttpServer other;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
};

TEST_P(HVXCreativeTest, RunsToItsEndAsAnInterstitial)
{
    const Row& row = GetParam();
    Testing::CreativeRows::serve(other, row);
    server.on("GET", "/ad", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(Testing::CreativeRows::markup(row, other.origin()), "text/html; charset=utf-8");
    });
    auto request = HVXRequest::request();
    auto pexora = std::make_shared<HVXPexoraExtras>();
    pexora->setAdditionalParameters(
        Foundation::Dictionary{{"_requestUrl", Foundation::Value(server.url("/ad"))}});
    request->registerAdNetworkExtras(pexora);

    auto ad = Foundation::Object::create<HVXInterstitial>();
    ad->setAdUnitID("creative");
    ad->loadRequest(request);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return ad->isReady(); }, 30s))
        << "the interstitial never became ready";
    auto web = ad->slot()->webView();
    ASSERT_TRUE(web);
    ad->presentFromRootViewController(root);
    auto screen = std::dynamic_pointer_cast<HVXViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return screen->appearance() == UIKit::ViewController::Appearance::Appeared; }, 30s));
    EXPECT_TRUE(Testing::CreativeRows::reachesItsEnd(*web, row));
    EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
    screen->relinquishScreen();
    Foundation::RunLoop::main().runUntil([&] { return !root->presentedViewController(); }, 30s);
}

INSTANTIATE_TEST_SUITE_P(Creatives, HVXCreativeTest, ::testing::ValuesIn(Testing::CreativeRows::rows()),
                         Testing::CreativeRows::rowName);

} // namespace HVXCreativeRowsTesting
