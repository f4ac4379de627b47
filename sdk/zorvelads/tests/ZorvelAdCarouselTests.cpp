// An honest full-screen carousel as agencies ship it (six phone-sized slides, shown one at a time)
// as a vendor ad's creative, shown as a takeover of 320 x 480 with its slides from a loopback
// server on the real clock: each slide shows in turn and the page is never stopped
// (testing/ShownCarousel.h).
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"
#include "testing/ShownCarousel.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

namespace AdCarouselTesting {

struct AdCarouselTest : ::testing::TestWithParam<bool> {
    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);

    void SetUp() override
    {
        server.on("GET", "/mraid.js", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("", "text/javascript");
        });
        server.onPrefix("GET", "/slide/", Testing::PhoneCarousel::serve(slides()));
        ASSERT_TRUE(server.start());
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAdManager::slot().install(std::make_shared<ZorvelAdManager>());
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
        window->setHidden(true);
    }
    const std::vector<Testing::PhoneCarousel::Slide>& slides() const
    {
        return GetParam() ? Testing::PhoneCarousel::pngs() : Testing::PhoneCarousel::mixed();
    }
};

TEST_P(AdCarouselTest, ATakeoverShowsEverySlideUnstopped)
{
    Testing::MemoryPeak peak;
    auto ad = ShownAds::show(
        container, ShownAds::htmlFrame("g", {}, server.url("/mraid.js"),
                                       Testing::PhoneCarousel::page(server.url("/slide/"), slides().size()),
                                       "takeover"));
    ASSERT_TRUE(ad->webView());
    Testing::expectCarouselRuns("a takeover", *ad->webView(), slides(), peak);
}

INSTANTIATE_TEST_SUITE_P(Slides, AdCarouselTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SixPngs") : std::string("PhotosAndPngs");
                         });

} // namespace AdCarouselTesting
