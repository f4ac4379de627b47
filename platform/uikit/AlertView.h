// A modal message box (UIAlertView): a title, a message and a row or a column of buttons in a
// rounded dark-blue box, centred over a dimmed screen in a window of its own above every other
// (AlertOverlayWindow), which takes the key role while the alert is up.
//
// A message too long for the room the screen leaves scrolls inside the alert, under the title and
// above the buttons, which stay where they are: a finger drags it like any scroll view's
// content, and a cut line at the bottom edge shows there is more.
//
// Buttons are numbered in the order they were added: the cancel button given at creation is 0
// and the other titles follow; cancelButtonIndex can name any button later (-1: none). Each is
// a subview of the alert, labelled with its title for the touch driver. Two buttons stand side
// by side, the cancel button on the left; otherwise they stand in a column, the cancel button
// at the bottom.
//
// show tells the delegate willPresentAlertView, puts the alert up, and didPresentAlertView
// follows 0.3 s later on the clock. A tap on a button (or clickButtonAtIndex) tells the
// delegate alertViewClickedButtonAtIndex and then dismisses the alert with that button,
// animated, unless the delegate dismissed it already. Dismissing (dismissWithClickedButtonIndex,
// what code calls) tells the delegate alertViewWillDismissWithButtonIndex at once and
// alertViewDidDismissWithButtonIndex when the alert is gone: 0.2 s later on the clock when
// animated, at once otherwise; as on the platform, it does not tell
// alertViewClickedButtonAtIndex. An alert is visible from show until it is gone.
//
// show runs through the runtime hook point "show" of "UIAlertView" (Runtime::Hook, taking the
// alert as its object), so that a host can watch every alert put up, whoever shows it: the
// shell writes each one's title and message to its output.
//
// Every alert shown and not yet gone is kept, in the order shown, by a process-wide list
// (visibleAlerts), which also keeps it alive while it is up, as the platform does. Only the
// newest one is on screen: an older one waits, hidden, until those shown after it are gone.
// Main-thread objects.
#pragma once

#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace UIKit {

class AlertOverlayWindow;
class ScrollView;

class AlertView : public Foundation::Named<AlertView, "UIAlertView", View> {
public:
    static constexpr double PresentationDuration = 0.3;
    static constexpr double DismissalDuration = 0.2;

    AlertView();
    // initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& message() const { return m_message; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Answers the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // Empty for an index that names no button.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index);
    // The first button that is not the cancel button; -1 when there is none.
    int firstOtherButtonIndex() const;

    bool isVisible() const { return m_visible; }
    void show();
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    // What a tap on the button does. Nothing while the alert is not up or is going.
    void clickButtonAtIndex(int buttonIndex);
    // Where the button is, in the alert's coordinates; nothing for an index that names none.
    // Each button is a subview there, with its title as accessibility label.
    std::optional<Rect> buttonFrameAtIndex(int buttonIndex) const;

    // The alerts shown and not yet gone, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    // 284 points wide; as tall as its texts and buttons, within `size.height`.
    Size sizeThatFits(Size size) const override;
    // The buttons are subviews of their own, tapped like any view.
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "alert": {"title", "message", "buttons": [titles by index]}; each button says its title
    // as its "text".
    void describe(Foundation::Dictionary& facts) const override;

private:
    friend struct AlertViewHookPoints;
    struct Layout {
        Rect title;
        // The message's room; its whole text is `messageHeight` high and scrolls in the room
        // when that is taller.
        Rect message;
        CoreGraphics::Float messageHeight = 0;
        // By button index.
        std::vector<Rect> buttons;
        CoreGraphics::Float height = 0;
    };
    // Where everything goes in an alert of this width, the message's room cut to what fits in
    // `maximumHeight`.
    Layout layoutFor(CoreGraphics::Float width, CoreGraphics::Float maximumHeight) const;
    // Puts the message's scroll view in the message's room (hidden without a message).
    void layoutMessage(const Layout& layout);
    void contentChanged();
    void finishDismissal(int buttonIndex);
    // What show does, behind its hook point.
    void present();

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    int m_cancelButtonIndex = -1;
    bool m_visible = false;
    bool m_dismissing = false;
    // Counts showings, so that a did-present of an earlier showing is dropped.
    unsigned m_showings = 0;
    std::shared_ptr<AlertOverlayWindow> m_window;
    // The message's scroll view and the view that draws the text inside it, made by the first
    // layout with a message.
    std::shared_ptr<ScrollView> m_messageScroller;
    std::shared_ptr<View> m_messageText;
    std::weak_ptr<Window> m_previousKeyWindow;
};

} // namespace UIKit
