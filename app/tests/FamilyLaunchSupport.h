// A device family's interface shown as the application's launch shows it, without the rest of
// the launch: the catalogue stack opened in the test's home, the family made the current one,
// its root controllers built and its root shown in the black, screen-sized key window.
#pragma once

#include "app/DeviceFamily.h"
#include "app/tests/CatalogueStackSupport.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <memory>

namespace FamilyTesting {

// The family made current and shown in the key window, on the stack the test already opened.
inline std::shared_ptr<UIKit::Window> show(const std::shared_ptr<DeviceFamily>& family)
{
    DeviceFamily::setCurrent(family);
    auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->setBackgroundColor(UIKit::Color::blackColor());
    family->setupAppearance();
    window->setRootViewController(family->rootViewController());
    window->makeKeyAndVisible();
    return window;
}

// The window that shows the family; none when the stack did not open.
inline std::shared_ptr<UIKit::Window> launch(const std::shared_ptr<DeviceFamily>& family)
{
    if (StoreTesting::openCatalogueStack().empty())
        return nullptr;
    return show(family);
}

} // namespace FamilyTesting
