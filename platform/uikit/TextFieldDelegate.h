// What a text field asks and tells its delegate while the user edits it (UITextFieldDelegate).
// Every method is optional: the questions answer YES and the rest do nothing by default.
#pragma once

#include "platform/foundation/String.h"

#include <string>

namespace UIKit {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField& textField) {}
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual void textFieldDidEndEditing(TextField& textField) {}
    // textField:shouldChangeCharactersInRange:replacementString:, the range in UTF-16 units.
    virtual bool textFieldShouldChangeCharactersInRange(TextField& textField, Foundation::Range range,
                                                        const std::string& string)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) { return true; }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

} // namespace UIKit
