#include "toolkit/categories/UIApplicationKeyboardView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

std::shared_ptr<UIKit::View> UIApplicationKeyboardView::keyboardView()
{
    auto windows = UIKit::Application::sharedApplication()->windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        for (const auto& subview : (*window)->subviews())
            if (subview->className() == "UIPeripheralHostView" || subview->className() == "UIKeyboard")
                return subview;
    return nullptr;
}
