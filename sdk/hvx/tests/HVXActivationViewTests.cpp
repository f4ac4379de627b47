// The activation overlay of a swipeable banner: its page's one message, the frame it asks for
// (set on the next turn of the main queue), links, and the opener's reports into the page.
#include "sdk/hvx/HVXActivationView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/URLRequest.h"
#include "sdk/hvx/HVXActivationViewDelegate.h"
#include "sdk/hvx/HVXSlot.h"
#include "sdk/hvx/HVXSwipeableBannerViewDelegate.h"
#include "sdk/hvx/XWJSwipeableBannerView.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace std::chrono_literals;

namespace {

class SwipeRecorder : public HVXSwipeableBannerViewDelegate {
public:
    void adViewDidActivateAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        events.push_back(view ? "activated" : "activated without a view");
    }
    void adViewDidDeactivateAd(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("deactivated");
    }
    std::vector<std::string> events;
};

class ActivationOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        banner = HVXBannerView::initWithFrame<XWJSwipeableBannerView>(CoreGraphics::Rect{0, 0, 320, 50});
        banner->setSwipeDelegate(recorder);
        overlay = std::dynamic_pointer_cast<HVXActivationView>(banner->slot()->activationView());
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->superview(), banner);
    }

    bool offer(const std::string& url,
               UIKit::WebViewNavigationType type = UIKit::WebViewNavigationType::Other)
    {
        return overlay->delegate()->webViewShouldStartLoadWithRequest(
            *overlay, URLRequest::requestWithURL(URL::fromString(url)), type);
    }

    void turn()
    {
        RunLoop::main().runUntil([] { return false; }, 50ms);
    }

    std::shared_ptr<XWJSwipeableBannerView> banner;
    std::shared_ptr<HVXActivationView> overlay;
    std::shared_ptr<SwipeRecorder> recorder = std::make_shared<SwipeRecorder>();
};

TEST_F(ActivationOverlayTest, IsAClearFlexibleViewOverTheWholeBanner)
{
    EXPECT_EQ(overlay->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_FALSE(overlay->isOpaque());
    EXPECT_FALSE(overlay->scalesPageToFit());
    EXPECT_FALSE(overlay->scrollView()->isScrollEnabled());
    EXPECT_EQ(overlay->autoresizingMask(), 18u);
    EXPECT_EQ(banner->subviews().back(), overlay); // in front of the ad
}

TEST_F(ActivationOverlayTest, ActsOnItsOneMessageOnTheNextTurn)
{
    struct Case {
        const char* url;
        std::vector<std::string> events;
        CoreGraphics::Rect frame;
    } cases[] = {
        {"gmsg://x/setNativeActivationOverlay?a=1", {"activated"}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?a=0", {"deactivated"}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?a=2", {}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?x=10", {}, {10, 7, 100, 20}},
        {"gmsg://x/setNativeActivationOverlay?w=200&h=40&x=abc", {}, {0, 7, 200, 40}},
        {"GMSG://x/setNativeActivationOverlay?a=1&y=3", {"activated"}, {5, 3, 100, 20}},
        {"gmsg://x/open?a=1&x=10", {}, {5, 7, 100, 20}}, // another message: refused, nothing
    };
    for (const Case& c : cases) {
        recorder->events.clear();
        overlay->setFrame({5, 7, 100, 20});
        EXPECT_FALSE(offer(c.url)) << c.url;
        EXPECT_EQ(recorder->events, c.events) << c.url;
        EXPECT_EQ(overlay->frame(), (CoreGraphics::Rect{5, 7, 100, 20}))
            << c.url << ": moved during the callback";
        turn();
        EXPECT_EQ(overlay->frame(), c.frame) << c.url;
    }
}

TEST_F(ActivationOverlayTest, LinksLoadInsideAndOtherWebViewsGetNoActivation)
{
    EXPECT_TRUE(offer("https://ads.example/more", UIKit::WebViewNavigationType::LinkClicked));
    auto plain = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 10, 10});
    EXPECT_FALSE(overlay->delegate()->webViewShouldStartLoadWithRequest(
        *plain, URLRequest::requestWithURL(URL::fromString("gmsg://x/setNativeActivationOverlay?a=1")),
        UIKit::WebViewNavigationType::Other));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ActivationOverlayTest, APageActivatesTheAdAndHearsWhenTheUserLeaves)
{
    overlay->loadHTMLString(
        "<html><body><script>"
        "var heard = [];"
        "function DUDO_ReceiveMessage(name, info) { heard.push(name); }"
        "function activate() { window.location = 'gmsg://x/setNativeActivationOverlay?a=1'; }"
        "</script></body></html>",
        URL::fromString("https://ads.example/overlay"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !overlay->isLoading(); }, 5s));
    overlay->stringByEvaluatingJavaScriptFromString("activate()");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder->events.empty(); }, 5s));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"activated"});

    overlay->didLeaveApplication();
    overlay->didOpenInApplication();
    EXPECT_EQ(overlay->stringByEvaluatingJavaScriptFromString("heard.join(',')"), "onleaveapp,onopeninapp");
}

} // namespace
