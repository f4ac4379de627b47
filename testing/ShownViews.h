// Finds what the screen shows, for tests: the first view of a class in the application's windows,
// depth first through each window's subviews, and the first controller of a class presented
// over a window's root controller (through the chain of presented controllers).
//
//     auto browser = Testing::shownView<CdBrowserView>();
//     auto sheet = Testing::presentedController<StoreKit::StoreProductViewController>();
#pragma once

#include "platform/uikit/Application.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <memory>

namespace Testing {

template <class T> std::shared_ptr<T> viewIn(const std::shared_ptr<UIKit::View>& view)
{
    if (auto found = std::dynamic_pointer_cast<T>(view))
        return found;
    for (const auto& subview : view->subviews())
        if (auto found = viewIn<T>(subview))
            return found;
    return nullptr;
}

template <class T> std::shared_ptr<T> shownView()
{
    for (const auto& window : UIKit::Application::sharedApplication()->windows())
        if (auto found = viewIn<T>(window))
            return found;
    return nullptr;
}

template <class T> std::shared_ptr<T> presentedController()
{
    for (const auto& window : UIKit::Application::sharedApplication()->windows()) {
        auto root = window->rootViewController();
        for (auto controller = root ? root->presentedViewController() : nullptr; controller;
             controller = controller->presentedViewController())
            if (auto found = std::dynamic_pointer_cast<T>(controller))
                return found;
    }
    return nullptr;
}

} // namespace Testing
