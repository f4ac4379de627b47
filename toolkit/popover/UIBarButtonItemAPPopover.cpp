#include "toolkit/popover/UIBarButtonItemAPPopover.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/Window.h"

namespace {

std::shared_ptr<UIKit::NavigationBar> barShowing(const std::shared_ptr<UIKit::View>& root,
                                                 const std::shared_ptr<UIKit::BarButtonItem>& item)
{
    if (auto bar = std::dynamic_pointer_cast<UIKit::NavigationBar>(root); bar && bar->frameOfItem(item))
        return bar;
    for (const auto& subview : root->subviews())
        if (auto bar = barShowing(subview, item))
            return bar;
    return nullptr;
}

std::shared_ptr<UIKit::NavigationBar> navigationBarShowing(const std::shared_ptr<UIKit::BarButtonItem>& item)
{
    if (!item)
        return nullptr;
    auto application = UIKit::Application::sharedApplication();
    std::vector<std::shared_ptr<UIKit::Window>> windows = application->windows();
    // The key window first: that is where a person taps the item.
    if (auto key = application->keyWindow())
        windows.insert(windows.begin(), key);
    for (const auto& window : windows)
        if (auto bar = barShowing(window, item))
            return bar;
    return nullptr;
}

} // namespace

CoreGraphics::Rect UIBarButtonItemAPPopover::frameInView(const std::shared_ptr<UIKit::BarButtonItem>& item,
                                                         const std::shared_ptr<UIKit::View>& view)
{
    auto bar = navigationBarShowing(item);
    if (!bar)
        return {};
    return bar->convertRectToView(*bar->frameOfItem(item), view);
}

std::shared_ptr<UIKit::View>
UIBarButtonItemAPPopover::superview(const std::shared_ptr<UIKit::BarButtonItem>& item)
{
    return navigationBarShowing(item);
}
