// The phone's web page screens over the demo server: the problem report presented modally
// loads the exact report address over a wiped web state and its cancel button dismisses it;
// the general web page takes the banner's height when the ads are removed, wipes the web state
// too and its back button pops it. The report is filled in and sent by touch: the page's
// answer replaces the form.
#include "screens/ipad/tests/ScreensDemoSupport.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ReportProblemViewController_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UINavigationController_iPhone.h"
#include "screens/iphone/WebViewController_iPhone.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "toolkit/categories/UIViewControllerAppearance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

class PhoneWebScreensTest : public ScreensDemoTesting::FamilyDemoTest<DeviceFamily_iPhone> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(launch(System::DeviceProfile::phone(), Screens_iPhone::registerClasses));
        tabs = family->tabBarController_iPhone();
        DemoTesting::startDemoSite(demo);
        address = ScreensDemoTesting::reportAddress(demo, demo.catalogue().shows().back().id);
    }

    // The problem report presented modally in its navigation controller, as the show page does.
    std::shared_ptr<ReportProblemViewController_iPhone> presentReport()
    {
        auto report = std::make_shared<ReportProblemViewController_iPhone>();
        report->setWebURL(address);
        auto navigation = std::make_shared<UINavigationController_iPhone>();
        navigation->pushViewController(report, false);
        tabs->presentViewController(navigation, false);
        driver.runUntilIdle();
        return report;
    }

    // The button of the screen's left navigation item.
    static std::shared_ptr<UIKit::Button> leftBarButton(UIKit::ViewController& screen)
    {
        auto item = screen.navigationItem()->leftBarButtonItem();
        if (!item || !item->customView() || item->customView()->subviews().empty())
            return nullptr;
        return std::dynamic_pointer_cast<UIKit::Button>(item->customView()->subviews().front());
    }

    std::string address;
    std::shared_ptr<TabBarController_iPhone> tabs;
};

TEST_F(PhoneWebScreensTest, TheProblemReportLoadsTheExactReportAddressOverAWipedWebStateAndCancelDismissesIt)
{
    ScreensDemoTesting::leaveEarlierWebState(address);
    Testing::LogCapture log;
    auto report = presentReport();

    ScreensDemoTesting::expectWebStateWiped(address);
    EXPECT_EQ(report->title(), Foundation::Bundle::mainBundle()->localizedString("Report a problem", "", ""));
    auto web = report->mainWebView();
    ASSERT_TRUE(web);
    EXPECT_EQ(ScreensDemoTesting::loadedTitle(*web), "Сообщить о проблеме")
        << "the server's page, not the cached copy";
    EXPECT_EQ(web->request()->url()->absoluteString(), address);
    EXPECT_TRUE(log.contains("demo: GET /api/kelmora/report_problem/?type=tv&id=" +
                             std::to_string(demo.catalogue().shows().back().id) + "&version=1.0 200"));
    EXPECT_FALSE(report->indicatorView()->isAnimating());
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(Testing::TestEnvironment::makeTempDir("web") + "/report-phone.png", true));

    auto cancel = leftBarButton(*report);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->tag(), UIViewControllerAppearance::LeftImageButtonTag);
    auto tapped = driver.tapView(cancel);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    driver.wait(0.5);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
}

TEST_F(PhoneWebScreensTest, TheProblemReportIsFilledInAndSentByTouch)
{
    Testing::LogCapture log;
    auto report = presentReport();
    auto web = report->mainWebView();
    ASSERT_TRUE(web);
    ASSERT_EQ(ScreensDemoTesting::loadedTitle(*web), "Сообщить о проблеме");
    std::string folder = Testing::TestEnvironment::makeTempDir("web");
    auto snapshot = [&](const std::string& name) { ScreensDemoTesting::writeSnapshot(window, folder, name); };
    snapshot("report-phone-form.png");

    ASSERT_NO_FATAL_FAILURE(ScreensDemoTesting::fillProblemReport(driver, *web, "Нет русской озвучки"));
    auto& document = web->mainFrame().page()->document();
    auto radios = document.elementsByTagName("input");
    EXPECT_FALSE(radios[0]->hasAttribute("checked"));
    EXPECT_TRUE(radios[1]->hasAttribute("checked"));
    EXPECT_EQ(document.elementsByTagName("textarea")[0]->textContent(), "Нет русской озвучки");
    snapshot("report-phone-filled.png");
    // The keyboard covers the button: a tap on the heading puts it away, as a user does.
    ASSERT_TRUE(ScreensDemoTesting::tapPageElement(driver, *web, "h1", 0));
    driver.wait(0.5);

    EXPECT_EQ(ScreensDemoTesting::sendProblemReport(driver, *web), "Спасибо");
    // The server logs an exchange once its answer has gone out, so the line may come a moment
    // after the page has it.
    const std::string posted = "demo: POST /api/kelmora/report_problem/?type=tv&id=" +
                               std::to_string(demo.catalogue().shows().back().id) + "&version=1.0 200";
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains(posted); }));
    EXPECT_TRUE(web->canGoBack());
    snapshot("report-phone-sent.png");
}

TEST_F(PhoneWebScreensTest, TheWebPageTakesTheBannersHeightWhenTheAdsAreRemovedAndItsBackButtonClosesIt)
{
    auto catalogueTab =
        std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front());
    for (bool adsRemoved : {false, true}) {
        SCOPED_TRACE(adsRemoved ? "ads removed" : "with ads");
        Foundation::UserDefaults::standardUserDefaults()->setBool(adsRemoved, kAdsRemovedKey);
        ScreensDemoTesting::leaveEarlierWebState(address);
        auto page = std::make_shared<WebViewController_iPhone>();
        catalogueTab->pushViewController(page, false);
        page->loadWebAddress(address);
        driver.runUntilIdle();
        ScreensDemoTesting::expectWebStateWiped(address);
        auto web = page->mainWebView();
        EXPECT_EQ(page->view()->bounds().size.height - web->frame().size.height, adsRemoved ? 0 : 49)
            << "the banner's place below the page";
        EXPECT_EQ(ScreensDemoTesting::loadedTitle(*web), "Сообщить о проблеме");
        EXPECT_EQ(web->request()->url()->absoluteString(), address);

        auto back = leftBarButton(*page);
        ASSERT_TRUE(back);
        auto tapped = driver.tapView(back);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        driver.wait(0.5);
        EXPECT_EQ(catalogueTab->viewControllers().size(), 1u);
    }
}

TEST_F(PhoneWebScreensTest, APageThatCannotBeHadStopsTheSpinnerAndShowsTheNetworkError)
{
    ScreensDemoTesting::UnreachablePages pages;
    auto catalogueTab =
        std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front());
    for (const auto& [what, failing] : pages.addresses()) {
        SCOPED_TRACE(what);
        address = failing;
        auto report = presentReport();
        EXPECT_TRUE(ScreensDemoTesting::failureShown(report->indicatorView())) << "the problem report";
        tabs->dismissViewControllerAnimated(false);
        driver.runUntilIdle();

        auto page = std::make_shared<WebViewController_iPhone>();
        catalogueTab->pushViewController(page, false);
        page->loadWebAddress(failing);
        EXPECT_TRUE(ScreensDemoTesting::failureShown(page->indicatorView())) << "the web page";
        catalogueTab->popViewControllerAnimated(false);
        driver.runUntilIdle();
    }
}

} // namespace
