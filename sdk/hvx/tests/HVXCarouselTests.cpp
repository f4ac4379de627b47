// An honest full-screen carousel as agencies ship it (six phone-sized slides, shown one at a time)
// in the SDK's banner and interstitial on a phone, against a loopback server on the real clock:
// each slide shows in turn and the ad's page is never stopped (testing/ShownCarousel.h).
#include "sdk/hvx/HVXBannerView.h"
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
#include "testing/ShownCarousel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace HVXCarouselTesting {

std::shared_ptr<HVXRequest> requestFor(const std::string& url)
{
    auto request = HVXRequest::request();
    auto pexora = std::make_shared<HVXPexoraExtras>();
    pexora->setAdditionalParameters(Foundation::Dictionary{{"_requestUrl", Foundation::Value(url)}});
    request->registerAdNetworkExtras(pexora);
    return request;
}

bool runUntil(const std::function<bool()>& done)
{
    return Foundation::RunLoop::main().runUntil(done, 30s);
}

struct HVXCarouselTest : ::testing::TestWithParam<bool> {
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::registerClasses();
        HVX::registerClasses();
        const auto& slides = this->slides();
        server.onPrefix("GET", "/slide/", Testing::PhoneCarousel::serve(slides));
        server.onPrefix("GET", "/page/",
                        [this, count = slides.size()](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                            w.setBody("<html><body>" +
                                          Testing::PhoneCarousel::page(server.url("/slide/"), count) +
                                          "</body></html>",
                                      "text/html");
                        });
        ASSERT_TRUE(server.start());
        window = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->setHidden(true); }
    // Six slides of both phone sizes, JPEGs and PNGs; or six PNGs.
    const std::vector<Testing::PhoneCarousel::Slide>& slides() const
    {
        return GetParam() ? Testing::PhoneCarousel::pngs() : Testing::PhoneCarousel::mixed();
    }

    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
};

TEST_P(HVXCarouselTest, ABannerShowsEverySlideUnstopped)
{
    Testing::MemoryPeak peak;
    auto view = HVXBannerView::initWithAdSize(kHVXAdSizeBanner);
    window->addSubview(view);
    view->setAdUnitID("carousel");
    view->setRootViewController(root);
    view->loadRequest(requestFor(server.url("/page/banner")));
    auto web = view->slot()->webView();
    ASSERT_TRUE(web);
    // The banner shows its web view once its page has loaded.
    ASSERT_TRUE(runUntil([&] { return !web->isHidden(); })) << "the banner was never shown";
    Testing::expectCarouselRuns("a banner", *web, slides(), peak);
}

TEST_P(HVXCarouselTest, AnInterstitialShowsEverySlideUnstopped)
{
    Testing::MemoryPeak peak;
    auto ad = Foundation::Object::create<HVXInterstitial>();
    ad->setAdUnitID("carousel");
    ad->loadRequest(requestFor(server.url("/page/interstitial")));
    ASSERT_TRUE(runUntil([&] { return ad->isReady(); })) << "the interstitial never became ready";
    // The web view goes to the interstitial's screen as it is presented.
    auto web = ad->slot()->webView();
    ASSERT_TRUE(web);
    ad->presentFromRootViewController(root);
    auto screen = std::dynamic_pointer_cast<HVXViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(
        runUntil([&] { return screen->appearance() == UIKit::ViewController::Appearance::Appeared; }));
    Testing::expectCarouselRuns("an interstitial", *web, slides(), peak);
    screen->relinquishScreen();
    runUntil([&] { return !root->presentedViewController(); });
}

INSTANTIATE_TEST_SUITE_P(Slides, HVXCarouselTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SixPngs") : std::string("PhotosAndPngs");
                         });

} // namespace HVXCarouselTesting
