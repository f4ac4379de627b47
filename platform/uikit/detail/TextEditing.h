// The edits a keyboard makes to a text input's text, in the UTF-16 ranges the platform gives
// to the inputs' delegates. The caret stays at the end of the text: typing appends there, and
// the delete key takes away the last character (a whole code point, so an emoji outside the
// basic plane goes as its two UTF-16 units).
#pragma once

#include "platform/foundation/String.h"

#include <string>
#include <string_view>

namespace UIKit::detail {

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

} // namespace UIKit::detail
