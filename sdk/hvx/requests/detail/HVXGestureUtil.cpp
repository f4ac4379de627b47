#include "sdk/hvx/requests/detail/HVXGestureUtil.h"

#include "platform/foundation/TimeZone.h"
#include "platform/network/NetworkReachability.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace {

void walk(const std::shared_ptr<UIKit::View>& view, const std::shared_ptr<UIKit::Window>& keyWindow,
          const std::string& stop, Foundation::Array& into)
{
    if (view->isHidden())
        return;
    std::string chain = HVXGestureUtil::viewInheritenceHierarchy(view, 128);
    CoreGraphics::Rect rect = view->convertRectToView(view->frame(), keyWindow);
    into.push_back(Foundation::Dictionary{{"ViewName", chain},
                                          {"x", float(rect.origin.x)},
                                          {"y", float(rect.origin.y)},
                                          {"w", float(rect.size.width)},
                                          {"h", float(rect.size.height)}});
    if (chain == stop)
        return;
    for (const auto& subview : view->subviews())
        walk(subview, keyWindow, stop, into);
}

} // namespace

void HVXGestureUtil::reachability(uint32_t* flags)
{
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto target = SystemConfiguration::NetworkReachability::createWithAddress(zero);
    if (!target || !flags)
        return;
    SystemConfiguration::NetworkReachability::Flags read = *flags;
    target->getFlags(read);
    *flags = read;
}

std::string HVXGestureUtil::viewInheritenceHierarchy(const std::shared_ptr<UIKit::View>& view, size_t maxSize)
{
    if (!view)
        return "";
    std::string chain(view->className());
    std::string name = chain;
    // Up the registered superclasses; a class the registry does not know ends the chain.
    for (int guard = 0; guard < 64; ++guard) {
        auto cls = Runtime::classNamed(name);
        if (!cls || cls->superclassName().empty())
            break;
        name = cls->superclassName();
        chain += ":" + name;
    }
    if (chain.size() > maxSize)
        chain.resize(maxSize);
    return chain;
}

Foundation::Array HVXGestureUtil::walkViews(const std::string& stop)
{
    Foundation::Array views;
    auto application = UIKit::Application::sharedApplication();
    auto keyWindow = application ? application->keyWindow() : nullptr;
    if (keyWindow)
        walk(keyWindow, keyWindow, stop, views);
    return views;
}

int32_t HVXReachabilityFlags(uint32_t* flags)
{
    HVXGestureUtil::reachability(flags);
    return flags ? 1 : 0;
}

Foundation::Array HVXWalkViews(const std::string& stop)
{
    return HVXGestureUtil::walkViews(stop);
}

void HVXMainScreenModeSize(int32_t size[2])
{
    auto screen = UIKit::Screen::mainScreen();
    CoreGraphics::Size mode = screen ? screen->currentModeSize() : CoreGraphics::Size();
    size[0] = std::max<int32_t>(0, int32_t(mode.width));
    size[1] = std::max<int32_t>(0, int32_t(mode.height));
}

int32_t HVXTimeZoneOffsetMinutes()
{
    // The zone the process keeps time in: the system's unless one was set.
    int system = Foundation::TimeZone::local().secondsFromGMT();
    int utc = Foundation::TimeZone::named("UTC").value_or(Foundation::TimeZone::gmt()).secondsFromGMT();
    return (system - utc) / 60 + 1440;
}
