// UIKeyInput: what the keyboard types into. A responder that edits text (a text field, a text
// view) implements it beside its responder class; the keyboard — here the touch driver and the
// shell's desktop window — sends it to the first responder: each typed character through
// insertText, the return key as insertText("\n"), as the platform's keyboard does, and the
// delete key through deleteBackward.
#pragma once

#include <string_view>

namespace UIKit {

class KeyInput {
public:
    virtual ~KeyInput() = default;

    virtual bool hasText() const = 0;
    virtual void insertText(std::string_view text) = 0;
    virtual void deleteBackward() = 0;
};

} // namespace UIKit
