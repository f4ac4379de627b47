// The tab-strip container of the library screens: the container below the strip, the child
// shown in it, children told of their container, and choices outside the children ignored.
#include "toolkit/controllers/UITabsViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

using CoreGraphics::Rect;

namespace {

// A child that wants to know its container.
struct TabsTestChild : Foundation::Named<TabsTestChild, "TabsTestChild", UIKit::ViewController>,
                       UITabsViewControllerChild {
    std::weak_ptr<UITabsViewController> tabs;
    int told = 0;
    void setTabsViewController(std::weak_ptr<UITabsViewController> container) override
    {
        tabs = std::move(container);
        ++told;
    }
};

class TabsViewControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        tabs = std::make_shared<UITabsViewController>();
        tabs->setContainerTopOffset(50);
        tabs->view()->setFrame({0, 0, 768, 1004});
        // The strip a subclass lays out; the container goes above it only in subview order.
        strip = std::make_shared<UIKit::View>(Rect{0, 0, 768, 50});
        tabs->view()->insertSubviewAtIndex(strip, 0);
        plain = std::make_shared<UIKit::ViewController>();
        plain->view()->setFrame({10, 20, 100, 100});
        listening = std::make_shared<TabsTestChild>();
        listening->view()->setFrame({0, 0, 200, 300});
        tabs->setViewControllers({plain, listening});
    }

    std::shared_ptr<UITabsViewController> tabs;
    std::shared_ptr<UIKit::View> strip;
    std::shared_ptr<UIKit::ViewController> plain;
    std::shared_ptr<TabsTestChild> listening;
};

TEST_F(TabsViewControllerTest, TheContainerLiesBelowTheStripAndShowsTheChosenChildFillingIt)
{
    auto container = tabs->containerView();
    ASSERT_TRUE(container);
    EXPECT_EQ(tabs->selectedIndex(), -1);
    // Made when the view loaded: the view's size then (a plain view filling the application
    // frame) less the offset; it follows the view since.
    EXPECT_EQ(container->frame(), (Rect{0, 50, 768, 954}));
    EXPECT_EQ(container->superview(), tabs->view());
    ASSERT_GE(tabs->view()->subviews().size(), 2u);
    EXPECT_EQ(tabs->view()->subviews()[1], container);
    EXPECT_EQ(container->backgroundColor(), UIKit::Color::greenColor());
    EXPECT_TRUE(container->subviews().empty());

    EXPECT_EQ(listening->told, 1);
    EXPECT_EQ(listening->tabs.lock(), tabs);

    tabs->setSelectedIndex(0);
    EXPECT_EQ(plain->view()->superview(), container);
    EXPECT_EQ(plain->view()->frame(), (Rect{10, 20, 768, 954})) << "the origin is kept";

    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(plain->view()->superview(), nullptr);
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(container->subviews()[0], listening->view());
    EXPECT_EQ(listening->view()->frame(), (Rect{0, 0, 768, 954}));

    // -1 leaves the shown child where it is.
    tabs->setSelectedIndex(-1);
    EXPECT_EQ(tabs->selectedIndex(), -1);
    EXPECT_EQ(listening->view()->superview(), container);

    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 768, 1024});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    strip->setBackgroundColor(UIKit::Color::colorWithRed(0.13, 0.2, 0.33, 1));
    listening->view()->setBackgroundColor(UIKit::Color::whiteColor());
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    std::ofstream(Testing::TestEnvironment::makeTempDir("tabs") + "/tabs.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
}

TEST_F(TabsViewControllerTest, AnIndexOutsideTheChildrenIsIgnored)
{
    tabs->setSelectedIndex(1);
    for (int32_t index : {2, 7, -2}) {
        tabs->setSelectedIndex(index);
        EXPECT_EQ(tabs->selectedIndex(), 1) << index;
        EXPECT_EQ(listening->view()->superview(), tabs->containerView()) << index;
    }
    tabs->setViewControllers({});
    tabs->setSelectedIndex(0);
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

} // namespace
