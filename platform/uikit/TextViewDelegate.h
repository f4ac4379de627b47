// What a text view asks and tells its delegate while the user edits it (UITextViewDelegate),
// beside what it tells as the scroll view it is. Every method is optional: the questions answer
// YES and the rest do nothing by default.
#pragma once

#include "platform/foundation/String.h"
#include "platform/uikit/ScrollViewDelegate.h"

#include <string>

namespace UIKit {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual void textViewDidBeginEditing(TextView& textView) {}
    virtual void textViewDidEndEditing(TextView& textView) {}
    // textView:shouldChangeTextInRange:replacementText:, the range in UTF-16 units.
    virtual bool textViewShouldChangeTextInRange(TextView& textView, Foundation::Range range,
                                                 const std::string& text)
    {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
};

} // namespace UIKit
