#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"

#include "platform/foundation/Exception.h"

#include "testing/ManualClock.h"

#include "platform/uikit/tests/TouchSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// Lets the page's load and parse finish on the manual clock.
void settle(const std::shared_ptr<WebView>& web)
{
    for (int turn = 0; turn < 20 && web->isLoading(); ++turn)
        Testing::ManualClock::runMainPending();
    ASSERT_FALSE(web->isLoading());
    Testing::ManualClock::runMainPending();
}

} // namespace

TEST(WebViewParts, MadeWithCreateItHoldsItsScrollViewAndPageViewMadeOtherwiseItRaises)
{
    auto web = Foundation::Object::create<WebView>(Rect{0, 0, 100, 100});
    ASSERT_EQ(web->subviews().size(), 1u) << "nothing asked, nothing laid out, in no window";
    EXPECT_EQ(web->subviews()[0], web->scrollView());
    EXPECT_EQ(web->scrollView()->subviews().size(), 1u);

    auto window = UIKitTesting::shownWindow();
    window->addSubview(std::make_shared<WebView>(Rect{0, 0, 100, 100}));
    try {
        window->layoutIfPending();
        ADD_FAILURE() << "nothing raised";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.reason(), "UIWebView was made without Object::create, so its built-in parts are missing");
    }
}

TEST(WebViewParts, APageViewATouchStillHoldsDoesNothingOnceItsWebViewHasGone)
{
    Testing::ManualClock clock;
    auto window = UIKitTesting::shownWindow();
    auto web = Foundation::Object::create<WebView>(Rect{0, 0, 320, 480});
    window->addSubview(web);
    web->loadHTMLString(R"(<input id="f" style="width: 300px; height: 100px">)", std::nullopt);
    settle(web);

    UIKitTesting::Finger finger(window, {20, 20});
    std::weak_ptr<View> pageView = finger.touch()->view();
    ASSERT_FALSE(pageView.expired());
    std::weak_ptr<WebView> gone = web;
    web->removeFromSuperview();
    web.reset();
    ASSERT_TRUE(gone.expired());
    finger.lift();
    EXPECT_FALSE(pageView.lock()->isFirstResponder()) << "no page to focus a field in";
    EXPECT_FALSE(pageView.lock()->canBecomeFirstResponder());
}

TEST(WebViewParts, AScriptTimerThatChangesThePageMakesExactlyOneDisplayPass)
{
    Testing::ManualClock clock;
    auto window = UIKitTesting::shownWindow();
    auto web = Foundation::Object::create<WebView>(Rect{0, 0, 320, 480});
    window->addSubview(web);
    web->loadHTMLString(R"(<p id="t">before</p>
        <script>
        setTimeout(function () { document.getElementById('t').textContent = 'after'; }, 500);
        setTimeout(function () { var quiet = 6 * 7; }, 1000);
        </script>)",
                        std::nullopt);
    settle(web);
    uint64_t passes = window->displayPassCount();

    clock.advanceAndRun(0.5);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('t').textContent"),
              "after");
    EXPECT_EQ(window->displayPassCount() - passes, 1u) << "the page's change shows in one pass";
    passes = window->displayPassCount();

    clock.advanceAndRun(0.5);
    EXPECT_EQ(window->displayPassCount(), passes) << "a timer that changes nothing makes no pass";
    clock.advanceAndRun(5);
    EXPECT_EQ(window->displayPassCount(), passes) << "nothing is left to show";
}
