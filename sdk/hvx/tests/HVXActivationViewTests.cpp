// The activation overlay of a swipeable banner: its page's one message, the frame it asks for
// (set on the next turn of the main queue), links, and the opener's reports into the page.
#include "sdk/hvx/views/HVXActivationView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXSwipeableBannerViewDelegate.h"
#include "sdk/hvx/XWJSwipeableBannerView.h"
#include "sdk/hvx/bridge/HVXActivationViewDelegate.h"
#include "sdk/hvx/requests/HVXSlot.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Stands between the overlay and its delegate: notes each URL offered and the overlay's frame as
// the delegate's answer returns.
struct OfferWatch : UIKit::WebViewDelegate {
    std::shared_ptr<UIKit::WebViewDelegate> inner;
    std::vector<std::string> offered;
    std::vector<CoreGraphics::Rect> framesOnReturn;
    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType type) override
    {
        bool allowed = inner->webViewShouldStartLoadWithRequest(webView, request, type);
        offered.push_back(request->url()->absoluteString());
        framesOnReturn.push_back(webView.frame());
        return allowed;
    }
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
        watch->inner = overlay->delegate();
        overlay->setDelegate(watch);
    }

    bool offer(const std::string& url,
               UIKit::WebViewNavigationType type = UIKit::WebViewNavigationType::Other)
    {
        return watch->inner->webViewShouldStartLoadWithRequest(
            *overlay, URLRequest::requestWithURL(URL::fromString(url)), type);
    }

    // The overlay shows `html` as the slot shows the page it fetched.
    void show(const std::string& html)
    {
        overlay->loadHTMLString(html, URL::fromString("https://ads.example/overlay"));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !overlay->isLoading(); }, 5s));
    }
    // The overlay's own page goes to `url`, as its script does.
    void send(const std::string& url)
    {
        size_t before = watch->offered.size();
        overlay->stringByEvaluatingJavaScriptFromString("location.href = '" + url + "';");
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return watch->offered.size() > before; }, 5s)) << url;
    }

    void turn()
    {
        RunLoop::main().runUntil([] { return false; }, 50ms);
    }

    std::shared_ptr<XWJSwipeableBannerView> banner;
    std::shared_ptr<HVXActivationView> overlay;
    std::shared_ptr<SwipeRecorder> recorder = std::make_shared<SwipeRecorder>();
    std::shared_ptr<OfferWatch> watch = std::make_shared<OfferWatch>();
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

TEST_F(ActivationOverlayTest, ActsOnItsOwnPagesOneMessageOnTheNextTurn)
{
    show("<p>overlay</p>");
    struct Case {
        const char* url;
        bool touched;
        std::vector<std::string> events;
        CoreGraphics::Rect frame;
    } cases[] = {
        {"gmsg://x/setNativeActivationOverlay?a=1", true, {"activated"}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?a=1", false, {}, {0, 0, 320, 50}}, // not by itself
        {"gmsg://x/setNativeActivationOverlay?a=0", false, {"deactivated"}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?a=2", true, {}, {0, 0, 320, 50}},
        {"gmsg://x/setNativeActivationOverlay?x=10", false, {}, {10, 7, 100, 20}},
        {"gmsg://x/setNativeActivationOverlay?w=200&h=40&x=abc", false, {}, {0, 7, 200, 40}},
        {"GMSG://x/setNativeActivationOverlay?a=1&y=3", true, {"activated"}, {5, 3, 100, 20}},
        {"gmsg://x/open?a=1&x=10", true, {}, {5, 7, 100, 20}}, // another message: refused, nothing
    };
    for (const Case& c : cases) {
        recorder->events.clear();
        overlay->setFrame({5, 7, 100, 20});
        overlay->clearTransientActivation();
        if (c.touched)
            overlay->notifyUserActivation();
        send(c.url);
        EXPECT_EQ(recorder->events, c.events) << c.url;
        EXPECT_EQ(watch->framesOnReturn.back(), (CoreGraphics::Rect{5, 7, 100, 20}))
            << c.url << ": moved during the callback";
        turn();
        EXPECT_EQ(overlay->frame(), c.frame) << c.url;
    }
}

// A foreign frame in the overlay's page (or anything offered from outside the page) speaks for
// nobody: the overlay stays where it is and the ad is not activated, even after a touch.
TEST_F(ActivationOverlayTest, AMessageFromAnotherPageThanTheOverlaysOwnIsDropped)
{
    Testing::HttpServer foreign;
    foreign.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(
            "<script>location.href = 'gmsg://x/setNativeActivationOverlay?a=1&x=10&w=5';"
            "setTimeout(function () { location.href = 'gmsg://x/setNativeActivationOverlay?a=1'; }, 10);"
            "</script>",
            "text/html");
    });
    ASSERT_TRUE(foreign.start());
    Testing::LogCapture log;
    overlay->setFrame({0, 0, 320, 50});
    overlay->notifyUserActivation();
    show("<iframe src=\"" + foreign.url("/frame") + "\"></iframe>");
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return std::count_if(watch->offered.begin(), watch->offered.end(),
                                 [](const std::string& u) { return u.starts_with("gmsg:"); }) == 2;
        },
        5s));
    EXPECT_FALSE(offer("gmsg://x/setNativeActivationOverlay?a=0")); // not from a page at all
    turn();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(overlay->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(log.count("HVXActivationViewDelegate: dropped \"setNativeActivationOverlay\" from a page other "
                        "than the overlay's own"),
              1u);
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

TEST_F(ActivationOverlayTest, ATapOnThePageActivatesTheAdOnceAndThePageHearsWhenTheUserLeaves)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    window->addSubview(banner);
    show("<html><body><a href=\"gmsg://x/setNativeActivationOverlay?a=1\">Activate</a><script>"
         "var heard = [];"
         "function DUDO_ReceiveMessage(name, info) { heard.push(name); }"
         "</script></body></html>");
    auto tapped = UIKit::TouchDriver().tapLink("Activate");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder->events.empty(); }, 5s));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"activated"});
    send("gmsg://x/setNativeActivationOverlay?a=1"); // the page again, without a touch
    EXPECT_EQ(recorder->events, std::vector<std::string>{"activated"});

    overlay->didLeaveApplication();
    overlay->didOpenInApplication();
    EXPECT_EQ(overlay->stringByEvaluatingJavaScriptFromString("heard.join(',')"), "onleaveapp,onopeninapp");
}

} // namespace
