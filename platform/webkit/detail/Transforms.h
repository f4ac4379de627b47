// CSS transforms as the page host reads and draws them: a `transform` value is a list of
// functions (translate, scale, rotate, skew, matrix and their X, Y, Z and 3d forms, perspective),
// kept with its lengths in px or % of the border box; it becomes one matrix once the box's size is
// known. The page draws in two dimensions, as a renderer without 3D does: a function's matrix is
// the full 4 x 4 one, and what is drawn is its flat part (x and y out of x and y, the depth and
// perspective dropped), so translate3d, scale3d, rotateZ and matrix3d's 2D part draw as their 2D
// forms and rotateX(60deg) draws as scaleY(0.5). Between two lists an animation interpolates
// function by function where both lists have the same kinds of function, else the two matrices
// (decomposed into translation, rotation, skew and scale). `transform-origin` is read as one to
// three positions (keywords, lengths, percentages).
//
//     auto list = parseTransformText("translate(10px, 50%) rotate(45deg)");
//     AffineTransform m = flatMatrix(*list, {100, 40});
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/ComputedStyle.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit::detail {

// A length of a transform: pixels, or a percentage of the border box's side it is along.
struct TransformLength {
    double value = 0;
    bool percent = false;
    double pixels(double side) const { return percent ? side * value / 100 : value; }
};

struct TransformFunction {
    // The kinds that interpolate with each other: translate, translateX, translateY, translateZ and
    // translate3d are all Translate; rotate and rotateZ are Rotate; rotateX, rotateY and rotate3d
    // are RotateAxis.
    enum class Kind : unsigned char {
        Translate,
        Scale,
        Rotate,
        RotateAxis,
        Skew,
        Matrix,
        Matrix3d,
        Perspective
    };
    Kind kind = Kind::Matrix;
    // Translate: x, y and z (which is never a percentage); Perspective: its distance in x (0 for
    // none). The numbers of the others, in order: Scale x, y, z; Rotate its angle in degrees;
    // RotateAxis x, y, z and the angle; Skew the two angles; Matrix its six; Matrix3d its sixteen
    // (column after column).
    TransformLength x, y, z;
    std::array<double, 16> n{};
};

// The functions of a transform; none is the empty list.
using TransformList = std::vector<TransformFunction>;

// A `transform` declaration's value (without its global keywords): a Transform value whose text
// is the list as read, lengths in em and rem kept for computing; nothing when it is no transform.
std::optional<CssValue> parseTransformValue(const std::vector<CssToken>& tokens);
// A `transform-origin` declaration's value: a List value "X Y Z" of lengths and percentages.
std::optional<CssValue> parseTransformOriginValue(const std::vector<CssToken>& tokens);
// The computed form of each, em and rem lengths made pixels of `em` and `rootEm`: a transform's
// functions as transformText writes them, an origin as "X Y Z" (pixels or percentages).
std::string computeTransformText(std::string_view text, double em, double rootEm);
std::string computeOriginText(std::string_view text, double em, double rootEm);

// The list a Transform value's text holds (nothing when it cannot be read; "none" is the
// empty list), and back.
std::optional<TransformList> parseTransformText(std::string_view text);
std::string transformText(const TransformList& list);
// The origin a computed `transform-origin` holds: where it stands in a box, from its top left.
struct TransformOrigin {
    TransformLength x{50, true}, y{50, true};
    double z = 0;
    CoreGraphics::Point in(CoreGraphics::Size size) const
    {
        return {x.pixels(size.width), y.pixels(size.height)};
    }
};
TransformOrigin parseTransformOrigin(std::string_view text);

// What the list does to the points of a box of `size` (percentages are of its sides), about the
// box's top left, flat (the depth and perspective dropped).
CoreGraphics::AffineTransform flatMatrix(const TransformList& list, CoreGraphics::Size size);
// The same about the origin, in the coordinates the box is laid out in: what its drawing and
// its hit testing go through.
CoreGraphics::AffineTransform transformAbout(const TransformList& list, const CoreGraphics::Rect& box,
                                             CoreGraphics::Point origin);
// What getComputedStyle answers for it on a box of `size`: "none", "matrix(a, b, c, d, e, f)",
// or "matrix3d(…)" for a list whose matrix has a depth.
std::string computedTransformText(const TransformList& list, CoreGraphics::Size size);
// The origin as getComputedStyle writes it: "X Y" in pixels of a box of `size` (and Z when it is
// not 0).
std::string computedOriginText(std::string_view text, CoreGraphics::Size size);

// The list `progress` of the way from `from` to `to` (0 gives `from`, 1 `to`; beyond them, as
// far on). Lists whose functions differ become one matrix, their percentages taken of `size`.
TransformList interpolateTransforms(const TransformList& from, const TransformList& to, double progress,
                                    CoreGraphics::Size size = {});

} // namespace WebKit::detail
