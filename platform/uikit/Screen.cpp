#include "platform/uikit/Screen.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"

namespace UIKit {

std::shared_ptr<Screen> Screen::mainScreen()
{
    // Threads still working while the process ends ask for it too: it is never destroyed.
    static Foundation::NoDestructor<std::shared_ptr<Screen>> s_screen(std::make_shared<Screen>());
    return *s_screen;
}

CoreGraphics::Rect Screen::bounds() const
{
    auto profile = System::DeviceProfile::current();
    return {0, 0, profile.screenWidth, profile.screenHeight};
}

double Screen::scale() const
{
    return System::DeviceProfile::current().scale;
}

CoreGraphics::Size Screen::currentModeSize() const
{
    auto profile = System::DeviceProfile::current();
    return {profile.screenWidth * profile.scale, profile.screenHeight * profile.scale};
}

CoreGraphics::Rect Screen::applicationFrame() const
{
    CoreGraphics::Rect b = bounds();
    CoreGraphics::Rect bar = Application::sharedApplication()->statusBarFrame();
    if (bar.isEmpty())
        return b;
    if (bar.width() >= b.width()) // along the top or the bottom edge
        return {0, bar.minY() > 0 ? 0 : bar.height(), b.width(), b.height() - bar.height()};
    return {bar.minX() > 0 ? 0 : bar.width(), 0, b.width() - bar.width(), b.height()};
}

} // namespace UIKit
