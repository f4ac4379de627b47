// The catalogue-update panel, the popup's loading overlay and the trailer view.
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/playback/TrailerView.h"
#include "toolkit/popups/UpdateView.h"

#include "app/AppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr std::string_view PanelNib = R"([
  {"class": "UpdateDBView", "id": "panel", "frame": [24, 900, 300, 60],
   "outlets": {"progressLabel": "caption", "progressBar": "bar"},
   "subviews": [
     {"class": "UILabel", "id": "caption", "frame": [10, 5, 280, 20], "text": "Обновление каталога"},
     {"class": "UIProgressView", "id": "bar", "frame": [10, 35, 280, 9]}]}])";

constexpr std::string_view OverlayNib = R"([
  {"class": "UpdateView", "id": "overlay", "frame": [0, 0, 200, 100], "outlets": {"indicator": "spinner"},
   "subviews": [{"class": "UIActivityIndicatorView", "id": "spinner", "frame": [90, 40, 20, 20]}]}])";

constexpr std::string_view TrailerNib = R"([
  {"class": "TrailerView", "id": "trailer", "frame": [0, 0, 480, 270],
   "outlets": {"trailerWebView": "web", "indicator": "spinner"},
   "subviews": [{"class": "UIWebView", "id": "web", "frame": [0, 0, 480, 270]},
                {"class": "UIActivityIndicatorView", "id": "spinner", "frame": [230, 125, 20, 20]}]}])";

std::string nibOf(std::string_view objects)
{
    return "{\"objects\": " + std::string(objects) + "}";
}

// The panel's frame as the dump shows it in a tablet window.
CoreGraphics::Rect frameInDump(const UIKit::View& view)
{
    return ToolkitTest::dumpedFrame(UIKit::TreeDump::describeView(view));
}

std::shared_ptr<UIKit::Window> windowWith(const std::shared_ptr<UIKit::View>& view)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->addSubview(view);
    return window;
}

bool screenKeptAwake()
{
    return AppDelegate::sharedDelegate()->isIdleTimerDisabled();
}

TEST(UpdateDBViewTest, StartsOffScreenAndSlidesInAndOutWithTheUpdate)
{
    Testing::ManualClock clock;
    auto panel = ToolkitTest::fromNib<UpdateDBView>(nibOf(PanelNib));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->progressBar(), nullptr);
    auto window = windowWith(panel);
    EXPECT_EQ(frameInDump(*panel), (CoreGraphics::Rect{-100, 900, 300, 60}));
    EXPECT_EQ(panel->layer()->cornerRadius(), 5);
    EXPECT_TRUE(panel->clipsToBounds());
    EXPECT_FALSE(screenKeptAwake());

    panel->show(true, true);
    EXPECT_EQ(frameInDump(*panel), (CoreGraphics::Rect{24, 900, 300, 60}));
    EXPECT_TRUE(screenKeptAwake());

    panel->updateProgress(0.999f);
    EXPECT_FLOAT_EQ(panel->progressBar()->progress(), 0.999f);
    EXPECT_EQ(frameInDump(*panel).origin.x, 24);
    EXPECT_TRUE(screenKeptAwake());

    panel->updateProgress(1.0f);
    EXPECT_FLOAT_EQ(panel->progressBar()->progress(), 1.0f);
    EXPECT_EQ(frameInDump(*panel), (CoreGraphics::Rect{-100, 900, 300, 60}));
    EXPECT_FALSE(screenKeptAwake());

    panel->resetProgress();
    EXPECT_FLOAT_EQ(panel->progressBar()->progress(), 0);
}

TEST(UpdateViewTest, ShowingStartsTheSpinnerAtOnceAndHidingStopsItAfterTheFade)
{
    Testing::ManualClock clock;
    auto overlay = ToolkitTest::fromNib<UpdateView>(nibOf(OverlayNib));
    ASSERT_NE(overlay, nullptr);
    auto spinner = overlay->indicator();
    ASSERT_NE(spinner, nullptr);
    overlay->layoutIfNeeded();
    overlay->setNeedsLayout();
    overlay->layoutIfNeeded();
    EXPECT_EQ(spinner->color(), UIKit::Color::redColor());

    overlay->setHidden(false);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(overlay->isHidden());

    overlay->setHidden(true);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(spinner->isHidden());
    clock.advanceAndRun(0.49);
    EXPECT_TRUE(spinner->isAnimating());
    clock.advanceAndRun(0.02);
    EXPECT_FALSE(spinner->isAnimating());

    // Shown again before a fade ends: the spinner keeps turning when the fade does end.
    overlay->setHidden(true);
    overlay->setHidden(false);
    clock.advanceAndRun(1);
    EXPECT_TRUE(spinner->isAnimating());
}

class TrailerViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile profile = System::DeviceProfile::tablet();
        profile.systemVersion = "5.1";
        System::DeviceProfile::setCurrent(profile);
        trailer = ToolkitTest::fromNib<TrailerView>(nibOf(TrailerNib));
        ASSERT_NE(trailer, nullptr);
        web = trailer->trailerWebView();
        ASSERT_NE(web, nullptr);
    }

    void settle()
    {
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10s));
    }

    std::string evaluate(std::string_view script)
    {
        return web->stringByEvaluatingJavaScriptFromString(script);
    }

    std::shared_ptr<TrailerView> trailer;
    std::shared_ptr<UIKit::WebView> web;
};

// Quotes and angle brackets stay inside the source attribute: one embed element whose source
// is the address exactly, no script, no other element.
TEST_F(TrailerViewTest, AHostileAddressStaysInsideTheEmbedsSource)
{
    const std::string addresses[] = {
        "https://www.youtube.com/watch?v=abc123",
        R"(http://127.0.0.1/watch?v=1"><script>document.title='pwned'</script><embed src=")",
        R"(http://127.0.0.1/watch?v=1' onload='document.title=1' x=')",
        "http://127.0.0.1/watch?v=1&amp;<img src=x onerror=alert(1)>",
    };
    for (const std::string& address : addresses) {
        trailer->loadTrailerWithUrl(address);
        settle();
        EXPECT_EQ(evaluate("document.getElementsByTagName('script').length"), "0") << address;
        EXPECT_EQ(evaluate("document.body.getElementsByTagName('*').length"), "1") << address;
        EXPECT_EQ(evaluate("document.getElementById('yt').getAttribute('src')"), address);
        EXPECT_EQ(evaluate("document.getElementById('yt').getAttribute('type')"),
                  "application/x-shockwave-flash");
        EXPECT_EQ(evaluate("document.getElementById('yt').getAttribute('width') + 'x' + "
                           "document.getElementById('yt').getAttribute('height')"),
                  "480x270");
        EXPECT_NE(evaluate("document.title"), "pwned");
    }
}

TEST_F(TrailerViewTest, OnlyWebAddressesAreLoaded)
{
    for (const char* address : {"javascript:document.title='pwned'", "data:text/html,<script>1</script>",
                                "file:///etc/passwd", "", "watch?v=abc"}) {
        trailer->loadTrailerWithUrl(address);
        EXPECT_EQ(web->request(), nullptr) << address;
        EXPECT_FALSE(web->isLoading()) << address;
    }
}

TEST(TrailerViewAddressTest, TheEmbedPageNamesTheVideoIdentifierEscaped)
{
    struct Case {
        std::string watchPage, embedPage;
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc-1_2", "https://www.youtube.com/embed/abc-1_2"},
        {R"(https://www.youtube.com/watch?v=a"/../b<c>?d#e)",
         "https://www.youtube.com/embed/a%22%2F..%2Fb%3Cc%3E%3Fd%23e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrailerView::embedPageAddress(c.watchPage), c.embedPage);
}

} // namespace
