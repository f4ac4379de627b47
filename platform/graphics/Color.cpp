#include "platform/graphics/Color.h"

#include "platform/foundation/String.h"

namespace CoreGraphics {

std::optional<Color> colorFromHex(std::string_view digits)
{
    const size_t size = digits.size();
    if (size != 3 && size != 6 && size != 8)
        return std::nullopt;
    int values[8];
    for (size_t i = 0; i < size; ++i)
        if ((values[i] = Foundation::hexDigitValue(digits[i])) < 0)
            return std::nullopt;
    double components[4] = {0, 0, 0, 1};
    if (size == 3) {
        for (size_t c = 0; c < 3; ++c)
            components[c] = values[c] * 17 / 255.0;
    } else {
        for (size_t c = 0; c < size / 2; ++c)
            components[c] = (values[2 * c] * 16 + values[2 * c + 1]) / 255.0;
    }
    return Color{components[0], components[1], components[2], components[3]};
}

} // namespace CoreGraphics
