#include "screens/ipad/TabBarController_iPad.h"

#include "screens/ipad/MainContainerVC_iPad.h"

#include "platform/uikit/View.h"

void TabBarController_iPad::viewDidLoad()
{
    UIKit::TabBarController::viewDidLoad();
    view()->setBackgroundColor(UIKit::Color::blackColor());
}

void TabBarController_iPad::setSelectedIndex(size_t index)
{
    UIKit::TabBarController::setSelectedIndex(index);
    if (auto container = mainContainerVC())
        container->activateMenuWithIndex(static_cast<int>(index));
}

UIKit::InterfaceOrientationMask TabBarController_iPad::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskAll;
}

void TabBarController_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                             double duration)
{
    for (const auto& controller : viewControllers())
        controller->willRotateToInterfaceOrientation(orientation, duration);
}

void TabBarController_iPad::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    for (const auto& controller : viewControllers())
        controller->didRotateFromInterfaceOrientation(fromInterfaceOrientation);
}
