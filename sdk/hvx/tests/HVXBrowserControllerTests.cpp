#include "sdk/hvx/views/detail/HVXBrowserController.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/tests/HVXScreenFixture.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"
#include "sdk/hvx/views/detail/HVXIntrinsicImages.h"

#include <gtest/gtest.h>

using Foundation::URL;
using HVXTesting::ScreenTest;
using Events = std::vector<std::string>;

namespace {

class HVXBrowserControllerTest : public ScreenTest {
protected:
    std::vector<std::string> labels(const std::shared_ptr<HVXBrowserController>& browser)
    {
        std::vector<std::string> names;
        for (const auto& item : browser->toolbar()->items())
            names.push_back(item->isFlexibleSpace() ? "-" : item->accessibilityLabel());
        return names;
    }
};

TEST_F(HVXBrowserControllerTest, AURLGivenBeforeTheViewLoadsAtFirstAppearanceWithTheReferringHost)
{
    Demo::DemoServer demo;
    Demo::DemoServer::Options options;
    options.shows = 1;
    auto addresses = demo.start(options);
    ASSERT_TRUE(addresses);
    auto& ads = demo.peer<Demo::Ads::AdServer>();
    auto browser = screen<HVXBrowserController>();
    browser->load(URL::fromString(addresses->baseURL + Demo::Ads::AdServer::LandingPath),
                  URL::fromString("https://ads.example/creative?slot=1"));
    EXPECT_EQ(browser->webView(), nullptr);

    browser->presentFromViewController(root);
    ASSERT_TRUE(browser->webView());
    EXPECT_EQ(browser->webView()->viewController(), browser);
    EXPECT_FALSE(browser->webView()->showDebug());
    EXPECT_EQ(labels(browser), (std::vector<std::string>{"Back", "-", "Forward", "-", "Spinner", "-",
                                                         "View in Safari", "-", "Done"}))
        << "the page is loading";
    EXPECT_FALSE(browser->toolbar()->items()[6]->isEnabled());

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !browser->webView()->isLoading(); },
                                                     std::chrono::seconds(5)));
    auto visits = ads.exchangesFor(Demo::Ads::AdServer::LandingPath);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].header("Referer"), "ads.example") << "the host alone";
    EXPECT_EQ(browser->webView()->stringByEvaluatingJavaScriptFromString("document.title"),
              "Kelmora — every season, everywhere");
    EXPECT_EQ(labels(browser)[4], "Reload");
    EXPECT_TRUE(browser->toolbar()->items()[6]->isEnabled());
    EXPECT_FALSE(browser->toolbar()->items()[0]->isEnabled()) << "nothing to go back to";
    EXPECT_EQ(browser->toolbar()->items()[0]->image(),
              HVXIntrinsicImages::sharedInstance()->browserBackButton());

    settle();
    journal->events.clear();
    browser->toolbar()->items()[8]->sendAction(); // Done
    settle();
    EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss", "didDismiss"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(HVXBrowserControllerTest, TheToolbarIsLowerOnAPhoneInLandscape)
{
    struct Case {
        bool phone;
        int orientation;
        double height;
        unsigned webMask;
    } cases[] = {
        {false, UIKit::InterfaceOrientationPortrait, 44, 18},
        {false, UIKit::InterfaceOrientationLandscapeRight, 44, 18},
        {true, UIKit::InterfaceOrientationPortrait, 44, 18},
        {true, UIKit::InterfaceOrientationLandscapeRight, 30, 50},
    };
    for (const Case& c : cases) {
        System::DeviceProfile::setCurrent(c.phone ? System::DeviceProfile::phone()
                                                  : System::DeviceProfile::tablet());
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        auto browser = screen<HVXBrowserController>();
        browser->viewWillAppear(false);
        const auto view = browser->view()->bounds();
        EXPECT_EQ(browser->toolbar()->frame().size.height, c.height) << c.phone << " " << c.orientation;
        EXPECT_EQ(browser->toolbar()->frame().origin.y, view.size.height - c.height + 1);
        EXPECT_EQ(browser->webView()->frame().size.height, view.size.height - c.height + 1);
        EXPECT_EQ(browser->webView()->autoresizingMask(), c.webMask);
    }
}

TEST(HVXIntrinsicImagesTest, TheImagesDecodeAtTheScreensDensity)
{
    for (const auto& profile : {System::DeviceProfile::tablet(), System::DeviceProfile::phone()}) {
        System::DeviceProfile::setCurrent(profile);
        const double density = profile.scale;
        HVXIntrinsicImages images;
        struct Image {
            std::shared_ptr<UIKit::Image> image;
            double side;
        } built[] = {{images.browserBackButton(), 27},
                     {images.browserForwardButton(), 27},
                     {images.closeButton(), 25}};
        for (const Image& b : built) {
            ASSERT_TRUE(b.image);
            EXPECT_EQ(b.image->scale(), density);
            EXPECT_EQ(b.image->size(), (CoreGraphics::Size{b.side, b.side}))
                << "points, whatever the density";
        }
        EXPECT_EQ(images.closeButton(), images.closeButton()) << "built once";
    }
    HVXIntrinsicImages images;
    EXPECT_EQ(images.createImageFromEncoding("not base64 at all!"), nullptr);
}

} // namespace
