// A colour as drawing uses it: red, green, blue and alpha, each 0–1, in the device RGB space.
#pragma once

#include <optional>
#include <string_view>

namespace CoreGraphics {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool isClear() const { return alpha <= 0; }
    Color withAlpha(double a) const { return {red, green, blue, a}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// A colour written as hexadecimal digits (without the "#"): "RGB" (each digit doubled),
// "RRGGBB" or "RRGGBBAA" (alpha 1 unless given); nothing for another length or a character that
// is no hex digit. Nibs and style sheets read their colours through it, each allowing the
// lengths its format has.
std::optional<Color> colorFromHex(std::string_view digits);

} // namespace CoreGraphics
