// What text fields and text views share as they are edited: beginning and ending as their
// delegates allow, with the keyboard following and the begin/end notifications posted, and the
// edits a keyboard makes to the text, in the UTF-16 ranges the platform gives to the inputs'
// delegates. The caret stays at the end of the text: typing appends there, and the delete key
// takes away the last character (a whole code point, so an emoji outside the basic plane goes
// as its two UTF-16 units).
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/TextInputTraits.h"

#include <string>
#include <string_view>

namespace UIKit::detail {

// A text field's or text view's font until one is set.
inline std::shared_ptr<Font> defaultTextInputFont()
{
    return Font::fontWithName("Helvetica", 12);
}

// Where typed text goes: the empty range at the caret.
inline Foundation::Range caretRange(std::string_view text)
{
    return {Foundation::utf16Length(text), 0};
}

// What the delete key removes: the last character; the empty range at 0 for an empty text.
inline Foundation::Range lastCharacterRange(std::string_view text)
{
    size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0)
        --start;
    size_t location = Foundation::utf16Length(text.substr(0, start));
    return {location, Foundation::utf16Length(text) - location};
}

inline std::string replacingRange(std::string_view text, Foundation::Range range,
                                  std::string_view replacement)
{
    return Foundation::substringToUTF16(text, range.location) + std::string(replacement) +
           Foundation::substringFromUTF16(text, range.end());
}

// An edit of `text`, made once `allowed(range, replacement)` agrees; true when the text changed.
template <class Allowed>
bool applyEdit(std::string& text, Foundation::Range range, std::string_view replacement, Allowed&& allowed)
{
    if (!allowed(range, std::string(replacement)))
        return false;
    auto edited = replacingRange(text, range, replacement);
    if (edited == text)
        return false;
    text = std::move(edited);
    return true;
}

// Becoming first responder as a text input does: in a window, when it can, once its delegate
// agrees (`shouldBegin`); the keyboard stays up when the input takes over from another one.
// `become` is the responder's own becoming.
template <class ShouldBegin, class Become>
bool beginEditing(const View& input, ShouldBegin&& shouldBegin, Become&& become)
{
    Foundation::checkMainThread();
    if (input.isFirstResponder())
        return true;
    if (!input.canBecomeFirstResponder() || !input.window() || !shouldBegin())
        return false;
    KeyboardWindow::Handover handover;
    return become();
}

// Resigning, once the delegate agrees (`shouldEnd`).
template <class ShouldEnd, class Resign>
bool endEditing(const View& input, ShouldEnd&& shouldEnd, Resign&& resign)
{
    Foundation::checkMainThread();
    if (!input.isFirstResponder())
        return true;
    return shouldEnd() && resign();
}

// After the delegate heard of it: the notification, then the keyboard.
inline void editingBegan(View& input, const char* notification, const TextInputTraits& traits)
{
    Foundation::NotificationCenter::defaultCenter().post(notification, Foundation::Value(input.self<View>()));
    KeyboardWindow::sharedKeyboardWindow()->inputBegan(input.self<Responder>(), input.inputView(),
                                                       input.inputAccessoryView(), traits);
}

inline void editingEnded(View& input, const char* notification)
{
    Foundation::NotificationCenter::defaultCenter().post(notification, Foundation::Value(input.self<View>()));
    KeyboardWindow::sharedKeyboardWindow()->inputEnded(input);
}

} // namespace UIKit::detail
