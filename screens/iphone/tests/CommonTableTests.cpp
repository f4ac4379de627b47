// The phone's base table screen: its two shared layouts, the search panel, the loading overlay
// and the search field's cancel button.
#include "screens/iphone/CommonTableVC_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"

#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/AlertsView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CommonTableScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
    }

    // The screen at the root of a navigation controller in a shown phone window.
    std::shared_ptr<CommonTableVC_iPhone> shown(CommonTableVC_iPhone::Style style)
    {
        auto screen = std::make_shared<CommonTableVC_iPhone>(style);
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(UIKit::NavigationController::withRootViewController(screen));
        window->makeKeyAndVisible();
        driver.runUntilIdle();
        return screen;
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
};

TEST_F(CommonTableScreenTest, BothLayoutsHoldTheTableThePanelAndTheOverlay)
{
    struct Case {
        CommonTableVC_iPhone::Style style;
        const char* nib;
        UIKit::TableViewStyle tableStyle;
    } cases[] = {
        {CommonTableVC_iPhone::Style::Plain, "PlainTableVC_iPhone", UIKit::TableViewStyle::Plain},
        {CommonTableVC_iPhone::Style::Grouped, "GroupedTableVC_iPhone", UIKit::TableViewStyle::Grouped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nib);
        auto screen = shown(c.style);
        EXPECT_EQ(screen->nibName(), c.nib);
        ASSERT_NE(screen->tableView(), nullptr);
        EXPECT_EQ(screen->tableView()->style(), c.tableStyle);
        EXPECT_EQ(screen->tableView()->superview(), screen->view());
        ASSERT_NE(screen->searchView(), nullptr);
        EXPECT_EQ(screen->searchView()->superview(), nullptr) << "kept by the screen, shown where it wants";
        ASSERT_NE(screen->searchTextField(), nullptr);
        ASSERT_NE(screen->searchCancelButton(), nullptr);
        ASSERT_NE(screen->loadingView(), nullptr);
        ASSERT_NE(screen->loadingProgressIndicator(), nullptr);
        ASSERT_NE(screen->alertsView(), nullptr);
        EXPECT_TRUE(screen->alertsView()->isHidden());
        EXPECT_EQ(screen->loadingView()->alpha(), 0);
        EXPECT_EQ(screen->searchTextField()->placeholder(),
                  Foundation::Bundle::mainBundle()->localizedString("Search", "", ""));
    }
}

TEST_F(CommonTableScreenTest, TheSearchPanelRestsOnTheKeyboardOrWaitsBelowTheScreen)
{
    auto screen = shown(CommonTableVC_iPhone::Style::Plain);
    auto panel = screen->searchView();
    double height = panel->frame().size.height;
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        screen->setSearchPanelHidden(false, animated);
        EXPECT_EQ(panel->frame(), (CoreGraphics::Rect{0, 480 - 216 - 64 - height, 320, height}));
        driver.wait(0.3);
        screen->setSearchPanelHidden(true, animated);
        EXPECT_EQ(panel->frame(), (CoreGraphics::Rect{0, 480, 320, height}));
        driver.wait(0.3);
    }
}

TEST_F(CommonTableScreenTest, TheOverlayFadesInWithTheSpinnerTurningAndHidesAtOnce)
{
    auto screen = shown(CommonTableVC_iPhone::Style::Plain);
    auto overlay = screen->loadingView();
    auto spinner = screen->loadingProgressIndicator();
    for (int round = 0; round < 2; ++round) {
        screen->showLoadingView(true);
        EXPECT_TRUE(spinner->isAnimating()) << "turning as the fade begins";
        EXPECT_EQ(overlay->alpha(), 1);
    }
    driver.wait(0.3);
    EXPECT_TRUE(spinner->isAnimating());
    for (int round = 0; round < 2; ++round) {
        screen->showLoadingView(false);
        EXPECT_EQ(overlay->alpha(), 0);
        driver.runUntilIdle();
        EXPECT_FALSE(spinner->isAnimating());
    }
}

TEST_F(CommonTableScreenTest, CancelHidesTheKeyboardAndKeepsTheSearchText)
{
    auto screen = shown(CommonTableVC_iPhone::Style::Plain);
    // The panel is the layout's own object: the screen that searches puts it into its view.
    screen->view()->addSubview(screen->searchView());
    screen->setSearchPanelHidden(false, false);
    auto field = screen->searchTextField();
    ASSERT_TRUE(driver.tapLabel("search field").ok);
    ASSERT_TRUE(field->isFirstResponder());
    driver.typeText("Ёлки");
    auto tapped = driver.tapLabel("cancel search");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "Ёлки");
}

} // namespace
