// The tablet's web page popup over the root container: the problem report loaded from the demo
// server at its exact address over a wiped web state (no cached copy, no cookie), one popup at
// a time, and the close button fading it away; the report filled in and sent by touch.
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/WebViewPopupVC.h"
#include "screens/ipad/tests/ScreensDemoSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/FrameClickRows.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

class TabletWebPopupTest : public ScreensDemoTesting::FamilyDemoTest<DeviceFamily_iPad> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(launch(System::DeviceProfile::tablet(), Screens_iPad::registerClasses));
        container = family->mainContainerVC_iPad();
        DemoTesting::startDemoSite(demo);
    }
    void TearDown() override
    {
        WebViewPopupVC::hide();
        FamilyDemoTest::TearDown();
    }

    // The popups' views laid over the container.
    size_t popupsShown() const
    {
        size_t count = 0;
        for (const auto& view : container->view()->subviews())
            if (auto controller = std::dynamic_pointer_cast<WebViewPopupVC>(view->nextResponder()))
                ++count;
        return count;
    }

    std::shared_ptr<MainContainerVC_iPad> container;
};

TEST_F(TabletWebPopupTest, TheReportLoadsFromTheServerAtItsExactAddressOverAWipedWebState)
{
    const std::string address = ScreensDemoTesting::reportAddress(demo, demo.catalogue().shows().front().id);
    ScreensDemoTesting::leaveEarlierWebState(address);
    Testing::LogCapture log;

    auto popup = WebViewPopupVC::showWithTitle("Сообщить о проблеме", address);
    ASSERT_TRUE(popup);
    ScreensDemoTesting::expectWebStateWiped(address);
    EXPECT_EQ(popup->view()->superview(), container->view());
    EXPECT_EQ(popup->view()->frame(), container->view()->bounds());
    EXPECT_EQ(popup->titleLabel()->text(), "Сообщить о проблеме");

    EXPECT_EQ(ScreensDemoTesting::loadedTitle(*popup->mainWebView()), "Сообщить о проблеме")
        << "the server's page, not the cached copy";
    EXPECT_EQ(popup->mainWebView()->request()->url()->absoluteString(), address);
    EXPECT_TRUE(log.contains("demo: GET /api/kelmora/report_problem/?type=tv&id=" +
                             std::to_string(demo.catalogue().shows().front().id) + "&version=1.0 200"));
    EXPECT_FALSE(popup->indicatorView()->isAnimating()) << "the spinner stops when the page has loaded";
    EXPECT_EQ(Foundation::URLCache::sharedURLCache()->currentMemoryUsage(), 0u) << "the page is not cached";

    driver.wait(0.5);
    std::string folder = Testing::TestEnvironment::makeTempDir("web");
    auto snapshot = [&](const std::string& name) { ScreensDemoTesting::writeSnapshot(window, folder, name); };
    snapshot("report-tablet.png");

    // Filled in and sent by touch, the report's answer replaces the form in the popup.
    auto web = popup->mainWebView();
    ASSERT_NO_FATAL_FAILURE(ScreensDemoTesting::fillProblemReport(driver, *web, "Нет звука"));
    snapshot("report-tablet-filled.png");
    EXPECT_EQ(ScreensDemoTesting::sendProblemReport(driver, *web), "Спасибо");
    // The server logs an exchange once its answer has gone out, so the line may come a moment
    // after the page has it.
    const std::string posted = "demo: POST /api/kelmora/report_problem/?type=tv&id=" +
                               std::to_string(demo.catalogue().shows().front().id) + "&version=1.0 200";
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains(posted); }));
    snapshot("report-tablet-sent.png");
}

TEST_F(TabletWebPopupTest, ASecondPopupReplacesTheFirstAndTheCloseButtonFadesItAway)
{
    const std::string address = ScreensDemoTesting::reportAddress(demo, demo.catalogue().shows().front().id);
    auto first = WebViewPopupVC::showWithTitle("Первая", address);
    auto second = WebViewPopupVC::showWithTitle("Вторая", address);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(popupsShown(), 1u);
    EXPECT_EQ(WebViewPopupVC::currentPopup(), second);
    driver.wait(WebViewPopupVC::FadeDuration);
    EXPECT_EQ(second->view()->alpha(), 1);
    // The page in, so that the tap's wait for an idle loop is not a busy machine's load of it,
    // which could outlast the fade the test looks at.
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !second->mainWebView()->isLoading(); },
                                                     std::chrono::seconds(30)));

    auto tapped = driver.tapLabel("Close");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(second->view()->superview(), container->view()) << "fading out";
    driver.wait(WebViewPopupVC::FadeDuration + 0.1);
    EXPECT_EQ(popupsShown(), 0u);
    EXPECT_EQ(WebViewPopupVC::currentPopup(), nullptr);
}

// Someone else's frame in the page the popup shows, opening two pages on one click. The popup is
// the user's own browsing (no ad to keep, no click to count): what the touched frame opens shows
// in it, once for the touch, and the frame's second page is refused; a tap beside the frame opens
// nothing.
TEST_F(TabletWebPopupTest, WhatATouchedFrameOpensShowsInThePopupOnceForTheTouch)
{
    Testing::HttpServer other;
    other.on("GET", "/frame", [&other](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<body style=\"margin:0\"><div style=\"height:250px\">offer</div><script>"
                  "document.addEventListener('click', function () { window.open('" +
                      other.url("/landing") + "'); window.open('" + other.url("/second") +
                      "'); });</script></body>",
                  "text/html");
    });
    for (const char* path : {"/landing", "/second"})
        other.on("GET", path, [path](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(std::string("<title>") + path + "</title>", "text/html");
        });
    ASSERT_TRUE(other.start());
    auto served = [&other](const std::string& path) {
        const auto requests = other.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
    };
    auto popup = WebViewPopupVC::showWithTitle(
        "Сообщить о проблеме", ScreensDemoTesting::reportAddress(demo, demo.catalogue().shows().front().id));
    auto web = popup->mainWebView();
    ASSERT_EQ(ScreensDemoTesting::loadedTitle(*web), "Сообщить о проблеме");
    Testing::insertFrame(*web,
                         "<iframe src=\"" + other.url("/frame") +
                             "\" style=\"position:absolute;left:0;top:0;width:300px;height:250px;border:0;"
                             "z-index:100\"></iframe>");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return !web->mainFrame().childFrames().empty() && !web->isLoading(); },
        std::chrono::seconds(10)));
    auto title = [&] { return web->stringByEvaluatingJavaScriptFromString("document.title"); };

    ASSERT_TRUE(driver.tapPoint(web->convertPointToView({310, 125}, nullptr)).ok);
    driver.wait(1);
    EXPECT_EQ(title(), "Сообщить о проблеме") << "a tap beside the frame";
    EXPECT_EQ(served("/landing") + served("/second"), 0);

    ASSERT_TRUE(driver.tapPoint(web->convertPointToView({150, 125}, nullptr)).ok);
    EXPECT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return title() == "/landing"; }, std::chrono::seconds(5)));
    driver.wait(1);
    EXPECT_EQ(title(), "/landing");
    EXPECT_EQ(served("/landing"), 1);
    EXPECT_EQ(served("/second"), 0) << "one touch, one opening";
}

TEST_F(TabletWebPopupTest, APageThatCannotBeHadStopsTheSpinnerAndShowsTheNetworkError)
{
    ScreensDemoTesting::UnreachablePages pages;
    for (const auto& [what, address] : pages.addresses()) {
        SCOPED_TRACE(what);
        auto popup = WebViewPopupVC::showWithTitle("Сообщить о проблеме", address);
        EXPECT_TRUE(ScreensDemoTesting::failureShown(popup->indicatorView()));
    }
}

} // namespace
