#include "platform/uikit/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UIKit {

namespace {
double clamp01(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

Color Color::colorWithRed(double red, double green, double blue, double alpha)
{
    return Color(CoreGraphics::Color{clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha)});
}

Color Color::colorWithWhite(double white, double alpha)
{
    return colorWithRed(white, white, white, alpha);
}

Color Color::colorWithHue(double hue, double saturation, double brightness, double alpha)
{
    double h = clamp01(hue) * 6;
    double s = clamp01(saturation);
    double v = clamp01(brightness);
    int sector = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s);
    double q = v * (1 - s * f);
    double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return colorWithRed(v, t, p, alpha);
    case 1: return colorWithRed(q, v, p, alpha);
    case 2: return colorWithRed(p, v, t, alpha);
    case 3: return colorWithRed(p, q, v, alpha);
    case 4: return colorWithRed(t, p, v, alpha);
    default: return colorWithRed(v, p, q, alpha);
    }
}

Color Color::colorWithAlphaComponent(double alpha) const
{
    return Color(rgba_.withAlpha(clamp01(alpha)));
}

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const
{
    if (red)
        *red = rgba_.red;
    if (green)
        *green = rgba_.green;
    if (blue)
        *blue = rgba_.blue;
    if (alpha)
        *alpha = rgba_.alpha;
    return true;
}

std::string Color::description() const
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "UIDeviceRGBColorSpace %g %g %g %g", rgba_.red, rgba_.green, rgba_.blue,
                  rgba_.alpha);
    return buffer;
}

} // namespace UIKit
