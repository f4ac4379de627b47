// A block of text in one font and colour, wrapped at words within the view, that the user can
// edit when it is editable (UITextView). It is a scroll view: the text, set 8 points in from
// the content's edges, is its content, as tall as the wrapped text (the layout pass measures
// it), and scrolls when it is taller than the view; the content insets leave room around it as
// any scroll view's do.
//
// Editing follows the platform: becoming first responder (the user tapping it, or code) asks
// the delegate textViewShouldBeginEditing first; then the delegate hears
// textViewDidBeginEditing, "UITextViewTextDidBeginEditingNotification" is posted with the view as
// object, and the keyboard shows with the input and accessory views. Each edit the keyboard
// makes (insertText, deleteBackward; the return key types a line break) goes through the
// delegate's textViewShouldChangeTextInRange with the UTF-16 range it replaces; an edit that changes
// the text is followed by textViewDidChange and "UITextViewTextDidChangeNotification". Ending
// (asked through textViewShouldEndEditing, unless the view leaves its window) tells
// textViewDidEndEditing, posts "UITextViewTextDidEndEditingNotification" and lets the keyboard
// go. Text set by code tells nobody. Main-thread objects.
#pragma once

#include "platform/uikit/Font.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TextViewDelegate.h"

#include <memory>
#include <string>

namespace UIKit {

inline constexpr const char* TextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

class TextView : public Foundation::Named<TextView, "UITextView", ScrollView>, public KeyInput {
public:
    TextView();
    explicit TextView(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // Helvetica 12 unless set; setting none restores it.
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<Font> font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    // A view that stops being editable while it is edited ends the editing.
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    std::shared_ptr<View> inputView() const override { return m_inputView; }
    void setInputView(std::shared_ptr<View> view) { m_inputView = std::move(view); }
    std::shared_ptr<View> inputAccessoryView() const override { return m_inputAccessoryView; }
    void setInputAccessoryView(std::shared_ptr<View> view) { m_inputAccessoryView = std::move(view); }

    // Editing.
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasText() const override { return !m_text.empty(); }
    // Typed at the end of the text, while the view is first responder.
    void insertText(std::string_view text) override;
    void deleteBackward() override;

    // A tap makes an editable view first responder.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    // The content: as wide as the view, as tall as the text.
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "text", "font", "textColor".
    void describe(Foundation::Dictionary& facts) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void replace(Foundation::Range range, std::string_view replacement);
    // The text changed, or how it is set: measure and draw it again.
    void textChanged();
    // Where the text is set, in content coordinates, for a view of `width`.
    Rect textRect(CoreGraphics::Float width) const;

    std::string m_text;
    std::shared_ptr<Font> m_font;
    Color m_textColor = Color::blackColor();
    TextAlignment m_textAlignment = TextAlignment::Left;
    bool m_editable = true;
    std::weak_ptr<TextViewDelegate> m_delegate;
    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_inputAccessoryView;
};

} // namespace UIKit
