#include "toolkit/categories/UIColorVelk.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <cstdint>

namespace {

// What the platform's scanner reads as a hexadecimal integer: leading blanks skipped, then
// digits up to the first other character (no digit: no value, read here as 0), saturating
// at the largest unsigned 32-bit value.
uint32_t scanHexInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && Foundation::hexDigitValue(text[i]) >= 0; ++i) {
        value = value * 16 + uint64_t(Foundation::hexDigitValue(text[i]));
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return uint32_t(value);
}

} // namespace

float UIColorVelk::colorComponentFrom(std::string_view text, unsigned start, unsigned length)
{
    std::string part = Foundation::substringUTF16(text, start, length);
    if (length != 2)
        part += part;
    return float(double(scanHexInt(part)) / 255.0);
}

std::optional<UIKit::Color> UIColorVelk::colorWithHexString(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string digits = Foundation::uppercase(Foundation::replaceOccurrences(*text, "#", ""));
    const size_t length = Foundation::utf16Length(digits);
    if (length != 3 && length != 4 && length != 6 && length != 8)
        Foundation::Exception::raise(
            "Invalid color value",
            Foundation::format("Color value %@ is invalid.  It should be a hex value of the form #RBG, "
                               "#ARGB, #RRGGBB, or #AARRGGBB",
                               *text));
    // RGB and ARGB have one digit a part, RRGGBB and AARRGGBB two; the forms of 4 and 8 digits
    // begin with the alpha.
    const unsigned width = length <= 4 ? 1 : 2;
    unsigned start = 0;
    auto next = [&] {
        float component = colorComponentFrom(digits, start, width);
        start += width;
        return component;
    };
    const float alpha = length == 4 || length == 8 ? next() : 1;
    const float red = next();
    const float green = next();
    const float blue = next();
    return UIKit::Color::colorWithRed(red, green, blue, alpha);
}
