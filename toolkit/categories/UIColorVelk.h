// The hexadecimal colour parser every hexadecimal colour of the interface goes through (the
// category Velk of colours). Every "#" in the text is dropped and the rest is read, in either
// case, as RGB, ARGB, RRGGBB or AARRGGBB; a one-digit part counts twice ("A" is 170), and each
// part is divided by 255, so the interface's colours are exact multiples of 1/255.
//
//     view->setBackgroundColor(UIColorVelk::colorWithHexString("f4f5f5"));
//     label->setTextColor(*UIColorVelk::colorWithHexString("#2d2e30"));
#pragma once

#include "platform/uikit/Color.h"

#include <optional>
#include <string_view>

class UIColorVelk {
public:
    // Nothing for no text. A length other than 3, 4, 6 or 8 once the "#" characters are gone
    // raises "Invalid color value", the text quoted as given: the interface passes only
    // constants, so such a text is a programming error.
    static std::optional<UIKit::Color> colorWithHexString(std::optional<std::string_view> text);
    // One component, 0–1: `length` UTF-16 units of the text from `start`, written twice when
    // the length is not 2, read as an unsigned hexadecimal number and divided by 255. A part
    // that does not begin with a hexadecimal digit reads as 0.
    static float colorComponentFrom(std::string_view text, unsigned start, unsigned length);
};
