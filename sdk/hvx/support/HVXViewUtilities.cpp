#include "sdk/hvx/support/HVXViewUtilities.h"

#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

std::optional<Foundation::Dictionary>
HVXViewUtilities::positionOf(const std::shared_ptr<UIKit::View>& view,
                             const std::shared_ptr<UIKit::Screen>& screen)
{
    CoreGraphics::Rect application = screen ? screen->applicationFrame() : CoreGraphics::Rect();
    if (!view)
        return std::nullopt;
    auto superview = view->superview();
    auto window = view->window();
    if (!superview || !window)
        return std::nullopt;
    CoreGraphics::Rect inWindow = superview->convertRectToView(view->frame(), nullptr);
    CoreGraphics::Rect onScreen = window->convertRectToWindow(inWindow, nullptr);
    const CoreGraphics::Rect own = view->frame();
    bool visible = !view->isHidden() && onScreen.origin.x + own.size.width > 0 &&
                   onScreen.origin.y + own.size.height > 0 && onScreen.origin.x <= application.size.width &&
                   onScreen.origin.y <= application.size.height;
    return Foundation::Dictionary{{"x", float(onScreen.origin.x)},
                                  {"y", float(onScreen.origin.y)},
                                  {"width", float(onScreen.size.width)},
                                  {"height", float(onScreen.size.height)},
                                  {"visible", visible}};
}
