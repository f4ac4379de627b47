#include "screens/ipad/MenuButton_iPad.h"

void MenuButton_iPad::initWithCoder()
{
    UIKit::Button::initWithCoder();
    setImage(imageForState(UIKit::ControlStateSelected),
             UIKit::ControlStateSelected | UIKit::ControlStateHighlighted);
}
