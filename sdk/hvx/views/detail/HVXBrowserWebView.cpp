#include "sdk/hvx/views/detail/HVXBrowserWebView.h"

#include "platform/runtime/Class.h"
#include "platform/uikit/ViewController.h"

namespace {

bool isBrowserController(const std::shared_ptr<UIKit::ViewController>& controller)
{
    return controller &&
           Runtime::isSubclassOf(controller->className(), HVXBrowserWebView::BrowserControllerClassName);
}

} // namespace

void HVXBrowserWebView::setViewController(std::weak_ptr<UIKit::ViewController> controller)
{
    if (isBrowserController(controller.lock()))
        HVXWebView::setViewController(std::move(controller));
}

std::shared_ptr<UIKit::ViewController> HVXBrowserWebView::hvxBrowserController() const
{
    auto controller = viewController();
    return isBrowserController(controller) ? controller : nullptr;
}
