// A colour as drawing uses it: red, green, blue and alpha, each 0–1, in the device RGB space.
#pragma once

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

} // namespace CoreGraphics
