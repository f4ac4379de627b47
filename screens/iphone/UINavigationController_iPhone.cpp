#include "screens/iphone/UINavigationController_iPhone.h"

#include "platform/uikit/Image.h"

UINavigationController_iPhone::UINavigationController_iPhone()
{
    navigationBar()->setBackgroundImage(UIKit::Image::imageNamed("NavigationBarBG_iPhone"),
                                        UIKit::BarMetrics::Default);
}
