// Where the keyboard is (the category KeyboardView of the application): the first direct
// subview named "UIPeripheralHostView" or "UIKeyboard" of the application's windows, topmost
// window first.
#pragma once

#include "platform/uikit/View.h"

#include <memory>

class UIApplicationKeyboardView {
public:
    static std::shared_ptr<UIKit::View> keyboardView();
};
