// The on-screen keyboard. It lives in the view tree as a window of its own, screen-sized above
// the application's windows, so painting and the dump show it; the platform keeps its keyboard
// in a private window class, and this window answers that class's name ("UITextEffectsWindow")
// as our documented equivalent. The window passes every touch that lands outside the keyboard
// on to the windows below it.
//
// A text input that becomes first responder asks for the keyboard (inputBegan) with its input
// view, accessory view and traits; the keyboard's host view (KeyboardHostView) shows them,
// turned for the interface orientation along the interface's bottom edge. One that stops being
// first responder lets it go (inputEnded), which hides it, unless another text input is taking
// over within the same call (Handover), where the keyboard stays and shows the new content.
//
// Around each move the keyboard posts, with no object:
//     showing: UIKeyboardWillShowNotification, then UIKeyboardDidShowNotification
//     hiding:  UIKeyboardWillHideNotification, then UIKeyboardDidHideNotification
// the "did" one 0.25 s later on the clock (when the keyboard has not moved again meanwhile). Their
// user info holds the keyboard's frames before and after, in screen coordinates as rectangle
// texts ("{{0, 264}, {320, 216}}", CoreGraphics::rectFromString reads them), the duration 0.25
// and the ease-in-out curve. Turning the interface while the keyboard is shown posts the show
// pair again with the turned frames. Main thread only.
#pragma once

#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/Window.h"

#include <memory>

namespace UIKit {

class KeyboardHostView;

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class KeyboardWindow : public Foundation::Named<KeyboardWindow, "UITextEffectsWindow", Window> {
public:
    static constexpr double AnimationDuration = 0.25;

    static std::shared_ptr<KeyboardWindow> sharedKeyboardWindow();

    KeyboardWindow();
    ~KeyboardWindow() override;

    // The text input the keyboard serves; none while it is hidden.
    std::shared_ptr<Responder> owner() const { return m_owner.lock(); }
    bool isKeyboardShown() const { return m_shown; }
    // In screen coordinates: where the keyboard is while shown, or waits while hidden (just
    // beyond the interface's bottom edge).
    Rect keyboardFrame() const;
    const std::shared_ptr<KeyboardHostView>& hostView() const { return m_host; }

    // Called by text inputs as they become and stop being first responder.
    void inputBegan(const std::shared_ptr<Responder>& input, std::shared_ptr<View> inputView,
                    std::shared_ptr<View> accessoryView, const TextInputTraits& traits);
    void inputEnded(const Responder& input);

    // Held by a text input while it becomes first responder: the input it replaces lets the
    // keyboard go without hiding it. If no text input took the keyboard by the end, it hides.
    class Handover {
    public:
        Handover();
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;
    };

    // Touches on the window itself (outside the keyboard) go through to the windows below.
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void layoutSubviews() override;

private:
    Rect frameFor(bool shown, CoreGraphics::Float height) const;
    void hide();
    // Posts the will notification now and the did one when the move ends, unless the keyboard
    // moves again before.
    void move(const char* willName, const char* didName, const Rect& begin, const Rect& end);
    void interfaceTurned();

    std::shared_ptr<KeyboardHostView> m_host;
    std::weak_ptr<Responder> m_owner;
    bool m_shown = false;
    // Counts moves, so a move's end that another move overtook is dropped.
    unsigned m_moves = 0;
    int m_handovers = 0;
    bool m_hideAfterHandover = false;
};

} // namespace UIKit
