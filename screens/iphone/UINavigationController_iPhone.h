// The navigation controller of every phone tab (and of the problem report the show page
// presents): its bar wears the image "NavigationBarBG_iPhone".
//
//     auto navigation =
//         UIKit::NavigationController::withRootViewController<UINavigationController_iPhone>(root);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/NavigationController.h"

class UINavigationController_iPhone
    : public Foundation::Named<UINavigationController_iPhone, "UINavigationController_iPhone",
                               UIKit::NavigationController> {
public:
    UINavigationController_iPhone();
};
