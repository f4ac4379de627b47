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
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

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

    auto tapped = driver.tapLabel("Close");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(second->view()->superview(), container->view()) << "fading out";
    driver.wait(WebViewPopupVC::FadeDuration + 0.1);
    EXPECT_EQ(popupsShown(), 0u);
    EXPECT_EQ(WebViewPopupVC::currentPopup(), nullptr);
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
