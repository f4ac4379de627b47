// What a keyboard types into (UIKeyInput): the first responder's text, a character or a whole
// text at a time, the delete key, and the return key, which the platform's keyboard sends as a
// line break. Text fields and text views take it; the touch driver and the desktop window type
// into whatever first responder takes it.
#pragma once

#include <string_view>

namespace UIKit {

class KeyInput {
public:
    virtual ~KeyInput() = default;

    virtual bool hasText() const = 0;
    virtual void insertText(std::string_view text) = 0;
    virtual void deleteBackward() = 0;
    void returnKey() { insertText("\n"); }
};

} // namespace UIKit
