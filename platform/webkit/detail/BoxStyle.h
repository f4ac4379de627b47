// What the layout reads of an element's computed style: its font face and size, colour, text
// decoration and shadows, white-space handling, line height, alignment and positioning, with the computed
// style itself while the element is laid out (pieces of text keep what they need of it here,
// not the computed style). Beside it, the element's display as the layout treats it, and its
// lengths in pixels: margins, borders, paddings and sizes within their min and max.
//
//     BoxStyle style = resolveBoxStyle(element, parentStyle, resolver, computed, fonts, ancestors);
//     Edges edges = paddingOf(style, containingWidth) + borderOf(style);
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/LayoutFonts.h"
#include "platform/webkit/detail/LayoutGeometry.h"
#include "platform/webkit/detail/PaintValues.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace WebKit {
class Element;
}

namespace WebKit::detail {

enum class Position : unsigned char { Static, Relative, Absolute, Fixed };
enum class Align : unsigned char { Left, Center, Right };
enum class VerticalAlign : unsigned char { Baseline, Middle, Top, Bottom };

struct BoxStyle {
    using Float = CoreGraphics::Float;

    const FontFace* face = &defaultFace();
    Float fontSize = 16; // 0 draws nothing and takes no room (the font itself cannot be 0)
    CoreGraphics::Color color{0, 0, 0, 1};
    bool underline = false; // drawn under the text of the element and everything inside it
    bool lineThrough = false;
    bool nowrap = false;
    bool keepsBreaks = false; // white-space pre, pre-wrap and pre-line: a newline ends the line
    bool visible = true;
    std::optional<Float> lineHeight; // none: the font's own
    Align align = Align::Left;
    Position position = Position::Static;
    std::shared_ptr<const std::vector<CssShadow>> textShadows; // none without text-shadow
    // It has a transform, or an animation of its transform runs: it is a layer of its own and
    // holds the absolute and fixed boxes inside it, as a positioned box does.
    bool transformed = false;
    const ComputedStyle* computed = nullptr;

    Float ascent() const { return fontSize > 0 ? face->ascender : 0; }
    Float descent() const { return fontSize > 0 ? face->descender : 0; }
    // The room a line of this style's text takes above and below the baseline: the font's
    // height with the line-height's leading shared above and below, the half above in whole
    // pixels (rounded down, as browsers place it).
    std::pair<Float, Float> lineExtent() const
    {
        if (!lineHeight)
            return {ascent(), descent()};
        Float above = ascent() + std::floor((*lineHeight - ascent() - descent()) / 2);
        return {above, *lineHeight - above};
    }
    bool isOutOfFlow() const { return position == Position::Absolute || position == Position::Fixed; }
    // Whether the absolute boxes inside it are placed in its padding box.
    bool holdsAbsolutes() const { return position != Position::Static || transformed; }
};

// Computed styles for the elements being laid out, reused: a style is large, and taking a new
// one from the heap for each element of a long page would cost more than matching its rules.
class StylePool {
public:
    std::unique_ptr<ComputedStyle> take()
    {
        if (m_free.empty())
            return std::make_unique<ComputedStyle>();
        auto style = std::move(m_free.back());
        m_free.pop_back();
        return style;
    }
    void give(std::unique_ptr<ComputedStyle> style)
    {
        if (style)
            m_free.push_back(std::move(style));
    }

private:
    std::vector<std::unique_ptr<ComputedStyle>> m_free;
};

// The styles the elements of one layout share: the computed ones, and what the layout reads of
// each (which depends on nothing else but whether the parent's text is underlined or struck
// through).
struct SharedStyles {
    StyleResolver::Sharing computed;
    std::unordered_map<uintptr_t, BoxStyle> boxes; // by the computed style's address and those two
};

// The element's style, its computed values written into `computed`; with `shared`, they may
// be those `shared` keeps for an earlier element instead (`computed` is then left as it was):
// read them through the answer's `computed`.
BoxStyle resolveBoxStyle(const Element& element, const BoxStyle& parent, const StyleResolver& styles,
                         ComputedStyle& computed, FontCache& fonts, StyleResolver::Ancestors& ancestors,
                         SharedStyles* shared = nullptr);
// What the layout reads of computed values already resolved, under a parent of `parent`'s style.
BoxStyle boxStyleFrom(const ComputedStyle& computed, const BoxStyle& parent, FontCache& fonts);

// How the layout treats an element: the box it makes, or none.
enum class Display { None, Inline, Block, InlineBlock, Break, Image, Frame, Control };
Display displayOf(const Element& element, const BoxStyle& style);

// How a box lays out what it holds: in lines and blocks, as a flexible box (flex, -webkit-box),
// as a table, or as a part of a table (a row group, a row, a cell, a caption, a column).
enum class InnerDisplay : unsigned char { Flow, Flex, Table, TablePart };
InnerDisplay innerDisplayOf(const BoxStyle& style);

// Whether a box floats, and whether it starts a block formatting context of its own (its floats
// stay inside it and it goes beside the floats around it): floats, boxes that clip, flexible
// boxes, tables and cells, flow-root.
bool isFloating(const BoxStyle& style);
bool establishesFormattingContext(const BoxStyle& style);

// Pictures, frames and form controls: boxes of their own size whose content is not laid out.
inline bool isReplaced(Display display)
{
    return display == Display::Image || display == Display::Frame || display == Display::Control;
}

VerticalAlign verticalAlignOf(const BoxStyle& style);

// A length in pixels: % of `percentOf` (nothing without it), nothing for auto and the keywords.
inline std::optional<CoreGraphics::Float> lengthOf(const BoxStyle& style, CssProperty property,
                                                   std::optional<CoreGraphics::Float> percentOf)
{
    if (auto pixels =
            style.computed->pixels(property, percentOf ? std::optional<double>(*percentOf) : std::nullopt))
        return CoreGraphics::Float(*pixels);
    return std::nullopt;
}

inline bool isAuto(const BoxStyle& style, CssProperty property)
{
    return style.computed->value(property).isKeyword("auto");
}

// Paddings in pixels (percentages of the containing block's width).
inline Edges paddingOf(const BoxStyle& style, CoreGraphics::Float containingWidth)
{
    auto side = [&](CssProperty p) {
        return std::max<CoreGraphics::Float>(0, lengthOf(style, p, containingWidth).value_or(0));
    };
    return {side(CssProperty::PaddingTop), side(CssProperty::PaddingRight), side(CssProperty::PaddingBottom),
            side(CssProperty::PaddingLeft)};
}

inline Edges borderOf(const BoxStyle& style)
{
    auto side = [&](CssProperty p) {
        return CoreGraphics::Float(std::max(0.0, style.computed->value(p).number));
    };
    return {side(CssProperty::BorderTopWidth), side(CssProperty::BorderRightWidth),
            side(CssProperty::BorderBottomWidth), side(CssProperty::BorderLeftWidth)};
}

// Margins in pixels; auto counts as none here.
inline Edges marginOf(const BoxStyle& style, CoreGraphics::Float containingWidth)
{
    auto side = [&](CssProperty p) { return lengthOf(style, p, containingWidth).value_or(0); };
    return {side(CssProperty::MarginTop), side(CssProperty::MarginRight), side(CssProperty::MarginBottom),
            side(CssProperty::MarginLeft)};
}

inline bool isBorderBox(const BoxStyle& style)
{
    return style.computed->value(CssProperty::BoxSizing).isKeyword("border-box");
}

// The content sizes a min and a max length allow (box-sizing decides whether they hold the
// padding and border): at least `least`, at most `most` (either unbounded when not given), the
// least winning where they cross.
struct SizeLimits {
    CoreGraphics::Float least = -std::numeric_limits<CoreGraphics::Float>::infinity();
    CoreGraphics::Float most = std::numeric_limits<CoreGraphics::Float>::infinity();
    CoreGraphics::Float clamp(CoreGraphics::Float size) const
    {
        return std::max(least, std::min(most, size));
    }
};

inline SizeLimits limitsOf(const BoxStyle& style, CssProperty min, CssProperty max,
                           std::optional<CoreGraphics::Float> percentOf, CoreGraphics::Float paddingAndBorder)
{
    CoreGraphics::Float extra = isBorderBox(style) ? paddingAndBorder : 0;
    SizeLimits limits;
    if (auto least = lengthOf(style, min, percentOf))
        limits.least = std::max<CoreGraphics::Float>(0, *least - extra);
    if (auto most = lengthOf(style, max, percentOf))
        limits.most = std::max<CoreGraphics::Float>(0, *most - extra);
    return limits;
}

// A content size from a width or height as written, kept within the min and max sizes.
inline CoreGraphics::Float clampContent(const BoxStyle& style, CoreGraphics::Float content, CssProperty min,
                                        CssProperty max, std::optional<CoreGraphics::Float> percentOf,
                                        CoreGraphics::Float paddingAndBorder)
{
    return limitsOf(style, min, max, percentOf, paddingAndBorder).clamp(content);
}

// The content size a width or height gives, or none when it is auto (or a percentage of nothing).
inline std::optional<CoreGraphics::Float> specifiedContent(const BoxStyle& style, CssProperty property,
                                                           std::optional<CoreGraphics::Float> percentOf,
                                                           CoreGraphics::Float paddingAndBorder)
{
    auto size = lengthOf(style, property, percentOf);
    if (!size)
        return std::nullopt;
    return std::max<CoreGraphics::Float>(0, *size - (isBorderBox(style) ? paddingAndBorder : 0));
}

} // namespace WebKit::detail
