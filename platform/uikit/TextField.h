// A one-line text input (UITextField): its text, or a grey placeholder while it has none, in
// one font, colour and alignment, set within a border of one of the platform's styles, with a
// clear button at its right end when the clear-button mode says so. Secure entry shows a dot
// for each character.
//
// Editing follows the platform. A tap (or code) makes the field first responder once the
// delegate agrees (textFieldShouldBeginEditing); then the delegate hears
// textFieldDidBeginEditing, "UITextFieldTextDidBeginEditingNotification" is posted with the
// field as object, and the keyboard shows with the field's input and accessory views and
// traits. Each edit the keyboard makes (insertText at the end of the text, deleteBackward) goes
// through textFieldShouldChangeCharactersInRange with the UTF-16 range it replaces; an edit
// that changes the text posts "UITextFieldTextDidChangeNotification". The return key (a typed
// "\n") asks textFieldShouldReturn and nothing more; the field stays first responder unless
// someone resigns it. The clear button asks textFieldShouldClear, then empties the text as an
// edit would. Ending (asked through textFieldShouldEndEditing, unless the field leaves its
// window) tells textFieldDidEndEditing, posts "UITextFieldTextDidEndEditingNotification" and
// lets the keyboard go. Text set by code tells nobody. Main-thread objects.
#pragma once

#include "platform/uikit/Font.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TextFieldDelegate.h"
#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace UIKit {

inline constexpr const char* TextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

class TextField : public Foundation::Named<TextField, "UITextField", View>, public KeyInput {
public:
    TextField();
    explicit TextField(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    // Helvetica 12 unless set; setting none restores it.
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<Font> font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool isEnabled() const { return m_enabled; }
    // A field that is disabled while it is edited ends the editing.
    void setEnabled(bool enabled);

    // The keyboard the field asks for.
    TextAutocapitalizationType autocapitalizationType() const { return m_traits.autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType type)
    {
        m_traits.autocapitalizationType = type;
    }
    TextAutocorrectionType autocorrectionType() const { return m_traits.autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType type) { m_traits.autocorrectionType = type; }
    KeyboardType keyboardType() const { return m_traits.keyboardType; }
    void setKeyboardType(KeyboardType type) { m_traits.keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_traits.returnKeyType = type; }
    bool isSecureTextEntry() const { return m_traits.secureTextEntry; }
    void setSecureTextEntry(bool secure);

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    std::shared_ptr<View> inputView() const override { return m_inputView; }
    void setInputView(std::shared_ptr<View> view) { m_inputView = std::move(view); }
    std::shared_ptr<View> inputAccessoryView() const override { return m_inputAccessoryView; }
    void setInputAccessoryView(std::shared_ptr<View> view) { m_inputAccessoryView = std::move(view); }

    // Editing.
    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return m_enabled; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasText() const override { return !m_text.empty(); }
    // Typed at the end of the text while the field is edited; each "\n" is the return key.
    void insertText(std::string_view text) override;
    void deleteBackward() override;

    // Where the clear button is, in the field's coordinates, while it shows; empty otherwise.
    Rect clearButtonRect() const;

    // A tap on the clear button clears; anywhere else it makes the field first responder.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "text" (a dot for each character with secure entry), "placeholder", "font", "textColor".
    void describe(Foundation::Dictionary& facts) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void replace(Foundation::Range range, std::string_view replacement);
    void returnKeyPressed();
    void clearPressed();
    bool showsClearButton() const;
    // The text as it is shown.
    std::string shownText() const;
    // Where the text (or the placeholder) goes.
    Rect textRect() const;

    std::string m_text;
    std::string m_placeholder;
    std::shared_ptr<Font> m_font;
    Color m_textColor = Color::blackColor();
    TextAlignment m_textAlignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    TextInputTraits m_traits;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_inputAccessoryView;
    bool m_enabled = true;
    bool m_editing = false;
};

} // namespace UIKit
