// The root of a view tree shown on the screen. A window starts hidden; makeKeyAndVisible shows
// it and makes it the key window (the one keyboard input and the application's keyWindow
// name). Visible windows are stacked by window level. Its root view controller's view fills
// it: the application frame (the screen less the status bar) unless the controller wants the
// full screen layout, turned with a quarter or half turn when the interface is in another
// orientation than portrait (the window itself never turns).
//
// The window runs the layout pass of its tree: views that ask for layout make it pending, and
// it runs once on a later turn of the main run loop, or at once when something must read
// settled frames (event dispatch here; painting and dumps call layoutIfPending first).
// It runs the display pass of its tree the same way (View.h): the first change in a turn to
// what it shows makes one pending; the pass settles the layout and counts itself, and what
// shows the screen draws it again when a pass has run since it last drew.
//
// sendEvent delivers touches: a touch that begins is given the view hit testing finds under it,
// and each view then gets its touches' began, moved, ended or cancelled call (which go up the
// responder chain unless handled). The window keeps its first responder.
//
// When the device turns, the application asks each visible window to follow: the topmost
// controller presented over the root decides (on systems 6 and later by shouldAutorotate and
// supportedInterfaceOrientations, before by shouldAutorotateToInterfaceOrientation); the root
// and each presented controller then hear willRotate, the status bar turns (key window
// only), their views are turned and laid out, willAnimateRotation comes inside the rotation's
// animation and didRotate when it ends on the clock (0.4 s a quarter turn, 0.8 s a half).
// Forwarding to child controllers is the containers' business.
#pragma once

#include "platform/uikit/Orientation.h"
#include "platform/uikit/View.h"

#include <cstdint>
#include <memory>

namespace UIKit {

class Screen;
class ViewController;

using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

inline constexpr const char* WindowDidBecomeVisibleNotification = "UIWindowDidBecomeVisibleNotification";
inline constexpr const char* WindowDidBecomeHiddenNotification = "UIWindowDidBecomeHiddenNotification";
inline constexpr const char* WindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* WindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";

class Window : public Foundation::Named<Window, "UIWindow", View> {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    void makeKeyAndVisible();
    virtual void makeKeyWindow();
    bool isKeyWindow() const;
    // Called as the window gains or loses the key role; they post the key notifications.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    WindowLevel windowLevel() const { return m_level; }
    void setWindowLevel(WindowLevel level) { m_level = level; }
    void setHidden(bool hidden) override;
    std::shared_ptr<Screen> screen() const;

    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    virtual void setRootViewController(std::shared_ptr<ViewController> controller);
    // The orientation the window's interface is shown in.
    InterfaceOrientation interfaceOrientation() const;

    virtual void sendEvent(const std::shared_ptr<Event>& event);
    std::shared_ptr<Responder> firstResponder() const { return m_firstResponder.lock(); }
    // The application.
    std::shared_ptr<Responder> nextResponder() const override;

    // The layout pass.
    bool hasPendingLayout() const { return m_layoutPending; }
    void layoutIfPending();

    // The display pass.
    bool hasPendingDisplay() const { return m_displayPending; }
    void displayIfPending();
    // The display passes this window has run.
    uint64_t displayPassCount() const { return m_displayPasses; }
    // The display passes every window of the process has run: what shows the screen draws
    // again when this has moved since it last drew.
    static uint64_t displayPassesRun();

    // Between windows; a null window means the screen.
    Point convertPointToWindow(Point point, const std::shared_ptr<Window>& window) const;
    Point convertPointFromWindow(Point point, const std::shared_ptr<Window>& window) const;
    Rect convertRectToWindow(const Rect& rect, const std::shared_ptr<Window>& window) const;
    Rect convertRectFromWindow(const Rect& rect, const std::shared_ptr<Window>& window) const;

private:
    friend class Application;
    friend class Responder;
    friend class View;
    friend class ViewController;

    void setNeedsLayoutPass();
    void setNeedsDisplayPass();
    void setFirstResponder(std::shared_ptr<Responder> responder) { m_firstResponder = std::move(responder); }
    // A subtree left the window: its first responder, if inside, stops being one.
    void subtreeLeft(View& root);
    // The root controller and the controllers presented over it, bottom to top.
    std::vector<std::shared_ptr<ViewController>> shownControllers() const;
    // Gives a shown controller's view its place for the window's orientation.
    void fitControllerView(ViewController& controller);
    void fitRootViewControllers();
    bool autorotate(InterfaceOrientation orientation, bool leadsStatusBar);

    std::shared_ptr<ViewController> m_rootViewController;
    std::weak_ptr<Responder> m_firstResponder;
    WindowLevel m_level = WindowLevelNormal;
    InterfaceOrientation m_orientation = 0; // not turned yet: the status bar's
    bool m_layoutPending = false;
    // Requests made during a pass are served by it unless they land on views it has passed.
    bool m_inLayoutPass = false;
    bool m_displayPending = false;
    // Changes made while the display pass settles the layout are part of it.
    bool m_inDisplayPass = false;
    uint64_t m_displayPasses = 0;
};

} // namespace UIKit
