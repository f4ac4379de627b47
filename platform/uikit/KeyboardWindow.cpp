#include "platform/uikit/KeyboardWindow.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/KeyboardHostView.h"
#include "platform/uikit/Screen.h"

namespace UIKit {

using CoreGraphics::Float;

std::shared_ptr<KeyboardWindow> KeyboardWindow::sharedKeyboardWindow()
{
    Foundation::checkMainThread();
    static Foundation::NoDestructor<std::shared_ptr<KeyboardWindow>> s_window([] {
        auto window = std::make_shared<KeyboardWindow>();
        window->addSubview(window->m_host);
        return window;
    }());
    return *s_window;
}

KeyboardWindow::KeyboardWindow()
    : Named(Screen::mainScreen()->bounds()), m_host(std::make_shared<KeyboardHostView>())
{
    // Above the application's windows, below the status bar and the alerts.
    setWindowLevel(WindowLevelNormal + 1);
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, ApplicationDidChangeStatusBarOrientationNotification, {},
        [this](const Foundation::Notification&) { interfaceTurned(); });
}

KeyboardWindow::~KeyboardWindow()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

View::Rect KeyboardWindow::frameFor(bool shown, Float height) const
{
    Rect screen = Screen::mainScreen()->bounds();
    Float w = screen.width();
    Float h = screen.height();
    // The keyboard lies along the interface's bottom edge, wherever the turn puts it.
    switch (Application::sharedApplication()->statusBarOrientation()) {
    case InterfaceOrientationPortraitUpsideDown:
        return {0, shown ? 0 : -height, w, height};
    case InterfaceOrientationLandscapeRight:
        return {shown ? 0 : -height, 0, height, h};
    case InterfaceOrientationLandscapeLeft:
        return {shown ? w - height : w, 0, height, h};
    default:
        return {0, shown ? h - height : h, w, height};
    }
}

View::Rect KeyboardWindow::keyboardFrame() const
{
    return frameFor(m_shown, m_host->sizeThatFits({}).height);
}

void KeyboardWindow::layoutSubviews()
{
    InterfaceOrientation orientation = Application::sharedApplication()->statusBarOrientation();
    Float height = m_host->sizeThatFits({}).height;
    Rect frame = frameFor(m_shown, height);
    m_host->setTransform(transformForOrientation(orientation));
    m_host->setBounds({0, 0, isLandscape(orientation) ? frame.height() : frame.width(), height});
    m_host->setCenter(frame.center());
}

std::shared_ptr<View> KeyboardWindow::hitTest(Point point, const Event* event)
{
    auto hit = Window::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}

void KeyboardWindow::move(const char* willName, const char* didName, const Rect& begin, const Rect& end)
{
    unsigned moveNumber = ++m_moves;
    Foundation::Dictionary userInfo;
    userInfo.set(KeyboardFrameBeginUserInfoKey, CoreGraphics::toString(begin));
    userInfo.set(KeyboardFrameEndUserInfoKey, CoreGraphics::toString(end));
    userInfo.set(KeyboardAnimationDurationUserInfoKey, AnimationDuration);
    userInfo.set(KeyboardAnimationCurveUserInfoKey, ViewAnimationCurveEaseInOut);
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.post(willName, {}, userInfo);
    auto weak = weakSelf<KeyboardWindow>();
    View::animateWithDuration(
        AnimationDuration,
        [this] {
            setNeedsLayout();
            layoutIfNeeded();
        },
        [weak, moveNumber, didName, userInfo](bool) {
            auto window = weak.lock();
            if (!window || window->m_moves != moveNumber)
                return;
            if (!window->m_shown) {
                window->m_host->setContent(nullptr, nullptr, {});
                window->setHidden(true);
            }
            Foundation::NotificationCenter::defaultCenter().post(didName, {}, userInfo);
        });
}

void KeyboardWindow::inputBegan(const std::shared_ptr<Responder>& input, std::shared_ptr<View> inputView,
                                std::shared_ptr<View> accessoryView, const TextInputTraits& traits)
{
    Foundation::checkMainThread();
    Rect begin = keyboardFrame();
    m_owner = input;
    m_hideAfterHandover = false;
    m_host->setContent(std::move(inputView), std::move(accessoryView), traits);
    if (!m_shown)
        begin = frameFor(false, m_host->sizeThatFits({}).height);
    m_shown = true;
    setFrame(Screen::mainScreen()->bounds());
    setHidden(false);
    move(KeyboardWillShowNotification, KeyboardDidShowNotification, begin, keyboardFrame());
}

void KeyboardWindow::inputEnded(const Responder& input)
{
    Foundation::checkMainThread();
    if (!m_shown || m_owner.lock().get() != &input)
        return;
    if (m_handovers > 0) {
        m_hideAfterHandover = true;
        return;
    }
    hide();
}

void KeyboardWindow::hide()
{
    Rect begin = keyboardFrame();
    m_shown = false;
    m_owner.reset();
    move(KeyboardWillHideNotification, KeyboardDidHideNotification, begin, keyboardFrame());
}

void KeyboardWindow::interfaceTurned()
{
    if (!m_shown)
        return;
    // The frame the keyboard had, as the screen saw it before the turn, is gone with the turn:
    // the show pair tells of the keyboard coming in along the new bottom edge.
    Float height = m_host->sizeThatFits({}).height;
    move(KeyboardWillShowNotification, KeyboardDidShowNotification, frameFor(false, height), keyboardFrame());
}

KeyboardWindow::Handover::Handover()
{
    ++sharedKeyboardWindow()->m_handovers;
}

KeyboardWindow::Handover::~Handover()
{
    auto window = sharedKeyboardWindow();
    if (--window->m_handovers == 0 && window->m_hideAfterHandover) {
        window->m_hideAfterHandover = false;
        window->hide();
    }
}

} // namespace UIKit
