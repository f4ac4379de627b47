// UIColor: an immutable colour value. Views, labels, layers and drawing take it; the named
// colours and the component constructors answer what the platform answers (components clamped
// to 0–1). `description()` gives "UIDeviceRGBColorSpace r g b a", the form the view-tree dump
// and the colour categories read.
#pragma once

#include "platform/graphics/Color.h"

#include <string>

namespace UIKit {

class Color {
public:
    Color() = default; // clear
    static Color colorWithRed(double red, double green, double blue, double alpha);
    static Color colorWithWhite(double white, double alpha);
    // Components as 0–255 bytes, the form drawing code writes its palette in.
    static Color colorWithBytes(int red, int green, int blue, double alpha = 1)
    {
        return colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
    }
    static Color colorWithHue(double hue, double saturation, double brightness, double alpha);

    static Color blackColor() { return colorWithWhite(0, 1); }
    static Color darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
    static Color lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
    static Color whiteColor() { return colorWithWhite(1, 1); }
    static Color grayColor() { return colorWithWhite(0.5, 1); }
    static Color redColor() { return colorWithRed(1, 0, 0, 1); }
    static Color greenColor() { return colorWithRed(0, 1, 0, 1); }
    static Color blueColor() { return colorWithRed(0, 0, 1, 1); }
    static Color yellowColor() { return colorWithRed(1, 1, 0, 1); }
    static Color orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
    static Color clearColor() { return colorWithWhite(0, 0); }

    Color colorWithAlphaComponent(double alpha) const;
    // False when the colour was not made from RGB or white components (never, today).
    bool getRed(double* red, double* green, double* blue, double* alpha) const;

    double red() const { return rgba_.red; }
    double green() const { return rgba_.green; }
    double blue() const { return rgba_.blue; }
    double alpha() const { return rgba_.alpha; }
    CoreGraphics::Color cgColor() const { return rgba_; }

    std::string description() const;
    friend bool operator==(const Color&, const Color&) = default;

private:
    explicit Color(CoreGraphics::Color rgba) : rgba_(rgba) {}
    CoreGraphics::Color rgba_{};
};

} // namespace UIKit
