// The window of a full-screen ad: it delivers touches as any window does and then reports
// single taps on the view it watches (viewToObserve) to its observer (controllerThatObserves,
// not kept alive by the window) half a second after the finger lifts. A second tap at the same
// point within that half second takes the pending report back, so a double tap is never
// reported as a single one. Touches that end on the window itself are posted as
// "ZorvelTapWindowTouchEvent" (user info "touch"), which the video player listens for.
//
//     auto window = Foundation::Object::create<TapDetectingWindow>(screenBounds);
//     window->setViewToObserve(adView);
//     window->setControllerThatObserves(adView); // answers userDidTapView when it is a
//                                                 // TapDetectingWindowDelegate
//
// Main-thread object.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/uikit/Window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* ZorvelTapWindowTouchEvent = "ZorvelTapWindowTouchEvent";

class TapDetectingWindow : public Foundation::Named<TapDetectingWindow, "TapDetectingWindow", UIKit::Window> {
public:
    using Named::Named;
    ~TapDetectingWindow() override;

    // initWithViewToObserver:andDelegate: a window of the main screen's size watching the view.
    static std::shared_ptr<TapDetectingWindow>
    initWithViewToObserver(const std::shared_ptr<UIKit::View>& view,
                           const std::shared_ptr<Foundation::Object>& delegate);

    const std::shared_ptr<UIKit::View>& viewToObserve() const { return m_viewToObserve; }
    void setViewToObserve(std::shared_ptr<UIKit::View> view) { m_viewToObserve = std::move(view); }
    std::shared_ptr<Foundation::Object> controllerThatObserves() const
    {
        return m_controllerThatObserves.lock();
    }
    void setControllerThatObserves(const std::shared_ptr<Foundation::Object>& observer)
    {
        m_controllerThatObserves = observer;
    }

    void sendEvent(const std::shared_ptr<UIKit::Event>& event) override;
    // Hands the tap's point to the observer when it is a TapDetectingWindowDelegate.
    void forwardTap(const std::vector<std::string>& point);
    void touchesEnded(const UIKit::TouchSet& touches, const UIKit::Event* event) override;

private:
    // Single taps waiting for their half second, by point.
    std::vector<std::pair<std::vector<std::string>, std::shared_ptr<Foundation::Timer>>> m_pendingTaps;
    std::shared_ptr<UIKit::View> m_viewToObserve;
    std::weak_ptr<Foundation::Object> m_controllerThatObserves;
};
