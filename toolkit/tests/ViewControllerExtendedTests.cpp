// The base view controller: the catalogue model, the orientation the screen last saw, the
// background and the back action.
#include "toolkit/controllers/ViewControllerExtended.h"

#include "app/AppDelegate.h"
#include "app/DataModel.h"
#include "platform/runtime/Messages.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UIKit;

namespace {

// Notes the orientation it has when the rotation's animation begins.
struct Screen : Foundation::Named<Screen, "ExtendedTestScreen", ViewControllerExtended> {
    std::vector<InterfaceOrientation> seenWhenAnimating;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override
    {
        seenWhenAnimating.push_back(orientation());
    }
};

std::shared_ptr<Window> showInWindow(const std::shared_ptr<ViewController>& root)
{
    auto window = std::make_shared<Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

// What the dump says of the controller whose view this is.
Foundation::Dictionary dumpedController(const ViewController& controller)
{
    auto view = const_cast<ViewController&>(controller).view();
    return TreeDump::describeView(*view)["controller"].dictionary();
}

TEST(ViewControllerExtended, FollowsTheStatusBarFromTheMomentItsViewLoads)
{
    System::DeviceProfile profile = System::DeviceProfile::tablet();
    profile.orientation = InterfaceOrientationLandscapeRight; // held in landscape at launch
    System::DeviceProfile::setCurrent(profile);

    auto screen = std::make_shared<Screen>();
    EXPECT_EQ(screen->orientation(), 0) << "landscape by the sections' rule until the view loads";
    auto window = showInWindow(screen);
    Foundation::Dictionary view = TreeDump::describeView(*screen->view());
    EXPECT_EQ(view["controller"].dictionary()["orientation"].intValue(), InterfaceOrientationLandscapeRight);
    EXPECT_EQ(view["backgroundColor"].string(), Color::colorWithBytes(0xf4, 0xf5, 0xf5).description());

    // Each time the view is about to appear it reads the status bar again.
    Application::sharedApplication()->setStatusBarOrientation(InterfaceOrientationPortrait);
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    EXPECT_EQ(screen->orientation(), InterfaceOrientationLandscapeRight) << "not while hidden";
    screen->beginAppearanceTransition(true, false);
    EXPECT_EQ(dumpedController(*screen)["orientation"].intValue(), InterfaceOrientationPortrait);
}

TEST(ViewControllerExtended, TakesTheTargetOrientationBeforeTheRotationAnimates)
{
    Testing::ManualClock clock;
    auto screen = std::make_shared<Screen>();
    auto window = showInWindow(screen);
    EXPECT_EQ(dumpedController(*screen)["orientation"].intValue(), InterfaceOrientationPortrait);

    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeRight);
    EXPECT_EQ(screen->seenWhenAnimating,
              std::vector<InterfaceOrientation>{InterfaceOrientationLandscapeLeft});
    clock.advanceAndRun(1);
    EXPECT_EQ(dumpedController(*screen)["orientation"].intValue(), InterfaceOrientationLandscapeLeft);

    for (InterfaceOrientation o : {1, 2, 3, 4})
        EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(o)) << o;
    EXPECT_TRUE(screen->shouldAutorotate());
}

TEST(ViewControllerExtended, TheBackActionPopsOneLevelButNeverTheRoot)
{
    Testing::ManualClock clock;
    Toolkit::registerClasses();
    auto root = std::make_shared<ViewControllerExtended>();
    auto page = std::make_shared<ViewControllerExtended>();
    auto navigation = std::make_shared<NavigationController>();
    navigation->pushViewController(root, false);
    navigation->pushViewController(page, false);
    auto window = showInWindow(navigation);
    // The stack as the dump shows it.
    auto stack = [&] {
        std::vector<std::string> names;
        Foundation::Dictionary controller = dumpedController(*navigation);
        for (const Foundation::Value& name : controller["navigationStack"].array())
            names.push_back(name.string());
        return names;
    };
    const std::vector<std::string> both{"ViewControllerExtended", "ViewControllerExtended"};
    EXPECT_EQ(stack(), both);

    // As a nib's button sends it, by name.
    EXPECT_TRUE(Runtime::sendAction(*page, "backButtonClicked:", nullptr));
    clock.advanceAndRun(1);
    EXPECT_EQ(stack(), std::vector<std::string>{"ViewControllerExtended"});
    EXPECT_EQ(navigation->viewControllers().front(), root);

    root->backButtonClicked(nullptr);
    clock.advanceAndRun(1);
    EXPECT_EQ(stack(), std::vector<std::string>{"ViewControllerExtended"}) << "the root stays";
    std::make_shared<ViewControllerExtended>()->backButtonClicked(nullptr); // in no stack: nothing
}

TEST(ViewControllerExtended, TakesTheCatalogueModelFromTheApplicationDelegate)
{
    EXPECT_FALSE(std::make_shared<ViewControllerExtended>()->dataModel())
        << "no model before the launch made it";
    AppDelegate::sharedDelegate()->initModels();
    EXPECT_EQ(std::make_shared<ViewControllerExtended>()->dataModel(), DataModel::sharedModel());
    EXPECT_EQ(std::make_shared<ViewControllerExtended>("Screen")->dataModel(), DataModel::sharedModel());
}

} // namespace
