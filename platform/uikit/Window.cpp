#include "platform/uikit/Window.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/ViewController.h"

namespace UIKit {

namespace {

void postWindowNotification(const char* name, const std::shared_ptr<Window>& window)
{
    Foundation::NotificationCenter::defaultCenter().post(name, Foundation::Value(window));
}

// Form and page sheets cover only part of the tablet's screen; everywhere else a presented
// controller covers its presenter.
bool isSheetOnTablet(const ViewController& controller)
{
    int style = controller.modalPresentationStyle();
    return (style == ModalPresentationStyleFormSheet || style == ModalPresentationStylePageSheet) &&
           Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

} // namespace

Window::Window() : Window(Rect{}) {}

Window::Window(const Rect& frame) : Named(frame)
{
    layer()->setHidden(true);
}

Window::~Window() = default;

std::shared_ptr<Screen> Window::screen() const
{
    return Screen::mainScreen();
}

// Visibility and the key role.

void Window::setHidden(bool hidden)
{
    Foundation::checkMainThread();
    if (hidden == isHidden())
        return;
    View::setHidden(hidden);
    auto self = this->self<Window>();
    auto application = Application::sharedApplication();
    auto root = m_rootViewController;
    if (!hidden) {
        application->windowShown(self);
        if (root) {
            root->beginAppearanceTransition(true, false);
            root->endAppearanceTransition();
        }
        postWindowNotification(WindowDidBecomeVisibleNotification, self);
    } else {
        if (isKeyWindow())
            resignKeyWindow();
        application->windowHidden(*this);
        if (root) {
            root->beginAppearanceTransition(false, false);
            root->endAppearanceTransition();
        }
        postWindowNotification(WindowDidBecomeHiddenNotification, self);
    }
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    Foundation::checkMainThread();
    auto application = Application::sharedApplication();
    auto old = application->keyWindow();
    if (old.get() == this)
        return;
    if (old)
        old->resignKeyWindow();
    application->setKeyWindow(self<Window>());
    becomeKeyWindow();
}

bool Window::isKeyWindow() const
{
    return Application::sharedApplication()->keyWindow().get() == this;
}

void Window::becomeKeyWindow()
{
    postWindowNotification(WindowDidBecomeKeyNotification, self<Window>());
}

void Window::resignKeyWindow()
{
    auto application = Application::sharedApplication();
    if (application->keyWindow().get() == this)
        application->setKeyWindow(nullptr);
    postWindowNotification(WindowDidResignKeyNotification, self<Window>());
}

// The root controller.

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    Foundation::checkMainThread();
    if (controller == m_rootViewController)
        return;
    bool visible = !isHidden();
    if (auto old = m_rootViewController) {
        if (visible)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    auto root = m_rootViewController;
    if (!root)
        return;
    auto view = root->view();
    fitControllerView(*root);
    if (visible)
        root->beginAppearanceTransition(true, false);
    addSubview(view);
    if (visible)
        root->endAppearanceTransition();
}

InterfaceOrientation Window::interfaceOrientation() const
{
    return m_orientation ? m_orientation : Application::sharedApplication()->statusBarOrientation();
}

std::vector<std::shared_ptr<ViewController>> Window::shownControllers() const
{
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (auto controller = m_rootViewController; controller; controller = controller->m_presented)
        controllers.push_back(controller);
    return controllers;
}

void Window::fitControllerView(ViewController& controller)
{
    if (!controller.isViewLoaded())
        return;
    auto view = controller.view();
    auto application = Application::sharedApplication();
    auto screen = Screen::mainScreen();
    InterfaceOrientation orientation = interfaceOrientation();
    bool fullScreen = controller.wantsFullScreenLayout() || application->isStatusBarHidden();
    Rect area = convertRectFromWindow(fullScreen ? screen->bounds() : screen->applicationFrame(), nullptr);
    Size size = isLandscape(orientation) ? Size{area.height(), area.width()} : area.size;
    if (controller.m_presenting.lock() && isSheetOnTablet(controller))
        size = controller.modalPresentationStyle() == ModalPresentationStyleFormSheet
                   ? Size{540, 620}
                   : Size{768, size.height};
    view->setTransform(transformForOrientation(orientation));
    view->setBounds({view->bounds().origin, size});
    view->setCenter(area.center());
}

void Window::fitRootViewControllers()
{
    for (const auto& controller : shownControllers())
        fitControllerView(*controller);
}

bool Window::autorotate(InterfaceOrientation orientation, bool leadsStatusBar)
{
    auto controllers = shownControllers();
    InterfaceOrientation old = interfaceOrientation();
    if (controllers.empty() || orientation == old || !controllers.back()->allowsRotationTo(orientation))
        return false;
    bool halfTurn =
        old + orientation == InterfaceOrientationPortrait + InterfaceOrientationPortraitUpsideDown ||
        old + orientation == InterfaceOrientationLandscapeRight + InterfaceOrientationLandscapeLeft;
    double duration = halfTurn ? 0.8 : 0.4;
    for (const auto& controller : controllers)
        controller->willRotateToInterfaceOrientation(orientation, duration);
    if (leadsStatusBar)
        Application::sharedApplication()->setStatusBarOrientation(orientation, true);
    m_orientation = orientation;
    for (const auto& controller : controllers)
        fitControllerView(*controller);
    layoutIfPending();
    View::animateWithDuration(
        duration,
        [&] {
            for (const auto& controller : controllers)
                controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
        },
        [controllers, old](bool) {
            for (const auto& controller : controllers)
                controller->didRotateFromInterfaceOrientation(old);
        });
    return true;
}

// Layout, first responder, events.

void Window::setNeedsLayoutPass()
{
    if (m_layoutPending || m_inLayoutPass)
        return;
    auto weak = weakSelf<Window>();
    if (weak.expired())
        return;
    m_layoutPending = true;
    Dispatch::Queue::main().async([weak] {
        if (auto window = weak.lock())
            window->layoutIfPending();
    });
}

void Window::layoutIfPending()
{
    Foundation::checkMainThread();
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    m_inLayoutPass = true;
    layoutIfNeeded();
    m_inLayoutPass = false;
    if (needsLayout() || m_descendantNeedsLayout)
        setNeedsLayoutPass();
}

namespace {

// Main thread only, as every window is.
uint64_t s_displayPassesRun = 0;

} // namespace

void Window::setNeedsDisplayPass()
{
    if (m_displayPending || m_inDisplayPass)
        return;
    auto weak = weakSelf<Window>();
    if (weak.expired())
        return;
    m_displayPending = true;
    Dispatch::Queue::main().async([weak] {
        if (auto window = weak.lock())
            window->displayIfPending();
    });
}

void Window::displayIfPending()
{
    Foundation::checkMainThread();
    if (!m_displayPending)
        return;
    m_displayPending = false;
    m_inDisplayPass = true;
    layoutIfPending();
    m_inDisplayPass = false;
    ++m_displayPasses;
    ++s_displayPassesRun;
}

uint64_t Window::displayPassesRun()
{
    Foundation::checkMainThread();
    return s_displayPassesRun;
}

void Window::subtreeLeft(View& root)
{
    auto responder = m_firstResponder.lock();
    if (!responder)
        return;
    auto view = std::dynamic_pointer_cast<View>(responder);
    if (auto controller = std::dynamic_pointer_cast<ViewController>(responder);
        controller && controller->isViewLoaded())
        view = controller->view();
    if (view && view->isDescendantOfView(root.self<View>())) {
        m_firstResponder.reset();
        responder->didResignFirstResponder();
    }
}

std::shared_ptr<Responder> Window::nextResponder() const
{
    return Application::sharedApplication();
}

void Window::sendEvent(const std::shared_ptr<Event>& event)
{
    Foundation::checkMainThread();
    if (!event)
        return;
    layoutIfPending();
    auto self = this->self<Window>();
    struct Delivery {
        std::shared_ptr<View> view;
        TouchPhase phase;
        TouchSet touches;
    };
    std::vector<Delivery> deliveries;
    auto touches = event->touchesForWindow(self);
    for (const auto& touch : touches)
        if (touch->phase() == TouchPhase::Began && !touch->view())
            touch->setView(hitTest(touch->locationInView(nullptr), event.get()));
    // Gesture recognisers see the touches first; one that recognises may take them from the
    // views, which then see them cancelled.
    for (const auto& [touch, seen] : GestureRecognizer::deliverTouches(*event, touches)) {
        TouchPhase phase = seen;
        auto view = touch->view();
        if (!view || phase == TouchPhase::Stationary)
            continue;
        auto it = std::find_if(deliveries.begin(), deliveries.end(),
                               [&](const Delivery& d) { return d.view == view && d.phase == phase; });
        if (it == deliveries.end())
            deliveries.push_back({view, phase, {touch}});
        else
            it->touches.push_back(touch);
    }
    for (const auto& delivery : deliveries) {
        switch (delivery.phase) {
        case TouchPhase::Began:
            delivery.view->touchesBegan(delivery.touches, event.get());
            break;
        case TouchPhase::Moved:
            delivery.view->touchesMoved(delivery.touches, event.get());
            break;
        case TouchPhase::Ended:
            delivery.view->touchesEnded(delivery.touches, event.get());
            break;
        case TouchPhase::Cancelled:
            delivery.view->touchesCancelled(delivery.touches, event.get());
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

// Coordinates between windows and the screen.

View::Point Window::convertPointToWindow(Point point, const std::shared_ptr<Window>& window) const
{
    return window ? convertPointToView(point, window) : toScreen().apply(point);
}

View::Point Window::convertPointFromWindow(Point point, const std::shared_ptr<Window>& window) const
{
    return window ? convertPointFromView(point, window) : toScreen().inverted().apply(point);
}

View::Rect Window::convertRectToWindow(const Rect& rect, const std::shared_ptr<Window>& window) const
{
    return window ? convertRectToView(rect, window) : toScreen().apply(rect);
}

View::Rect Window::convertRectFromWindow(const Rect& rect, const std::shared_ptr<Window>& window) const
{
    return window ? convertRectFromView(rect, window) : toScreen().inverted().apply(rect);
}

} // namespace UIKit
