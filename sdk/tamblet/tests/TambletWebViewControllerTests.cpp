// The in-app browser against a loopback page: its window and toolbar, the loading state, the
// animated show and close with the close handler, closing on a failed load, the share sheet (not
// below system 6) and the open-in-Safari alert.
#include "sdk/tamblet/TambletWebViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/ActivityViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Toolbar.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;
using UIKit::BarButtonSystemItem;

namespace TambletWebViewControllerTests {

constexpr auto Wait = std::chrono::seconds(10);

class TambletBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body><p>A page</p></body></html>", "text/html");
        });
        // Nothing a page shows: the load is interrupted.
        server.on("GET", "/download", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("zip", "application/octet-stream");
        });
        ASSERT_TRUE(server.start());
        appWindow = Object::create<UIKit::Window>();
        appWindow->makeKeyAndVisible();
    }
    // Shows a browser on the path, slid in unless asked not to wait.
    std::shared_ptr<TambletWebViewController> show(const std::string& path, bool slideIn = true)
    {
        auto browser = Object::create<TambletWebViewController>(*URL::fromString(server.url(path)));
        browser->showWithCloseHandler([this](const std::shared_ptr<TambletWebViewController>& closed) {
            closedWith.push_back(closed);
        });
        if (slideIn)
            clock.advanceAndRun(1);
        return browser;
    }
    bool loaded(const std::shared_ptr<TambletWebViewController>& browser)
    {
        return RunLoop::main().runUntil([&] { return !browser->webView()->isLoading(); }, Wait);
    }

    Testing::ManualClock clock;
    Testing::HttpServer server;
    Testing::LogCapture log;
    std::shared_ptr<UIKit::Window> appWindow;
    std::vector<std::shared_ptr<TambletWebViewController>> closedWith;
};

TEST_F(TambletBrowserTest, ThePageShowsUnderTheToolbarDimmedWhileLoadingAndDoneSlidesItAway)
{
    auto browser = show("/page", false);
    // Loading: the overlay over the page, the spinner turning, share and Safari off.
    ASSERT_TRUE(browser->webView()->isLoading());
    EXPECT_EQ(browser->loadingView()->superview(), browser->contentView());
    EXPECT_EQ(browser->loadingView()->frame(), browser->webView()->frame());
    // Centred on the content view, in the overlay's coordinates.
    const CoreGraphics::Point centre = browser->contentView()->bounds().center();
    const CoreGraphics::Point origin = browser->loadingView()->frame().origin;
    EXPECT_EQ(browser->activityIndicator()->center(),
              (CoreGraphics::Point{centre.x - origin.x, centre.y - origin.y}));
    EXPECT_EQ(browser->activityIndicator()->autoresizingMask(), 45u);
    EXPECT_TRUE(browser->activityIndicator()->isAnimating());
    EXPECT_FALSE(browser->shareButton()->isEnabled());
    EXPECT_FALSE(browser->safariButoon()->isEnabled());
    clock.advanceAndRun(1);

    auto window = browser->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window);
    EXPECT_EQ(window->rootViewController(), browser);
    EXPECT_EQ(window->windowLevel(), UIKit::WindowLevelStatusBar);

    // The content view fills the view: the toolbar in the top 44 points, the page below.
    auto content = browser->contentView();
    ASSERT_EQ(content->superview(), browser->view());
    EXPECT_EQ(content->frame(), browser->view()->bounds());
    EXPECT_EQ(content->autoresizingMask(), 18u);
    auto toolbar = std::dynamic_pointer_cast<UIKit::Toolbar>(content->subviews().at(0));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->frame(), (CoreGraphics::Rect{0, 0, content->bounds().width(), 44}));
    EXPECT_EQ(toolbar->autoresizingMask(), 34u);
    EXPECT_EQ(toolbar->barStyle(), UIKit::BarStyle::Black);
    std::vector<std::optional<BarButtonSystemItem>> kinds;
    for (const auto& item : toolbar->items())
        kinds.push_back(item->systemItem());
    EXPECT_EQ(kinds, (std::vector<std::optional<BarButtonSystemItem>>{
                         BarButtonSystemItem::Done, BarButtonSystemItem::FlexibleSpace,
                         BarButtonSystemItem::Action, BarButtonSystemItem::Reply}));
    EXPECT_EQ(toolbar->items()[2], browser->shareButton());
    EXPECT_EQ(toolbar->items()[3], browser->safariButoon());
    EXPECT_EQ(browser->webView()->frame(),
              (CoreGraphics::Rect{0, 44, content->bounds().width(), content->bounds().height() - 44}));

    ASSERT_TRUE(loaded(browser));
    EXPECT_EQ(browser->loadingView()->superview(), nullptr);
    EXPECT_FALSE(browser->activityIndicator()->isAnimating());
    EXPECT_TRUE(browser->shareButton()->isEnabled());
    EXPECT_TRUE(browser->safariButoon()->isEnabled());

    // Done: it slides down, then the window goes and the key returns; the handler hears once.
    toolbar->items()[0]->sendAction();
    EXPECT_TRUE(closedWith.empty()) << "only at the end of the animation";
    clock.advanceAndRun(1);
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_EQ(closedWith[0], browser);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_EQ(content->superview(), nullptr);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), appWindow);
}

TEST_F(TambletBrowserTest, AFailedLoadClosesTheBrowser)
{
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/",
          server.url("/download")}) {
        SCOPED_TRACE(url);
        closedWith.clear();
        auto browser = Object::create<TambletWebViewController>(*URL::fromString(url));
        browser->showWithCloseHandler([this](const std::shared_ptr<TambletWebViewController>& closed) {
            closedWith.push_back(closed);
        });
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                clock.advanceAndRun(0.1);
                return !closedWith.empty();
            },
            Wait));
        EXPECT_EQ(closedWith.size(), 1u);
        EXPECT_TRUE(browser->window()->isHidden());
        EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), appWindow);
    }
}

TEST_F(TambletBrowserTest, ShareOffersThePageFromSystem6AndOnlyLogsBelow)
{
    for (const char* version : {"6.0", "5.1"}) {
        SCOPED_TRACE(version);
        System::DeviceProfile profile = System::DeviceProfile::tablet();
        profile.systemVersion = version;
        System::DeviceProfile::setCurrent(profile);
        auto browser = show("/page");
        ASSERT_TRUE(loaded(browser));
        browser->shareButton()->sendAction();
        clock.advanceAndRun(1);
        EXPECT_TRUE(log.contains("share"));
        auto sheet =
            std::dynamic_pointer_cast<UIKit::ActivityViewController>(browser->presentedViewController());
        if (std::string(version) == "5.1") {
            EXPECT_FALSE(sheet);
        } else {
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->activityItems(), (Array{Value(server.url("/page"))}));
            EXPECT_TRUE(sheet->applicationActivities().empty());
            sheet->finish(std::nullopt, false);
            clock.advanceAndRun(1);
            EXPECT_FALSE(browser->presentedViewController());
        }
        browser->close();
        clock.advanceAndRun(1);
    }
}

TEST_F(TambletBrowserTest, OpenInSafariAsksAndYesOpensThePage)
{
    auto browser = show("/page");
    ASSERT_TRUE(loaded(browser));
    struct Case {
        const char* button;
        bool opens;
    };
    for (const Case& c : {Case{"No", false}, Case{"Yes", true}}) {
        SCOPED_TRACE(c.button);
        const size_t before = UIKit::Application::sharedApplication()->openedURLs().size();
        browser->safariButoon()->sendAction();
        clock.advanceAndRun(1);
        auto alerts = UIKit::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "Open in Safari");
        EXPECT_EQ(alerts[0]->message(), "Do you want to open this webpage in Safari?");
        ASSERT_EQ(alerts[0]->numberOfButtons(), 2);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Yes");
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "No");
        alerts[0]->clickButtonAtIndex(c.button == std::string("Yes") ? 0 : 1);
        clock.advanceAndRun(1);
        EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
        const auto& opened = UIKit::Application::sharedApplication()->openedURLs();
        ASSERT_EQ(opened.size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(opened.back().absoluteString(), server.url("/page"));
            EXPECT_TRUE(log.contains("url: " + server.url("/page")));
        }
    }
    browser->close();
    clock.advanceAndRun(1);
}

} // namespace TambletWebViewControllerTests
