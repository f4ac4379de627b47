// The values of what boxes and text paint besides their colours: a box's background layers (each a
// picture by its url or a gradient, with its size, place and repeat), its shadows and its text's
// shadows. Declarations are read into them (and checked) once, kept in the computed style as their
// text (lengths in px once computed), and read back from it by the layout for the boxes it paints.
//
// Gradients are read in every form pages write: linear-gradient and radial-gradient, their
// -webkit- forms (whose angles count from the right, anticlockwise, and whose keywords say where
// the gradient starts), and the old -webkit-gradient(linear|radial, …) between two points.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssTokenizer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit::detail {

// A length, or a percentage of what it is measured against.
struct CssLength {
    double number = 0;
    bool percent = false;
    double of(double whole) const { return percent ? whole * number / 100 : number; }
};

// A place in a box: offsets from its left (or right) and top (or bottom) edges, a percentage
// placing that share of what is placed at that share of the box.
struct CssPosition {
    CssLength x{50, true};
    CssLength y{50, true};
    bool fromRight = false;
    bool fromBottom = false;
};

struct CssGradient {
    enum class Form : unsigned char { Linear, Radial, OldLinear, OldRadial };
    struct Stop {
        CoreGraphics::Color color;
        std::optional<CssLength> at; // none: spread between its neighbours
        bool currentColor = false;   // the box's colour
    };
    Form form = Form::Linear;
    // Linear: an angle in degrees clockwise from up; or towards a corner (`toCorner`: the angle
    // that depends on the box's sides); or, for a -webkit- form's corner, from that corner to the
    // opposite one. Corners and sides are x, y in -1, 0, 1 (left/top to right/bottom).
    double angle = 180;
    bool toCorner = false;
    bool cornerToCorner = false;
    int cornerX = 0, cornerY = 0;
    // Radial: its shape and size (a keyword, or radii), and its centre.
    enum class Extent : unsigned char { ClosestSide, FarthestSide, ClosestCorner, FarthestCorner, Radii };
    bool circle = false;
    Extent extent = Extent::FarthestCorner;
    CssLength radiusX, radiusY;
    CssPosition center;
    // -webkit-gradient: its two points, and for a radial one their circles' radii in pixels.
    CssPosition from, to;
    double fromRadius = 0, toRadius = 0;
    std::vector<Stop> stops;
};

struct BackgroundLayer {
    enum class Fit : unsigned char { Sized, Cover, Contain };
    enum class Repeat : unsigned char { Repeat, NoRepeat, Space, Round };
    std::string url;                             // a picture's, or empty
    std::shared_ptr<const CssGradient> gradient; // or a gradient
    Fit fit = Fit::Sized;
    std::optional<CssLength> width, height; // when sized: none is auto
    CssPosition position{{0, true}, {0, true}};
    Repeat repeatX = Repeat::Repeat, repeatY = Repeat::Repeat;
};

struct CssShadow {
    CoreGraphics::Color color;
    bool currentColor = false; // no colour given: the element's
    double x = 0, y = 0, blur = 0, spread = 0;
    bool inset = false;
};

// A background has at most this many layers, a box or text this many shadows, and a gradient this
// many colour stops (as a canvas's): what a page gives past them is left out, so what a box paints
// is bounded.
inline constexpr size_t MaximumLayers = 64;
inline constexpr size_t MaximumStops = 256;

// The properties' values from their components, checked: what the computed style keeps, or
// nothing when the declaration is not valid (it is then dropped).
std::optional<CssValue> backgroundImageValue(const std::vector<std::vector<CssToken>>& components);
std::optional<CssValue> backgroundPositionValue(const std::vector<std::vector<CssToken>>& components);
// `prefixed`: -webkit-background-size, one value of which is both sides.
std::optional<CssValue> backgroundSizeValue(const std::vector<std::vector<CssToken>>& components,
                                            bool prefixed = false);
std::optional<CssValue> backgroundRepeatValue(const std::vector<std::vector<CssToken>>& components);
// `box`: box-shadow (inset and a spread allowed), else text-shadow.
std::optional<CssValue> shadowValue(const std::vector<std::vector<CssToken>>& components, bool box);
// The background shorthand: its colour, images, places, sizes and repeats, in that order (what
// it leaves out at its initial value); nothing when it is not valid.
std::optional<std::vector<CssValue>>
backgroundShorthand(const std::vector<std::vector<CssToken>>& components);

// A kept value's em and rem lengths in px, as the style computes them.
std::string computedLengths(std::string_view text, double em, double rem);

// What the layout reads back: each layer of the background (the first painted on top), from the
// computed style; and the shadows of a box-shadow or text-shadow value (the first painted on top).
// The element's colour stands for currentcolor in them.
std::vector<BackgroundLayer> backgroundLayersOf(const ComputedStyle& style);
// Whether the style's background-image may give layers (none where it is none): what
// backgroundLayersOf reads first, for a caller that only needs to know whether to ask.
bool mayHaveBackgroundLayers(const ComputedStyle& style);
std::vector<CssShadow> shadowsOf(const CssValue& value, const CoreGraphics::Color& color);

} // namespace WebKit::detail
