// What the container tests share: controllers that write every appearance and rotation call
// they hear into one journal, a window showing a root controller, and a tap through the
// window's hit testing.
#pragma once

#include "platform/uikit/Event.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace ContainerTests {

using Journal = std::vector<std::string>;

// Writes "<name> <call>".
struct Journaled : Foundation::Named<Journaled, "JournaledController", UIKit::ViewController> {
    Journal* journal = nullptr;
    std::string name;

    void note(const std::string& call) { journal->push_back(name + " " + call); }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation, double) override
    {
        note("willRotate");
    }
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation) override { note("didRotate"); }
};

inline std::shared_ptr<Journaled> journaled(Journal& journal, const char* name)
{
    auto controller = std::make_shared<Journaled>();
    controller->journal = &journal;
    controller->name = name;
    return controller;
}

inline std::shared_ptr<UIKit::Window> showInWindow(const std::shared_ptr<UIKit::ViewController>& root)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

// A finger down and up on the middle of the view, through the window's hit testing.
inline void tap(const std::shared_ptr<UIKit::View>& view)
{
    auto window = view->window();
    window->layoutIfPending();
    auto touch =
        std::make_shared<UIKit::Touch>(window, view->convertPointToView(view->bounds().center(), nullptr));
    window->sendEvent(std::make_shared<UIKit::Event>(UIKit::TouchSet{touch}));
    touch->setPhase(UIKit::TouchPhase::Ended);
    window->sendEvent(std::make_shared<UIKit::Event>(UIKit::TouchSet{touch}));
}

} // namespace ContainerTests
