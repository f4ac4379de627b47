#include "sdk/zorvelads/takeover/TapDetectingWindow.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Touch.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/takeover/TapDetectingWindowDelegate.h"

#include <algorithm>

namespace {

// How long a single tap waits for a second one before it is reported.
constexpr double SingleTapDelay = 0.5;

} // namespace

TapDetectingWindow::~TapDetectingWindow()
{
    for (auto& pending : m_pendingTaps)
        pending.second->invalidate();
}

std::shared_ptr<TapDetectingWindow>
TapDetectingWindow::initWithViewToObserver(const std::shared_ptr<UIKit::View>& view,
                                           const std::shared_ptr<Foundation::Object>& delegate)
{
    auto window = Foundation::Object::create<TapDetectingWindow>(UIKit::Screen::mainScreen()->bounds());
    window->setViewToObserve(view);
    window->setControllerThatObserves(delegate);
    return window;
}

void TapDetectingWindow::sendEvent(const std::shared_ptr<UIKit::Event>& event)
{
    Named::sendEvent(event);
    if (!m_viewToObserve || !controllerThatObserves() || !event || event->allTouches().size() != 1)
        return;
    const std::shared_ptr<UIKit::Touch>& touch = event->allTouches().front();
    if (touch->phase() != UIKit::TouchPhase::Ended || !touch->view() ||
        !touch->view()->isDescendantOfView(m_viewToObserve))
        return;
    const CoreGraphics::Point at = touch->locationInView(m_viewToObserve);
    ZorvelAdsLog::always("TapPoint = %f, %f", at.x, at.y);
    std::vector<std::string> point{Foundation::format("%f", at.x), Foundation::format("%f", at.y)};
    if (touch->tapCount() >= 2) {
        // The second tap of a double tap at the same point: its first is no single tap.
        std::erase_if(m_pendingTaps, [&](const auto& pending) {
            if (pending.first != point)
                return false;
            pending.second->invalidate();
            return true;
        });
        return;
    }
    if (touch->tapCount() != 1)
        return;
    auto timer = Foundation::RunLoop::main().performAfterDelay(
        this, SingleTapDelay, [weak = weakSelf<TapDetectingWindow>(), point] {
            auto self = weak.lock();
            if (!self)
                return;
            // Every pending tap waits as long: the oldest one at this point is this one.
            auto& pending = self->m_pendingTaps;
            auto it = std::ranges::find(pending, point, [](const auto& entry) { return entry.first; });
            if (it != pending.end())
                pending.erase(it);
            self->forwardTap(point);
        });
    m_pendingTaps.emplace_back(std::move(point), std::move(timer));
}

void TapDetectingWindow::forwardTap(const std::vector<std::string>& point)
{
    if (auto observer = std::dynamic_pointer_cast<TapDetectingWindowDelegate>(controllerThatObserves()))
        observer->userDidTapView(point);
}

void TapDetectingWindow::touchesEnded(const UIKit::TouchSet& touches, const UIKit::Event*)
{
    if (touches.empty())
        return;
    Foundation::NotificationCenter::defaultCenter().post(ZorvelTapWindowTouchEvent, {},
                                                         Foundation::Dictionary{{"touch", touches.front()}});
}
