#include "platform/uikit/TouchDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace UIKit {

using CoreGraphics::Point;
using CoreGraphics::Rect;
using Result = TouchDriver::Result;

namespace {

// The longest turn of the interface (a half turn).
constexpr double kLongestRotation = 0.8;

Result failure(std::string message)
{
    return {false, std::move(message), nullptr};
}

std::string number(double v)
{
    double whole = std::round(v);
    return std::fabs(v - whole) < 1e-9 ? std::to_string(int64_t(whole)) : std::to_string(v);
}

// How messages name a view: its class, label and tag.
std::string nameOf(const View& view)
{
    std::string name(view.className());
    if (!view.accessibilityLabel().empty())
        name += " \"" + view.accessibilityLabel() + "\"";
    if (view.tag() != 0)
        name += " #" + std::to_string(view.tag());
    return name;
}

// The first view below `view` (not itself) with the tag, depth first in subview order.
std::shared_ptr<View> descendantWithTag(const View& view, int tag)
{
    for (const auto& subview : view.subviews())
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

std::shared_ptr<Responder> firstResponder()
{
    if (auto key = Application::sharedApplication()->keyWindow(); key && key->firstResponder())
        return key->firstResponder();
    auto windows = Painter::shownWindows(nullptr);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto responder = (*it)->firstResponder())
            return responder;
    return nullptr;
}

} // namespace

// Taps.

std::optional<std::pair<std::shared_ptr<Window>, Point>> TouchDriver::windowAt(Point point)
{
    auto windows = Application::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& window = *it;
        window->layoutIfPending();
        Point inWindow = window->convertPointFromWindow(point, nullptr);
        if (window->hitTest(inWindow, nullptr))
            return std::pair{window, inWindow};
    }
    return std::nullopt;
}

void TouchDriver::send(Point point, int phase)
{
    auto touch = m_touch;
    auto window = touch->window();
    if (!window)
        return;
    if (TouchPhase(phase) != TouchPhase::Began)
        touch->moveTo(window->convertPointFromWindow(point, nullptr));
    touch->setPhase(TouchPhase(phase));
    Application::sharedApplication()->sendEvent(std::make_shared<Event>(TouchSet{touch}));
}

void TouchDriver::touchDown(Point point, int tapCount)
{
    Foundation::checkMainThread();
    if (m_touch)
        touchUp(m_touch->locationInView(nullptr));
    auto target = windowAt(point);
    if (!target)
        return;
    m_touch = std::make_shared<Touch>(target->first, target->second, tapCount);
    send(point, int(TouchPhase::Began));
    runUntilIdle();
}

void TouchDriver::touchMove(Point point)
{
    Foundation::checkMainThread();
    if (!m_touch)
        return;
    send(point, int(TouchPhase::Moved));
    runUntilIdle();
}

void TouchDriver::touchUp(Point point)
{
    Foundation::checkMainThread();
    if (!m_touch)
        return;
    send(point, int(TouchPhase::Ended));
    m_touch.reset();
    runUntilIdle();
}

bool TouchDriver::scrollWheel(Point point, CoreGraphics::Float dy)
{
    return scrollWheel(point, Point{0, dy});
}

bool TouchDriver::scrollWheel(Point point, Point delta)
{
    Foundation::checkMainThread();
    auto target = windowAt(point);
    if (!target || (delta.x == 0 && delta.y == 0))
        return false;
    for (auto view = target->first->hitTest(target->second, nullptr); view; view = view->superview()) {
        auto scroller = std::dynamic_pointer_cast<ScrollView>(view);
        if (!scroller || !scroller->isScrollEnabled())
            continue;
        const EdgeInsets& inset = scroller->contentInset();
        const Point least{-inset.left, -inset.top};
        const Point most{
            std::max(least.x, scroller->contentSize().width + inset.right - scroller->bounds().width()),
            std::max(least.y, scroller->contentSize().height + inset.bottom - scroller->bounds().height())};
        const Point offset = scroller->contentOffset();
        // Only the axes the wheel turns move; the other stays where it is.
        const Point moved{delta.x ? std::clamp(offset.x + delta.x, least.x, most.x) : offset.x,
                          delta.y ? std::clamp(offset.y + delta.y, least.y, most.y) : offset.y};
        if (moved == offset)
            continue;
        scroller->setContentOffset(moved);
        runUntilIdle();
        return true;
    }
    return false;
}

Result TouchDriver::tapPoint(Point point)
{
    return tapPoint(point, 1);
}

Result TouchDriver::doubleTapPoint(Point point)
{
    return tapPoint(point, 2);
}

Result TouchDriver::tapPoint(Point point, int taps)
{
    if (!windowAt(point))
        return failure("nothing takes a touch at " + number(point.x) + "," + number(point.y));
    std::shared_ptr<View> view;
    for (int tapCount = 1; tapCount <= taps; ++tapCount) {
        touchDown(point, tapCount);
        view = m_touch ? m_touch->view() : nullptr;
        touchUp(point);
    }
    return {true, {}, view};
}

Result TouchDriver::tapView(const std::shared_ptr<View>& view)
{
    return tapView(view, 1);
}

Result TouchDriver::doubleTapView(const std::shared_ptr<View>& view)
{
    return tapView(view, 2);
}

Result TouchDriver::tapView(const std::shared_ptr<View>& view, int taps)
{
    if (!view)
        return failure("no view to tap");
    auto visible = TreeDump::visibleRect(*view);
    auto window = view->window();
    if (!visible || !window)
        return failure(nameOf(*view) + " is not visible");
    Point point = window->convertPointToWindow(visible->center(), nullptr);
    Result tapped = tapPoint(point, taps);
    if (!tapped.ok)
        return tapped;
    if (!tapped.view || !tapped.view->isDescendantOfView(view))
        return {false,
                "the touch at " + number(point.x) + "," + number(point.y) + " went to " +
                    (tapped.view ? nameOf(*tapped.view) : std::string("no view")) + ", not to " +
                    nameOf(*view),
                tapped.view};
    return tapped;
}

Result TouchDriver::tapLabel(std::string_view label)
{
    for (const auto& view : TreeDump::visibleViews(nullptr))
        if (view->accessibilityLabel() == label)
            return tapView(view);
    return failure("no visible view is labelled \"" + std::string(label) + "\"");
}

Result TouchDriver::tapText(std::string_view text)
{
    for (const auto& view : TreeDump::viewsShowingText(nullptr, text)) {
        auto visible = TreeDump::visibleRect(*view);
        if (auto window = view->window(); visible && window)
            return tapPoint(window->convertPointToWindow(visible->center(), nullptr));
    }
    return failure("no visible view shows \"" + std::string(text) + "\"");
}

Result TouchDriver::tapLink(std::string_view text)
{
    for (const auto& view : TreeDump::visibleViews(nullptr)) {
        auto link = view->rectOfLink(text);
        if (!link)
            continue;
        Rect shown = link->intersection(view->bounds());
        if (shown.isEmpty())
            return failure("the link \"" + std::string(text) + "\" is scrolled out of " + nameOf(*view));
        Point point =
            view->window()->convertPointToWindow(view->convertPointToView(shown.center(), nullptr), nullptr);
        Result tapped = tapPoint(point);
        if (tapped.ok && (!tapped.view || !tapped.view->isDescendantOfView(view)))
            return {false,
                    "the touch on the link \"" + std::string(text) + "\" went to " +
                        (tapped.view ? nameOf(*tapped.view) : std::string("no view")),
                    tapped.view};
        return tapped;
    }
    return failure("no visible web view shows a link \"" + std::string(text) + "\"");
}

std::shared_ptr<View> TouchDriver::viewWithTagPath(std::string_view path, std::string* why)
{
    auto wrong = [&](std::string reason) -> std::shared_ptr<View> {
        if (why)
            *why = std::move(reason);
        return nullptr;
    };
    std::vector<int> tags;
    for (const auto& piece : Foundation::componentsSeparatedByString(path, "/")) {
        if (piece.empty() || piece.find_first_not_of("-0123456789") != std::string::npos)
            return wrong(std::string("\"").append(path) + "\" is no tag path (tags separated by /)");
        tags.push_back(Foundation::intValue(piece));
    }
    auto windows = Painter::shownWindows(nullptr);
    std::string missing;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::shared_ptr<View> at = *it;
        std::string below = "its window";
        for (int tag : tags) {
            auto next = descendantWithTag(*at, tag);
            if (!next) {
                missing = "no view tagged " + std::to_string(tag) + " below " + below;
                at = nullptr;
                break;
            }
            at = next;
            below = std::string("#") + std::to_string(tag);
        }
        if (at)
            return at;
    }
    return wrong(missing.empty() ? "no window is shown" : missing);
}

Result TouchDriver::tapTagPath(std::string_view path)
{
    std::string why;
    auto view = viewWithTagPath(path, &why);
    return view ? tapView(view) : failure(why);
}

// Keys.

Result TouchDriver::typeText(std::string_view text)
{
    Foundation::checkMainThread();
    auto responder = firstResponder();
    auto input = std::dynamic_pointer_cast<KeyInput>(responder);
    if (!input)
        return failure(responder
                           ? std::string(responder->className()) + ", the first responder, takes no text"
                           : "no first responder to type into");
    // One character at a time, as keys are pressed: each UTF-8 sequence whole.
    size_t start = 0;
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            input->insertText(text.substr(start, i - start));
            start = i;
        }
    runUntilIdle();
    return {true, {}, std::dynamic_pointer_cast<View>(responder)};
}

Result TouchDriver::deleteBackward()
{
    Foundation::checkMainThread();
    auto responder = firstResponder();
    auto input = std::dynamic_pointer_cast<KeyInput>(responder);
    if (!input)
        return failure("no first responder takes text");
    input->deleteBackward();
    runUntilIdle();
    return {true, {}, std::dynamic_pointer_cast<View>(responder)};
}

Result TouchDriver::pressAlertButton(std::string_view title)
{
    auto views = TreeDump::visibleViews(nullptr);
    for (const auto& alert : views) {
        Foundation::Dictionary said = TreeDump::facts(*alert);
        const Foundation::Value& facts = said["alert"];
        if (facts.isNull())
            continue;
        for (const auto& view : views) {
            if (view == alert || !view->isDescendantOfView(alert))
                continue;
            Foundation::Dictionary button = TreeDump::facts(*view);
            if (button["text"].stringValue() == title || view->accessibilityLabel() == title)
                return tapView(view);
        }
        std::vector<std::string> buttons;
        for (const auto& name : facts["buttons"].array())
            buttons.push_back(name.stringValue());
        return failure("the alert \"" + facts["title"].stringValue() + "\" has no button \"" +
                       std::string(title) +
                       "\" (its buttons: " + Foundation::componentsJoinedByString(buttons, ", ") + ")");
    }
    return failure("no alert is shown");
}

// Device, time and memory.

void TouchDriver::rotate(DeviceOrientation orientation)
{
    Foundation::checkMainThread();
    Device::currentDevice()->setOrientation(orientation);
    wait(kLongestRotation);
}

void TouchDriver::wait(double seconds)
{
    Foundation::checkMainThread();
    if (seconds <= 0)
        return runUntilIdle();
    if (Foundation::Clock::isManual())
        return Foundation::advanceManualClockAndRun(seconds);
    Foundation::RunLoop::main().runUntil([] { return false; },
                                         std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    runUntilIdle();
}

void TouchDriver::postMemoryWarning()
{
    Application::sharedApplication()->receiveMemoryWarning();
    runUntilIdle();
}

void TouchDriver::runUntilIdle()
{
    Foundation::checkMainThread();
    Foundation::runMainLoopUntilIdle();
}

} // namespace UIKit
