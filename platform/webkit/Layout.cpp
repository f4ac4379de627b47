#include "platform/webkit/Layout.h"

#include "platform/foundation/String.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/FormControlLook.h"
#include "platform/webkit/detail/FormControls.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace WebKit {

using CoreGraphics::Color;
using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;
using detail::CssProperty;
using detail::CssValue;

namespace {

constexpr CoreGraphics::Size kDefaultFrameSize{300, 150};
constexpr Color kFrameOutline{0.6, 0.6, 0.6, 1};
// Blocks nested deeper than this flow as inline content of the deepest block: the block
// pass recurses once per level, and script can nest without bound.
constexpr int kMaximumBlockNesting = 64;
// Elements nested deeper than this (inline, as deeper blocks are) are not styled: each level
// holds its computed style while its children are laid out, and script can nest without bound.
constexpr size_t kMaximumStyledNesting = 256;
// Longer words are cut into pieces of this many bytes, which may wrap apart: measuring a
// hostile page's megabyte-long word in one piece would take the text engine seconds.
constexpr size_t kLongestWordPiece = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Edges {
    Float top = 0, right = 0, bottom = 0, left = 0;
    Float horizontal() const { return left + right; }
    Float vertical() const { return top + bottom; }
};

Edges operator+(const Edges& a, const Edges& b)
{
    return {a.top + b.top, a.right + b.right, a.bottom + b.bottom, a.left + b.left};
}

Rect inset(const Rect& rect, const Edges& edges)
{
    return Rect(rect.minX() + edges.left, rect.minY() + edges.top,
                std::max<Float>(0, rect.width() - edges.horizontal()),
                std::max<Float>(0, rect.height() - edges.vertical()));
}

enum class Position : unsigned char { Static, Relative, Absolute, Fixed };
enum class Align : unsigned char { Left, Center, Right };
enum class VerticalAlign : unsigned char { Baseline, Middle, Top, Bottom };

// A font with the metrics the layout reads of it, made once for each face and size a thread's
// layouts use (making a font and reading its metrics costs far more than a lookup).
struct FontFace {
    explicit FontFace(CoreGraphics::Font font)
        : font(std::move(font)), ascender(this->font.ascender()), descender(-this->font.descender()),
          xHeight(this->font.xHeight())
    {
    }
    CoreGraphics::Font font;
    Float ascender, descender, xHeight; // the descender below the baseline, positive
};

const FontFace& defaultFace()
{
    static const FontFace face(CoreGraphics::Font(CoreGraphics::FontFamily::Sans, false, false, 16));
    return face;
}

class FontCache {
public:
    // The thread's cache, emptied when a layout begins with more than a few hundred faces or
    // some ten thousand words kept (a page may ask for any number of sizes and words).
    static FontCache& forLayout()
    {
        thread_local FontCache cache;
        if (cache.m_faces.size() > 256 || cache.m_widths.size() > 16384) {
            cache.m_widths.clear(); // its keys name faces by address
            cache.m_faces.clear();
        }
        return cache;
    }

    // The widths of words in each face, measured once: most words of a page come again, in its
    // next layout if not in this one.
    std::unordered_map<std::string, Float>& widths() { return m_widths; }

    const FontFace& face(const CoreGraphics::Font& font)
    {
        return face(font.family(), font.isBold(), font.isItalic(), font.pointSize());
    }
    const FontFace& face(CoreGraphics::FontFamily family, bool bold, bool italic, Float size)
    {
        uint64_t key = uint64_t(family) | uint64_t(bold) << 2 | uint64_t(italic) << 3 |
                       uint64_t(std::llround(std::clamp<Float>(size, 0, 1e6) * 64)) << 4;
        auto& slot = m_faces[key];
        if (!slot)
            slot = std::make_unique<FontFace>(CoreGraphics::Font(family, bold, italic, size));
        return *slot;
    }

private:
    std::unordered_map<uint64_t, std::unique_ptr<FontFace>> m_faces;
    std::unordered_map<std::string, Float> m_widths;
};

// What the layout reads of an element's computed style, with the style itself while the element
// is laid out (pieces of text keep what they need of it here, not the computed style).
struct Style {
    const FontFace* face = &defaultFace();
    Float fontSize = 16; // 0 draws nothing and takes no room (the font itself cannot be 0)
    Color color{0, 0, 0, 1};
    bool underline = false; // drawn under the text of the element and everything inside it
    bool lineThrough = false;
    bool nowrap = false;
    bool keepsBreaks = false; // white-space pre, pre-wrap and pre-line: a newline ends the line
    bool visible = true;
    std::optional<Float> lineHeight; // none: the font's own
    Align align = Align::Left;
    Position position = Position::Static;
    const detail::ComputedStyle* computed = nullptr;

    Float ascent() const { return fontSize > 0 ? face->ascender : 0; }
    Float descent() const { return fontSize > 0 ? face->descender : 0; }
    // The room a line of this style's text takes above and below the baseline: the font's
    // height with the line-height's leading shared above and below.
    std::pair<Float, Float> lineExtent() const
    {
        Float glyphs = ascent() + descent();
        Float leading = lineHeight ? (*lineHeight - glyphs) / 2 : 0;
        return {ascent() + leading, descent() + (lineHeight ? *lineHeight - glyphs - leading : 0)};
    }
};

// Computed styles for the elements being laid out, reused: a style is large, and taking a new
// one from the heap for each element of a long page would cost more than matching its rules.
class StylePool {
public:
    std::unique_ptr<detail::ComputedStyle> take()
    {
        if (m_free.empty())
            return std::make_unique<detail::ComputedStyle>();
        auto style = std::move(m_free.back());
        m_free.pop_back();
        return style;
    }
    void give(std::unique_ptr<detail::ComputedStyle> style)
    {
        if (style)
            m_free.push_back(std::move(style));
    }

private:
    std::vector<std::unique_ptr<detail::ComputedStyle>> m_free;
};

enum class Display { None, Inline, Block, InlineBlock, Break, Image, Frame, Control };

Display displayOf(const Element& element, const Style& style)
{
    const std::string& tag = element.tagName();
    if (tag == "input" && Foundation::asciiLowercase(element.attribute("type").value_or("")) == "hidden")
        return Display::None;
    const CssValue& display = style.computed->value(CssProperty::Display);
    if (display.isKeyword("none"))
        return Display::None;
    if (tag == "br")
        return Display::Break;
    if (tag == "img")
        return Display::Image;
    if (tag == "iframe")
        return Display::Frame;
    if (detail::formControlOf(element) != detail::FormControl::None)
        return Display::Control;
    if (display.isKeyword("inline"))
        return Display::Inline;
    if (display.isKeyword("inline-block") || display.isKeyword("inline-table") ||
        display.isKeyword("inline-flex"))
        return Display::InlineBlock;
    return Display::Block; // block, flex, list-item, table…: a box of its own
}

bool isReplaced(Display display)
{
    return display == Display::Image || display == Display::Frame || display == Display::Control;
}

CoreGraphics::FontFamily readFamily(const std::string& families)
{
    // The first family of the list that names a kind of letters decides; anything else is sans.
    std::string_view rest = families;
    while (!rest.empty()) {
        size_t comma = std::min(rest.find(','), rest.size());
        std::string name = Foundation::asciiLowercase(Foundation::trim(rest.substr(0, comma)));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        if (!name.empty() && (name.front() == '"' || name.front() == '\''))
            name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
        if (name == "monospace" || name.find("courier") != std::string::npos ||
            name.find("mono") != std::string::npos)
            return CoreGraphics::FontFamily::Monospace;
        if (name == "serif" || name.find("times") != std::string::npos || name == "georgia")
            return CoreGraphics::FontFamily::Serif;
        if (name == "sans-serif" || name.find("helvetica") != std::string::npos ||
            name.find("arial") != std::string::npos)
            return CoreGraphics::FontFamily::Sans;
    }
    return CoreGraphics::FontFamily::Sans;
}

// The same, remembered for the list read last: most elements inherit their family list.
CoreGraphics::FontFamily familyOf(const std::string& families)
{
    thread_local std::string lastList;
    thread_local CoreGraphics::FontFamily lastFamily = readFamily(lastList);
    if (families != lastList) {
        lastFamily = readFamily(families);
        lastList = families;
    }
    return lastFamily;
}

// The element's style, its computed values written into `computed`.
Style styleOf(const Element& element, const Style& parent, const detail::StyleResolver& styles,
              detail::ComputedStyle& computed, FontCache& fonts, detail::StyleResolver::Ancestors& ancestors)
{
    static const detail::ComputedStyle s_initial;
    styles.resolve(element, parent.computed ? *parent.computed : s_initial, computed, &ancestors);
    Style style;
    style.fontSize = Float(std::max(0.0, computed.fontSize()));
    bool italic = !computed.value(CssProperty::FontStyle).isKeyword("normal");
    style.face = &fonts.face(familyOf(computed.value(CssProperty::FontFamily).text),
                             computed.value(CssProperty::FontWeight).number >= 600, italic,
                             std::max<Float>(style.fontSize, 1));
    style.color = computed.color(CssProperty::Color);
    const CssValue& decoration = computed.value(CssProperty::TextDecoration);
    style.underline = parent.underline || decoration.isKeyword("underline");
    style.lineThrough = parent.lineThrough || decoration.isKeyword("line-through");
    const CssValue& space = computed.value(CssProperty::WhiteSpace);
    style.nowrap = space.isKeyword("nowrap") || space.isKeyword("pre");
    style.keepsBreaks = space.isKeyword("pre") || space.isKeyword("pre-wrap") || space.isKeyword("pre-line");
    style.visible = computed.value(CssProperty::Visibility).isKeyword("visible");
    const CssValue& lineHeight = computed.value(CssProperty::LineHeight);
    if (lineHeight.kind == CssValue::Kind::Px)
        style.lineHeight = Float(lineHeight.number);
    else if (lineHeight.kind == CssValue::Kind::Number)
        style.lineHeight = Float(lineHeight.number) * style.fontSize;
    const CssValue& align = computed.value(CssProperty::TextAlign);
    style.align = align.isKeyword("center")                            ? Align::Center
                  : align.isKeyword("right") || align.isKeyword("end") ? Align::Right
                                                                       : Align::Left;
    const CssValue& position = computed.value(CssProperty::Position);
    style.position = position.isKeyword("relative")   ? Position::Relative
                     : position.isKeyword("absolute") ? Position::Absolute
                     : position.isKeyword("fixed")    ? Position::Fixed
                                                      : Position::Static;
    style.computed = &computed;
    return style;
}

VerticalAlign verticalAlignOf(const Style& style)
{
    const CssValue& align = style.computed->value(CssProperty::VerticalAlign);
    if (align.isKeyword("middle"))
        return VerticalAlign::Middle;
    if (align.isKeyword("top"))
        return VerticalAlign::Top;
    if (align.isKeyword("bottom"))
        return VerticalAlign::Bottom;
    return VerticalAlign::Baseline;
}

std::optional<Float> lengthOf(const Style& style, CssProperty property, std::optional<Float> percentOf)
{
    if (auto pixels =
            style.computed->pixels(property, percentOf ? std::optional<double>(*percentOf) : std::nullopt))
        return Float(*pixels);
    return std::nullopt;
}

bool isAuto(const Style& style, CssProperty property)
{
    return style.computed->value(property).isKeyword("auto");
}

// Paddings and borders in pixels (percentages of the containing block's width).
Edges paddingOf(const Style& style, Float containingWidth)
{
    auto side = [&](CssProperty p) {
        return std::max<Float>(0, lengthOf(style, p, containingWidth).value_or(0));
    };
    return {side(CssProperty::PaddingTop), side(CssProperty::PaddingRight), side(CssProperty::PaddingBottom),
            side(CssProperty::PaddingLeft)};
}

Edges borderOf(const Style& style)
{
    auto side = [&](CssProperty p) { return Float(std::max(0.0, style.computed->value(p).number)); };
    return {side(CssProperty::BorderTopWidth), side(CssProperty::BorderRightWidth),
            side(CssProperty::BorderBottomWidth), side(CssProperty::BorderLeftWidth)};
}

// Margins in pixels; auto counts as none here.
Edges marginOf(const Style& style, Float containingWidth)
{
    auto side = [&](CssProperty p) { return lengthOf(style, p, containingWidth).value_or(0); };
    return {side(CssProperty::MarginTop), side(CssProperty::MarginRight), side(CssProperty::MarginBottom),
            side(CssProperty::MarginLeft)};
}

bool isBorderBox(const Style& style)
{
    return style.computed->value(CssProperty::BoxSizing).isKeyword("border-box");
}

// A content size from a width or height as written (box-sizing decides whether the written size
// holds the padding and border), kept within the min and max sizes.
Float clampContent(const Style& style, Float content, CssProperty min, CssProperty max,
                   std::optional<Float> percentOf, Float paddingAndBorder)
{
    Float extra = isBorderBox(style) ? paddingAndBorder : 0;
    if (auto most = lengthOf(style, max, percentOf))
        content = std::min(content, std::max<Float>(0, *most - extra));
    if (auto least = lengthOf(style, min, percentOf))
        content = std::max(content, std::max<Float>(0, *least - extra));
    return content;
}

std::optional<Float> specifiedContent(const Style& style, CssProperty property,
                                      std::optional<Float> percentOf, Float paddingAndBorder)
{
    auto size = lengthOf(style, property, percentOf);
    if (!size)
        return std::nullopt;
    return std::max<Float>(0, *size - (isBorderBox(style) ? paddingAndBorder : 0));
}

// Margins that do not add up but overlap: the largest positive one and the most negative one.
struct MarginStrut {
    Float positive = 0, negative = 0;
    void add(Float margin)
    {
        if (margin > 0)
            positive = std::max(positive, margin);
        else
            negative = std::min(negative, margin);
    }
    void add(const MarginStrut& other)
    {
        add(other.positive);
        add(other.negative);
    }
    Float value() const { return positive + negative; }
};

// What the layout found: the boxes of the elements that take room, the pieces of text and
// the replaced boxes (images, frames, controls), the order they paint in, and the page's size.
struct LaidOut {
    struct Box {
        const Element* element;
        int parent; // -1 for the root
        int depth;  // levels below the root element
        bool block; // a block's box is its own; an inline element's encloses its pieces
        std::optional<Rect> rect = std::nullopt;
        Point start{}; // where an inline element began, for one that has no pieces
        int look = -1; // what it paints, in `looks`: most boxes paint nothing of their own
        Float extentAbove = 0, extentBelow = 0; // an inline box's padding and border around its text
        bool visible = true;
        bool clips = false;   // overflow:hidden clips what it holds to its padding box
        int clipParent = -1;  // the box whose clip this one is under (its containing block's)
        int clip = -1;        // of its own box, in `clips`
        int contentClip = -1; // of what it holds
        // Its place in the stacking order.
        bool layerRoot = false;
        int z = 0;
        float opacity = 1;
        int layer = 0;
    };
    // A box's background and border.
    struct Look {
        std::optional<Color> background;
        std::shared_ptr<const CoreGraphics::Image> backgroundImage;
        Edges border;
        std::array<Color, 4> borderColor{}; // top, right, bottom, left
        Float radius = 0;
    };
    struct TextRun {
        Rect rect;
        std::string text;
        CoreGraphics::Font font;
        Color color;
        bool underline, lineThrough;
        Float baseline;
        int owner;
    };
    using Control = detail::ControlLook;
    struct Replaced {
        Rect rect; // the content box
        int owner;
        std::shared_ptr<const CoreGraphics::Image> image;
        bool frame;
        std::optional<Control> control;
    };
    struct PaintItem {
        enum class Kind : unsigned char { Box, Text, Replaced, BeginGroup, EndGroup } kind;
        int index;
    };

    Size content;
    bool complete = true;
    std::optional<Color> canvas;
    int canvasBox = -1; // the element whose background became the canvas's
    std::vector<Box> boxes;
    std::vector<Look> looks;
    std::vector<Rect> clips;
    // Each element's box, sorted by element when first asked for (most layouts are only painted).
    mutable std::vector<std::pair<const Element*, int>> index;
    mutable bool indexed = false;
    std::vector<TextRun> texts;
    std::vector<Replaced> replaced;
    std::vector<PaintItem> order;

    int boxOf(const Element* element) const
    {
        if (!indexed) {
            index.reserve(boxes.size());
            for (size_t i = 0; i < boxes.size(); ++i)
                index.emplace_back(boxes[i].element, int(i));
            std::sort(index.begin(), index.end());
            indexed = true;
        }
        auto it = std::lower_bound(index.begin(), index.end(), std::pair<const Element*, int>{element, -1});
        return it != index.end() && it->first == element ? it->second : -1;
    }
    const Look* lookOf(const Box& box) const { return box.look < 0 ? nullptr : &looks[size_t(box.look)]; }
    Edges borderOf(const Box& box) const { return box.look < 0 ? Edges{} : looks[size_t(box.look)].border; }
    const Rect* clipOf(const Box& box, bool content) const
    {
        int clip = content ? box.contentClip : box.clip;
        return clip < 0 ? nullptr : &clips[size_t(clip)];
    }
};

// Where the pieces of a subtree lie in the lists, so the subtree can be moved as a whole.
struct Range {
    size_t boxes, texts, replaced;
};

// Lays a document out into what the layout keeps: blocks by recursion (bounded), everything inline
// by walking with a stack of its own.
class Builder {
public:
    Builder(LaidOut& tree, const Layout::ImageSource& images,
            std::optional<std::chrono::milliseconds> timeLimit, const detail::StyleResolver& styles,
            size_t memoryLimit)
        : m_tree(tree), m_images(images), m_styles(styles), m_memoryLimit(memoryLimit)
    {
        if (timeLimit)
            m_deadline = std::chrono::steady_clock::now() + *timeLimit;
    }

    void run(const Document& document, Size viewport)
    {
        m_viewport = Rect({0, 0}, viewport);
        m_tree.content = {viewport.width, 0};
        const Element* root = document.documentElement();
        if (!root)
            return;
        auto computed = m_pool.take();
        Style style = styleOf(*root, Style(), m_styles, *computed, m_fonts, m_ancestors);
        if (displayOf(*root, style) == Display::None)
            return;
        int box = addBox(*root, -1, 0, true, style);
        m_tree.boxes[0].layerRoot = true;
        m_containers.push_back({-1, {}}); // the initial containing block
        Edges margin = marginOf(style, viewport.width);
        Edges edges = paddingOf(style, viewport.width) + borderOf(style);
        Float width = std::max<Float>(0, viewport.width - margin.horizontal() - edges.horizontal());
        if (auto given = specifiedContent(style, CssProperty::Width, viewport.width, edges.horizontal()))
            width = *given;
        auto height = specifiedContent(style, CssProperty::Height, viewport.height, edges.vertical());
        Rect frame(margin.left, margin.top, width + edges.horizontal(), 0);
        m_tree.boxes[size_t(box)].rect = frame;
        Flow::Result result = layoutFormattingRoot(box, *root, style, frame, height, 1);
        Float contentHeight = height.value_or(result.height);
        m_tree.boxes[size_t(box)].rect->size.height = contentHeight + edges.vertical();
        Container initial = std::move(m_containers.back());
        m_containers.pop_back();
        placeAbsolutes(initial, m_viewport);
        for (size_t i = 0; i < m_fixed.size() && !cutShort(); ++i) {
            Deferred fixed = std::move(m_fixed[i]);
            placeAbsolute(fixed, m_viewport);
        }
        finishInlineBoxes();
        chooseCanvas(document);
        for (const auto& b : m_tree.boxes)
            if (b.rect)
                extendContent(*b.rect);
        for (const auto& run : m_tree.texts)
            extendContent(run.rect);
        for (const auto& replaced : m_tree.replaced)
            extendContent(replaced.rect);
        stack();
        m_pool.give(std::move(computed));
    }

private:
    struct Pending {
        Float x = 0, width = 0;
        Float ascent = 0, descent = 0;         // of what is drawn, from the baseline
        Float lineAscent = 0, lineDescent = 0; // of the room it takes in the line
        int owner = -1;
        const Node* source = nullptr; // the text node of a run
        std::string text;
        Style style;
        std::shared_ptr<const CoreGraphics::Image> image;
        bool frame = false;
        bool marker = false; // an inline box's start or end: its padding and border only
        std::optional<detail::ControlLook> control;
        VerticalAlign valign = VerticalAlign::Baseline;
        Edges margin, inset;          // an atomic piece's margins, and its padding and border
        std::optional<Range> subtree; // an inline-block laid out at the origin, moved when placed
        Point offset;                 // and its relative position
    };

    // A piece of a line at `x`, as tall as it takes room.
    static Pending atomicPiece(Float x, Float width, Float ascent, Float descent, int owner)
    {
        Pending piece;
        piece.x = x;
        piece.width = width;
        piece.ascent = piece.lineAscent = ascent;
        piece.descent = piece.lineDescent = descent;
        piece.owner = owner;
        return piece;
    }

    // The lines and block children of one block's content.
    struct Flow {
        Float left = 0, width = 0;
        Float y = 0;
        Style style{}; // the block's own: every line is at least as tall as its font's line
        std::optional<Float> height = std::nullopt; // the definite height children's percentages refer to
        MarginStrut strut{};                        // margins met and not yet added
        std::vector<int> waiting{};                 // boxes whose top is where those margins end
        bool space = false;
        Float lineWidth = 0;
        std::vector<Pending> line{};
        std::optional<Float> lastBaseline = std::nullopt;

        struct Result {
            Float height;
            std::optional<Float> baseline;
        };
    };

    struct Deferred {
        const Element* element;
        int box;
        Style style;
        std::unique_ptr<detail::ComputedStyle> computed;
        Point staticPosition;
        int nesting;
        Display display;
    };
    struct Container {
        int box; // -1: the viewport
        std::vector<Deferred> absolutes;
    };

    // `styled` false: the box of an element past the styled depth, which paints nothing of its own.
    int addBox(const Element& element, int parent, int depth, bool block, const Style& style,
               bool styled = true)
    {
        int index = int(m_tree.boxes.size());
        LaidOut::Box box{.element = &element, .parent = parent, .depth = depth, .block = block};
        if (!styled) {
            box.visible = style.visible;
            box.clipParent = parent;
            m_tree.boxes.push_back(std::move(box));
            return index;
        }
        const detail::ComputedStyle& computed = *style.computed;
        LaidOut::Look look;
        const CssValue& background = computed.value(CssProperty::BackgroundColor);
        if (background.kind == CssValue::Kind::Color && !background.color.isClear())
            look.background = background.color;
        const CssValue& image = computed.value(CssProperty::BackgroundImage);
        if (image.kind == CssValue::Kind::Url && !image.text.empty() && m_images)
            look.backgroundImage = m_images(image.text);
        look.border = borderOf(style);
        if (look.background || look.backgroundImage || look.border.horizontal() > 0 ||
            look.border.vertical() > 0) {
            for (size_t side = 0; side < 4; ++side)
                look.borderColor[side] =
                    computed.color(CssProperty(size_t(CssProperty::BorderTopColor) + side));
            look.radius =
                std::max<Float>(0, lengthOf(style, CssProperty::BorderRadius, std::nullopt).value_or(0));
            box.look = int(m_tree.looks.size());
            m_tree.looks.push_back(std::move(look));
        }
        box.visible = style.visible;
        box.clips = block && !computed.value(CssProperty::Overflow).isKeyword("visible") &&
                    !element.hasTag("html") && !element.hasTag("body");
        box.clipParent = parent;
        box.opacity = float(std::clamp(computed.value(CssProperty::Opacity).number, 0.0, 1.0));
        const CssValue& z = computed.value(CssProperty::ZIndex);
        box.z = z.kind == CssValue::Kind::Number ? int(std::clamp(z.number, -1e9, 1e9)) : 0;
        box.layerRoot = style.position != Position::Static || box.opacity < 1;
        m_tree.boxes.push_back(std::move(box));
        return index;
    }

    Range mark() const { return {m_tree.boxes.size(), m_tree.texts.size(), m_tree.replaced.size()}; }

    // Moves what was laid out since `from` (and the box `box`) by (dx, dy).
    void shift(int box, const Range& from, Float dx, Float dy)
    {
        if (dx == 0 && dy == 0)
            return;
        auto move = [&](LaidOut::Box& b) {
            if (b.rect)
                b.rect = b.rect->offsetBy(dx, dy);
            b.start = {b.start.x + dx, b.start.y + dy};
        };
        move(m_tree.boxes[size_t(box)]);
        for (size_t i = from.boxes; i < m_tree.boxes.size(); ++i)
            move(m_tree.boxes[i]);
        for (size_t i = from.texts; i < m_tree.texts.size(); ++i) {
            m_tree.texts[i].rect = m_tree.texts[i].rect.offsetBy(dx, dy);
            m_tree.texts[i].baseline += dy;
        }
        for (size_t i = from.replaced; i < m_tree.replaced.size(); ++i)
            m_tree.replaced[i].rect = m_tree.replaced[i].rect.offsetBy(dx, dy);
    }

    // A relatively positioned box's offset: left over right, top over bottom.
    Point relativeOffset(const Style& style, Float containingWidth, std::optional<Float> containingHeight)
    {
        if (style.position != Position::Relative)
            return {};
        Float dx = 0, dy = 0;
        if (auto left = lengthOf(style, CssProperty::Left, containingWidth))
            dx = *left;
        else if (auto right = lengthOf(style, CssProperty::Right, containingWidth))
            dx = -*right;
        if (auto top = lengthOf(style, CssProperty::Top, containingHeight))
            dy = *top;
        else if (auto bottom = lengthOf(style, CssProperty::Bottom, containingHeight))
            dy = -*bottom;
        return {dx, dy};
    }

    // Lays out the children of a box that starts a layout of its own (the root, an inline-block,
    // an absolute box): margins inside it stay inside. `frame` is its border box (height unused).
    Flow::Result layoutFormattingRoot(int box, const Element& element, const Style& style, const Rect& frame,
                                      std::optional<Float> height, int nesting)
    {
        Edges edges = paddingOf(style, frame.width()) + borderOf(style);
        Flow flow{.left = frame.minX() + edges.left,
                  .width = std::max<Float>(0, frame.width() - edges.horizontal()),
                  .y = frame.minY() + edges.top,
                  .style = style};
        flow.height = height;
        Float top = flow.y;
        bool positioned = style.position != Position::Static;
        if (positioned)
            m_containers.push_back({box, {}});
        layoutChildren(flow, box, element, style, nesting);
        finishLine(flow);
        resolveMargins(flow);
        if (positioned) {
            // The absolute boxes it holds are placed once its own size is known.
            Container container = std::move(m_containers.back());
            m_containers.pop_back();
            LaidOut::Box& own = m_tree.boxes[size_t(box)];
            Float contentHeight = height.value_or(flow.y - top);
            Edges border = m_tree.borderOf(own);
            Rect padding(own.rect->minX() + border.left, own.rect->minY() + border.top,
                         own.rect->width() - border.horizontal(),
                         contentHeight + edges.vertical() - border.vertical());
            placeAbsolutes(container, padding);
        }
        return {flow.y - top, flow.lastBaseline};
    }

    // The children of a block container, in its flow.
    void layoutChildren(Flow& flow, int box, const Element& element, const Style& style, int nesting)
    {
        struct Level {
            const Node* parent;
            size_t next;
            Style style;
            int box;
            int depth;
            std::unique_ptr<detail::ComputedStyle> computed; // what `style` points to, for inline levels
            bool styled = true;                              // false past the styled depth
        };
        std::vector<Level> stack;
        stack.push_back({&element, 0, style, box, m_tree.boxes[size_t(box)].depth, nullptr, true});
        while (!stack.empty() && !cutShort()) {
            Level& level = stack.back();
            if (level.next == level.parent->children().size()) {
                if (level.computed) {
                    endInline(flow, level.box, level.style);
                    m_pool.give(std::move(level.computed));
                }
                stack.pop_back();
                continue;
            }
            const Node& node = *level.parent->children()[level.next++];
            const Style parentStyle = level.style;
            const int parentBox = level.box;
            const int depth = level.depth + 1;
            if (node.type() == Node::Type::Text) {
                addText(flow, node, parentStyle, parentBox);
                continue;
            }
            if (!node.isElement())
                continue;
            const auto& child = static_cast<const Element&>(node);
            if (stack.size() > kMaximumStyledNesting) {
                // Past this depth elements are not styled: each would hold a whole computed style
                // while its children are laid out. They take their parent's style and flow inline.
                int childBox = addBox(child, parentBox, depth, false, parentStyle, false);
                if (child.hasTag("br"))
                    breakLine(flow);
                else if (!child.children().empty())
                    stack.push_back({&child, 0, parentStyle, childBox, depth, nullptr, false});
                continue;
            }
            auto computed = m_pool.take();
            Style childStyle = styleOf(child, parentStyle, m_styles, *computed, m_fonts, m_ancestors);
            Display display = displayOf(child, childStyle);
            if (display == Display::None) {
                m_pool.give(std::move(computed));
                continue;
            }
            bool deepEnough = nesting >= kMaximumBlockNesting;
            if ((childStyle.position == Position::Absolute || childStyle.position == Position::Fixed) &&
                !deepEnough) {
                int childBox = addBox(child, parentBox, depth, true, childStyle);
                deferAbsolute(flow, child, childBox, childStyle, std::move(computed), display, nesting);
                continue;
            }
            bool blockLevel =
                display == Display::Block ||
                (isReplaced(display) && childStyle.computed->value(CssProperty::Display).isKeyword("block"));
            int childBox = addBox(child, parentBox, depth,
                                  (blockLevel || display == Display::InlineBlock) && !deepEnough, childStyle);
            if (display == Display::Break) {
                breakLine(flow);
            } else if (blockLevel && !deepEnough) {
                layoutChildBlock(flow, childBox, child, childStyle, display, nesting);
            } else if (display == Display::Image || display == Display::Frame) {
                addReplaced(flow, child, childStyle, childBox, display == Display::Frame);
            } else if (display == Display::Control) {
                addControl(flow, child, childStyle, childBox);
            } else if (display == Display::InlineBlock && !deepEnough) {
                addInlineBlock(flow, childBox, child, childStyle, nesting);
            } else {
                m_tree.boxes[size_t(childBox)].block = false;
                beginInline(flow, childBox, childStyle);
                if (!child.children().empty())
                    stack.push_back({&child, 0, childStyle, childBox, depth, std::move(computed), true});
                else
                    endInline(flow, childBox, childStyle);
            }
            m_pool.give(std::move(computed));
        }
        while (!stack.empty()) { // cut short: hand the styles back
            m_pool.give(std::move(stack.back().computed));
            stack.pop_back();
        }
    }

    // The box's content width and horizontal margins in a containing block `available` wide:
    // auto widths fill it (or take `autoWidth`, for pictures and shrink-to-fit boxes), auto
    // margins around a narrower box centre it.
    struct Horizontal {
        Float marginLeft, marginRight, content;
    };
    Horizontal horizontalOf(const Style& style, Float available, const Edges& edges,
                            std::optional<Float> autoWidth)
    {
        Edges margin = marginOf(style, available);
        bool autoLeft = isAuto(style, CssProperty::MarginLeft),
             autoRight = isAuto(style, CssProperty::MarginRight);
        auto given = specifiedContent(style, CssProperty::Width, available, edges.horizontal());
        Float room = available - margin.horizontal() - edges.horizontal();
        Float content = given ? *given : autoWidth ? std::min(*autoWidth, std::max<Float>(0, room)) : room;
        content = std::max<Float>(0, clampContent(style, content, CssProperty::MinWidth,
                                                  CssProperty::MaxWidth, available, edges.horizontal()));
        bool fills = !given && !autoWidth && content == std::max<Float>(0, room);
        if (!fills) {
            Float free = std::max<Float>(0, available - content - edges.horizontal() - margin.horizontal());
            if (autoLeft && autoRight)
                margin.left = margin.right = free / 2;
            else if (autoLeft)
                margin.left = free;
        }
        return {margin.left, margin.right, content};
    }

    // A block-level child in flow: its margins collapse with its neighbours' and, where nothing
    // separates them, with its first and last children's.
    void layoutChildBlock(Flow& flow, int box, const Element& child, const Style& style, Display display,
                          int nesting)
    {
        finishLine(flow);
        flow.space = false;
        Range range = mark();
        Edges border = borderOf(style), padding = paddingOf(style, flow.width), edges = border + padding;
        Edges margin = marginOf(style, flow.width);
        bool replaced = isReplaced(display);
        std::optional<Size> natural;
        if (display == Display::Control)
            natural = controlSize(child, style, flow.width);
        else if (replaced)
            natural = replacedSize(child, style, display == Display::Frame, flow.width, edges);
        Horizontal h = horizontalOf(style, flow.width, edges,
                                    natural ? std::optional<Float>(natural->width) : std::nullopt);
        auto given = specifiedContent(style, CssProperty::Height, flow.height, edges.vertical());
        if (natural && !given)
            given = natural->height;
        bool ownLayout = !style.computed->value(CssProperty::Overflow).isKeyword("visible") || replaced;
        bool collapseTop = !ownLayout && edges.top == 0;
        bool collapseBottom = !ownLayout && edges.bottom == 0 && !given;
        Float x = flow.left + h.marginLeft;
        Float width = h.content + edges.horizontal();
        LaidOut::Box& own = m_tree.boxes[size_t(box)];
        own.rect = Rect(x, flow.y, width, 0);
        flow.strut.add(margin.top);
        Flow inner{.left = x + edges.left, .width = h.content, .y = 0, .style = style};
        inner.height = given;
        // Where the box waits for its margins while it does: the list only grows or is emptied.
        size_t waitingAt = flow.waiting.size();
        if (collapseTop) {
            flow.waiting.push_back(box);
            inner.y = flow.y;
            inner.strut = std::exchange(flow.strut, {});
            inner.waiting = std::move(flow.waiting);
            flow.waiting.clear();
        } else {
            resolveMargins(flow);
            own.rect->origin.y = flow.y;
            inner.y = flow.y + edges.top;
        }
        bool positioned = style.position != Position::Static;
        if (positioned)
            m_containers.push_back({box, {}});
        if (replaced) {
            resolveMargins(inner);
            pushReplaced(child, box, display == Display::Frame, Rect(inner.left, inner.y, h.content, *given));
        } else {
            layoutChildren(inner, box, child, style, nesting + 1);
            finishLine(inner);
        }
        bool stillWaiting = inner.waiting.size() > waitingAt && inner.waiting[waitingAt] == box;
        Float least = clampContent(style, 0, CssProperty::MinHeight, CssProperty::MaxHeight, flow.height,
                                   edges.vertical());
        if (stillWaiting && collapseBottom && least == 0) {
            // Nothing inside: its margins and its children's collapse through it.
            inner.strut.add(margin.bottom);
            flow.strut = inner.strut;
            flow.waiting = std::move(inner.waiting);
            if (positioned)
                finishPositioned(box, style, flow, range);
            return;
        }
        if (stillWaiting || !collapseBottom)
            resolveMargins(inner);
        LaidOut::Box& done = m_tree.boxes[size_t(box)];
        Float top = done.rect->minY();
        Float content = given ? *given : inner.y - top - edges.top;
        content = clampContent(style, content, CssProperty::MinHeight, CssProperty::MaxHeight, flow.height,
                               edges.vertical());
        done.rect->size.height = content + edges.vertical();
        flow.y = top + done.rect->height();
        flow.strut = collapseBottom && content == inner.y - top - edges.top ? inner.strut : MarginStrut{};
        flow.strut.add(margin.bottom);
        flow.waiting.clear();
        if (inner.lastBaseline)
            flow.lastBaseline = inner.lastBaseline;
        if (positioned)
            finishPositioned(box, style, flow, range);
    }

    // A positioned block's end: the absolute boxes it holds are placed in its padding box, then it
    // moves with them by its relative offset.
    void finishPositioned(int box, const Style& style, const Flow& flow, const Range& range)
    {
        Container container = std::move(m_containers.back());
        m_containers.pop_back();
        const LaidOut::Box& own = m_tree.boxes[size_t(box)];
        Rect padding = inset(*own.rect, m_tree.borderOf(own));
        placeAbsolutes(container, padding);
        Point offset = relativeOffset(style, flow.width, flow.height);
        shift(box, range, offset.x, offset.y);
    }

    // Adds the margins met so far: the boxes waiting for them start where they end.
    void resolveMargins(Flow& flow)
    {
        flow.y += flow.strut.value();
        flow.strut = {};
        for (int box : flow.waiting)
            m_tree.boxes[size_t(box)].rect->origin.y = flow.y;
        flow.waiting.clear();
    }

    // An absolute or fixed box is placed once its containing block is laid out; it remembers where
    // it would have stood in the flow, for the offsets it leaves auto.
    void deferAbsolute(Flow& flow, const Element& element, int box, const Style& style,
                       std::unique_ptr<detail::ComputedStyle> computed, Display display, int nesting)
    {
        bool inlineLevel =
            !computed->value(CssProperty::Display).isKeyword("block") && display != Display::Block;
        Point at{flow.left, flow.y + flow.strut.value()};
        if (inlineLevel || !flow.line.empty())
            at.x = flow.left + flow.lineWidth;
        Deferred deferred{&element, box, style, std::move(computed), at, nesting + 1, display};
        deferred.style.computed = deferred.computed.get();
        if (style.position == Position::Fixed || m_containers.empty()) {
            m_tree.boxes[size_t(box)].clipParent = -1;
            m_fixed.push_back(std::move(deferred));
        } else {
            m_tree.boxes[size_t(box)].clipParent = m_containers.back().box;
            m_containers.back().absolutes.push_back(std::move(deferred));
        }
    }

    void placeAbsolutes(Container& container, const Rect& block)
    {
        for (size_t i = 0; i < container.absolutes.size() && !cutShort(); ++i) {
            Deferred deferred = std::move(container.absolutes[i]);
            placeAbsolute(deferred, block);
            m_pool.give(std::move(deferred.computed));
        }
        container.absolutes.clear();
    }

    // Places an absolute box in its containing block: offsets, margins and size as CSS solves
    // them (an auto width shrinks to the content; auto margins between given offsets and size
    // centre it).
    void placeAbsolute(Deferred& deferred, const Rect& block)
    {
        const Style& style = deferred.style;
        int box = deferred.box;
        Float cbWidth = block.width(), cbHeight = block.height();
        Edges border = borderOf(style), padding = paddingOf(style, cbWidth), edges = border + padding;
        Edges margin = marginOf(style, cbWidth);
        auto left = lengthOf(style, CssProperty::Left, cbWidth),
             right = lengthOf(style, CssProperty::Right, cbWidth);
        auto top = lengthOf(style, CssProperty::Top, cbHeight),
             bottom = lengthOf(style, CssProperty::Bottom, cbHeight);
        bool autoMarginLeft = isAuto(style, CssProperty::MarginLeft),
             autoMarginRight = isAuto(style, CssProperty::MarginRight);
        bool autoMarginTop = isAuto(style, CssProperty::MarginTop),
             autoMarginBottom = isAuto(style, CssProperty::MarginBottom);

        // A picture, frame or control keeps its own size where the style leaves one out.
        const bool replaced = isReplaced(deferred.display);
        std::optional<Size> natural;
        if (deferred.display == Display::Control)
            natural = controlSize(*deferred.element, style, cbWidth);
        else if (replaced)
            natural =
                replacedSize(*deferred.element, style, deferred.display == Display::Frame, cbWidth, edges);
        auto width = specifiedContent(style, CssProperty::Width, cbWidth, edges.horizontal());
        if (!width && natural)
            width = natural->width;
        if (!width) {
            Float room =
                cbWidth - left.value_or(0) - right.value_or(0) - margin.horizontal() - edges.horizontal();
            if (left && right)
                width = room;
            else
                width = std::min(maxContentWidth(*deferred.element, style, deferred.nesting),
                                 std::max<Float>(0, room));
        }
        width = std::max<Float>(0, clampContent(style, *width, CssProperty::MinWidth, CssProperty::MaxWidth,
                                                cbWidth, edges.horizontal()));
        Float outerWidth = *width + edges.horizontal();
        if (left && right && (autoMarginLeft || autoMarginRight)) {
            Float free = cbWidth - *left - *right - outerWidth - (autoMarginLeft ? 0 : margin.left) -
                         (autoMarginRight ? 0 : margin.right);
            if (autoMarginLeft && autoMarginRight)
                margin.left = std::max<Float>(0, free / 2);
            else if (autoMarginLeft)
                margin.left = free;
        }
        Float x = left    ? block.minX() + *left + margin.left
                  : right ? block.maxX() - *right - margin.right - outerWidth
                          : deferred.staticPosition.x + margin.left;

        auto height = specifiedContent(style, CssProperty::Height, cbHeight, edges.vertical());
        if (!height && natural)
            height = natural->height;
        if (!height && top && bottom)
            height = std::max<Float>(0, cbHeight - *top - *bottom - margin.vertical() - edges.vertical());
        if (height && top && bottom && (autoMarginTop || autoMarginBottom)) {
            Float free = cbHeight - *top - *bottom - *height - edges.vertical() -
                         (autoMarginTop ? 0 : margin.top) - (autoMarginBottom ? 0 : margin.bottom);
            if (autoMarginTop && autoMarginBottom)
                margin.top = std::max<Float>(0, free / 2);
            else if (autoMarginTop)
                margin.top = free;
        }
        Float y = top ? block.minY() + *top + margin.top : deferred.staticPosition.y + margin.top;
        Range range = mark();
        m_tree.boxes[size_t(box)].rect = Rect(x, y, outerWidth, 0);
        Float content = 0;
        if (replaced) {
            // Its content is the picture itself, drawn in its content box (clamped as the box is).
            content = clampContent(style, height.value_or(0), CssProperty::MinHeight, CssProperty::MaxHeight,
                                   cbHeight, edges.vertical());
            pushReplaced(*deferred.element, box, deferred.display == Display::Frame,
                         Rect(x + edges.left, y + edges.top, *width, content));
        } else {
            Flow::Result result = layoutFormattingRoot(box, *deferred.element, style,
                                                       Rect(x, y, outerWidth, 0), height, deferred.nesting);
            content = height.value_or(result.height);
        }
        content = clampContent(style, content, CssProperty::MinHeight, CssProperty::MaxHeight, cbHeight,
                               edges.vertical());
        Float outerHeight = content + edges.vertical();
        m_tree.boxes[size_t(box)].rect->size.height = outerHeight;
        if (!top && bottom)
            shift(box, range, 0, block.maxY() - *bottom - margin.bottom - outerHeight - y);
    }

    // An inline-block: laid out at the origin as a block of its own, as wide as its content when
    // its width is auto, then placed in the line as one piece.
    void addInlineBlock(Flow& flow, int box, const Element& element, const Style& style, int nesting)
    {
        Range range = mark();
        Edges border = borderOf(style), padding = paddingOf(style, flow.width), edges = border + padding;
        Edges margin = marginOf(style, flow.width);
        std::optional<Float> fit;
        if (!specifiedContent(style, CssProperty::Width, flow.width, edges.horizontal()))
            fit = maxContentWidth(element, style, nesting + 1);
        Float available = flow.width - margin.horizontal();
        Float content = fit ? std::min(*fit, std::max<Float>(0, available - edges.horizontal()))
                            : *specifiedContent(style, CssProperty::Width, flow.width, edges.horizontal());
        content = std::max<Float>(0, clampContent(style, content, CssProperty::MinWidth,
                                                  CssProperty::MaxWidth, flow.width, edges.horizontal()));
        auto given = specifiedContent(style, CssProperty::Height, flow.height, edges.vertical());
        Rect frame(0, 0, content + edges.horizontal(), 0);
        m_tree.boxes[size_t(box)].rect = frame;
        Flow::Result result = layoutFormattingRoot(box, element, style, frame, given, nesting + 1);
        Float height = clampContent(style, given.value_or(result.height), CssProperty::MinHeight,
                                    CssProperty::MaxHeight, flow.height, edges.vertical());
        m_tree.boxes[size_t(box)].rect->size.height = height + edges.vertical();
        Float outerWidth = frame.width() + margin.horizontal();
        Float outerHeight = height + edges.vertical() + margin.vertical();
        // Its baseline is its last line's, unless it clips or has no lines: then its bottom margin edge.
        Float ascent = outerHeight;
        if (result.baseline && style.computed->value(CssProperty::Overflow).isKeyword("visible"))
            ascent = margin.top + *result.baseline;
        Float space = placeBox(flow, outerWidth, style);
        Pending piece =
            atomicPiece(flow.left + flow.lineWidth + space, outerWidth, ascent, outerHeight - ascent, box);
        piece.style = style;
        piece.valign = verticalAlignOf(style);
        piece.margin = margin;
        piece.subtree = range;
        piece.offset = relativeOffset(style, flow.width, flow.height);
        flow.line.push_back(std::move(piece));
        flow.lineWidth += space + outerWidth;
    }

    // The widest the element's content would be with no line wrapped (its own padding and border
    // not included): what an auto width shrinks to.
    Float maxContentWidth(const Element& element, const Style& style, int nesting)
    {
        struct Frame {
            const Element* element;
            size_t next;
            Style style;
            std::unique_ptr<detail::ComputedStyle> computed{};
            bool holder; // a block or inline-block: lines of its own
            bool atomic; // an inline-block: its width joins the enclosing line
            Float line = 0, widest = 0;
            Float extra = 0; // its margins, padding and border
            std::optional<Float> fixed{};
            bool space = false;
        };
        std::vector<Frame> stack;
        stack.push_back({.element = &element, .next = 0, .style = style, .holder = true, .atomic = false});
        auto holder = [&]() -> Frame& {
            for (size_t i = stack.size(); i-- > 0;)
                if (stack[i].holder)
                    return stack[i];
            return stack.front();
        };
        Float result = 0;
        while (!stack.empty() && !cutShort()) {
            Frame& frame = stack.back();
            if (frame.next == frame.element->children().size()) {
                Frame done = std::move(stack.back());
                stack.pop_back();
                Float own = done.fixed.value_or(std::max(done.widest, done.line));
                if (!done.holder) {
                    holder().line += done.extra;
                } else if (stack.empty()) {
                    result = own;
                } else if (done.atomic) {
                    Frame& line = holder();
                    line.line +=
                        (line.space && line.line > 0 ? measure(" ", done.style) : 0) + own + done.extra;
                    line.space = false;
                } else {
                    Frame& line = holder();
                    line.widest = std::max({line.widest, line.line, own + done.extra});
                    line.line = 0;
                }
                m_pool.give(std::move(done.computed));
                continue;
            }
            const Node& node = *frame.element->children()[frame.next++];
            Style parentStyle = frame.style;
            if (node.type() == Node::Type::Text) {
                Frame& line = holder();
                const std::string& text = static_cast<const Text&>(node).data();
                size_t at = 0;
                while (at < text.size()) {
                    if (isSpace(text[at])) {
                        line.space = true;
                        ++at;
                        continue;
                    }
                    size_t end = at;
                    while (end < text.size() && !isSpace(text[end]))
                        ++end;
                    if (line.space && line.line > 0)
                        line.line += measure(" ", parentStyle);
                    line.space = false;
                    line.line += measure(std::string_view(text).substr(at, end - at), parentStyle);
                    at = end;
                }
                continue;
            }
            if (!node.isElement())
                continue;
            const auto& child = static_cast<const Element&>(node);
            if (stack.size() > kMaximumStyledNesting)
                continue; // not styled, and not measured
            auto computed = m_pool.take();
            Style childStyle = styleOf(child, parentStyle, m_styles, *computed, m_fonts, m_ancestors);
            Display display = displayOf(child, childStyle);
            if (display == Display::None || childStyle.position == Position::Absolute ||
                childStyle.position == Position::Fixed) {
                m_pool.give(std::move(computed));
                continue;
            }
            Float containing = 0;
            Edges edges = paddingOf(childStyle, containing) + borderOf(childStyle);
            Edges margin = marginOf(childStyle, containing);
            if (display == Display::Break) {
                Frame& line = holder();
                line.widest = std::max(line.widest, line.line);
                line.line = 0;
                line.space = false;
                m_pool.give(std::move(computed));
                continue;
            }
            if (isReplaced(display)) {
                Frame& line = holder();
                Float width =
                    display == Display::Control
                        ? controlSize(child, childStyle, 1e6).width
                        : replacedSize(child, childStyle, display == Display::Frame, std::nullopt, edges)
                              .width;
                line.line += (line.space && line.line > 0 ? measure(" ", parentStyle) : 0) + width +
                             edges.horizontal() + margin.horizontal();
                line.space = false;
                m_pool.give(std::move(computed));
                continue;
            }
            bool deep = stack.size() > size_t(kMaximumBlockNesting) ||
                        nesting + int(stack.size()) > kMaximumBlockNesting;
            bool block = display == Display::Block && !deep;
            bool atomic = display == Display::InlineBlock && !deep;
            Frame next{.element = &child,
                       .next = 0,
                       .style = childStyle,
                       .holder = block || atomic,
                       .atomic = atomic};
            next.extra = margin.horizontal() + edges.horizontal();
            if (block || atomic) {
                next.fixed =
                    specifiedContent(childStyle, CssProperty::Width, std::nullopt, edges.horizontal());
                if (block) {
                    Frame& line = holder();
                    line.widest = std::max(line.widest, line.line);
                    line.line = 0;
                    line.space = false;
                }
            } else {
                // An inline element's start and end sides join the line; the end one when it closes.
                holder().line += margin.left + edges.left;
                next.extra = margin.right + edges.right;
            }
            next.computed = std::move(computed);
            next.style.computed = next.computed.get();
            stack.push_back(std::move(next));
        }
        while (!stack.empty()) {
            m_pool.give(std::move(stack.back().computed));
            stack.pop_back();
        }
        return result;
    }

    // An inline element's start: its left margin, border and padding take room in the line.
    void beginInline(Flow& flow, int box, const Style& style)
    {
        Edges edges = paddingOf(style, flow.width) + borderOf(style);
        Edges margin = marginOf(style, flow.width);
        LaidOut::Box& own = m_tree.boxes[size_t(box)];
        own.extentAbove = edges.top;
        own.extentBelow = edges.bottom;
        Float start = margin.left + edges.left;
        if (start == 0) {
            own.start = {flow.left + flow.lineWidth, flow.y};
            return;
        }
        Float space = placeBox(flow, start, style);
        own.start = {flow.left + flow.lineWidth + space + margin.left, flow.y};
        pushMarker(flow, box, style, flow.left + flow.lineWidth + space + margin.left, edges.left);
        flow.lineWidth += space + start;
    }

    void endInline(Flow& flow, int box, const Style& style)
    {
        Edges edges = paddingOf(style, flow.width) + borderOf(style);
        Edges margin = marginOf(style, flow.width);
        Float end = margin.right + edges.right;
        if (end == 0)
            return;
        Float space = placeBox(flow, end, style);
        pushMarker(flow, box, style, flow.left + flow.lineWidth + space, edges.right);
        flow.lineWidth += space + end;
    }

    void pushMarker(Flow& flow, int box, const Style& style, Float x, Float width)
    {
        Pending marker = atomicPiece(x, width, style.ascent(), style.descent(), box);
        marker.style = style;
        marker.marker = true;
        flow.line.push_back(std::move(marker));
    }

    void addText(Flow& flow, const Node& node, const Style& style, int owner)
    {
        const std::string& text = static_cast<const Text&>(node).data();
        size_t at = 0;
        while (at < text.size() && !cutShort()) {
            if (text[at] == '\n' && style.keepsBreaks) {
                breakLine(flow);
                ++at;
                continue;
            }
            if (isSpace(text[at])) {
                flow.space = true;
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text.size() && !isSpace(text[end]))
                ++end;
            std::string_view word(text.data() + at, end - at);
            at = end;
            while (!word.empty()) {
                size_t cut = std::min(word.size(), kLongestWordPiece);
                while (cut < word.size() && cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    --cut;
                addWord(flow, word.substr(0, cut), node, style, owner);
                word.remove_prefix(cut);
            }
        }
    }

    void addWord(Flow& flow, std::string_view word, const Node& source, const Style& style, int owner)
    {
        Float width = measure(word, style);
        Float space = placeBox(flow, width, style);
        if (!flow.line.empty()) {
            Pending& last = flow.line.back();
            if (last.source == &source && last.owner == owner) {
                if (space > 0)
                    last.text += ' ';
                last.text += word;
                last.width += space + width;
                flow.lineWidth += space + width;
                return;
            }
        }
        auto [lineAscent, lineDescent] = style.lineExtent();
        Pending piece =
            atomicPiece(flow.left + flow.lineWidth + space, width, style.ascent(), style.descent(), owner);
        piece.lineAscent = lineAscent;
        piece.lineDescent = lineDescent;
        piece.source = &source;
        piece.text = word;
        piece.style = style;
        flow.line.push_back(std::move(piece));
        flow.lineWidth += space + width;
    }

    void addReplaced(Flow& flow, const Element& element, const Style& style, int owner, bool frame)
    {
        Edges edges = paddingOf(style, flow.width) + borderOf(style);
        Edges margin = marginOf(style, flow.width);
        Size size = replacedSize(element, style, frame, flow.width, edges);
        Float outerWidth = size.width + edges.horizontal() + margin.horizontal();
        Float outerHeight = size.height + edges.vertical() + margin.vertical();
        Float space = placeBox(flow, outerWidth, style);
        Pending piece = atomicPiece(flow.left + flow.lineWidth + space, outerWidth, outerHeight, 0, owner);
        piece.style = style;
        piece.frame = frame;
        piece.valign = verticalAlignOf(style);
        piece.margin = margin;
        piece.inset = edges;
        auto src = element.attribute("src");
        if (!frame && m_images && src && !src->empty())
            piece.image = m_images(*src);
        flow.line.push_back(std::move(piece));
        flow.lineWidth += space + outerWidth;
    }

    // A picture or frame in a block of its own.
    void pushReplaced(const Element& element, int owner, bool frame, const Rect& content)
    {
        std::shared_ptr<const CoreGraphics::Image> image;
        auto src = element.attribute("src");
        if (!frame && m_images && src && !src->empty())
            image = m_images(*src);
        if (detail::formControlOf(element) != detail::FormControl::None) {
            detail::ControlLook control = controlLook(element);
            m_tree.replaced.push_back({content, owner, nullptr, false, std::move(control)});
            return;
        }
        m_tree.replaced.push_back({content, owner, std::move(image), frame, std::nullopt});
    }

    static detail::ControlLook controlLook(const Element& element)
    {
        using detail::FormControl;
        detail::ControlLook control;
        control.kind = detail::formControlOf(element);
        control.checked = detail::isChecked(element);
        if (control.kind == FormControl::TextField || control.kind == FormControl::TextArea) {
            control.text = detail::controlValue(element);
            if (control.text.empty()) {
                control.text = element.attribute("placeholder").value_or("");
                control.placeholder = true;
            } else if (Foundation::asciiLowercase(element.attribute("type").value_or("")) == "password") {
                std::string dots;
                for (size_t i = 0, n = Foundation::utf16Length(control.text); i < n; ++i)
                    dots += "\u2022";
                control.text = dots;
            }
        } else if (control.kind == FormControl::Button) {
            control.text = detail::buttonLabel(element);
        }
        return control;
    }

    // A form control's size: a text field as wide as its `size` in characters, a textarea as its
    // columns and rows, a button around its label, a radio or checkbox a small square; a width
    // or height from its style wins.
    Size controlSize(const Element& element, const Style& style, Float available)
    {
        using detail::FormControl;
        const CoreGraphics::Font font = detail::controlFont();
        FormControl kind = detail::formControlOf(element);
        Float digit = measureIn("0", m_controlFace);
        Float line = font.lineHeight();
        Size size{detail::kCheckSize, detail::kCheckSize};
        auto count = [&](const char* attribute, int fallback) {
            int value = Foundation::intValue(element.attribute(attribute).value_or(""));
            return value > 0 ? value : fallback;
        };
        if (kind == FormControl::TextField || kind == FormControl::TextArea) {
            bool area = kind == FormControl::TextArea;
            int columns = area ? count("cols", detail::kDefaultTextAreaColumns)
                               : count("size", detail::kDefaultTextFieldSize);
            int rows = area ? count("rows", detail::kDefaultTextAreaRows) : 1;
            size = {columns * digit + 2 * detail::kControlPadding + 2,
                    rows * line + 2 * detail::kControlPadding + 2};
        } else if (kind == FormControl::Button) {
            size = {measureIn(detail::buttonLabel(element), m_controlFace) + 2 * detail::kButtonPadding,
                    line + 2 * detail::kControlPadding + 4};
        }
        if (auto width = lengthOf(style, CssProperty::Width, available))
            size.width = *width;
        if (auto height = lengthOf(style, CssProperty::Height, std::nullopt))
            size.height = *height;
        size.width = std::min(size.width, std::max<Float>(available, detail::kCheckSize));
        return size;
    }

    // A form control is an inline piece of its own size; controls with text sit with that text on
    // the line's baseline.
    void addControl(Flow& flow, const Element& element, const Style& style, int owner)
    {
        using detail::FormControl;
        const CoreGraphics::Font font = detail::controlFont();
        detail::ControlLook control = controlLook(element);
        Size size = controlSize(element, style, flow.width);
        Float line = font.lineHeight();
        Float space = placeBox(flow, size.width, style);
        // The first line of a control's text lies on the line's baseline; a radio or checkbox
        // stands on it.
        Float descent = 0;
        if (control.kind != FormControl::Radio && control.kind != FormControl::Checkbox)
            descent = std::max<Float>(0, size.height - (size.height - line) / 2 - font.ascender());
        if (control.kind == FormControl::TextArea)
            descent = size.height - detail::kControlPadding - 1 - font.ascender();
        Pending piece = atomicPiece(flow.left + flow.lineWidth + space, size.width, size.height - descent,
                                    descent, owner);
        piece.style = style;
        piece.control = std::move(control);
        piece.valign = verticalAlignOf(style);
        flow.line.push_back(std::move(piece));
        flow.lineWidth += space + size.width;
    }

    // Makes room for an inline piece `width` wide (a word, a box): on this line after a space
    // when one came before it, else on a new line. The space it takes before the piece.
    Float placeBox(Flow& flow, Float width, const Style& style)
    {
        Float space = flow.space && !flow.line.empty() ? measure(" ", style) : 0;
        flow.space = false;
        if (!flow.line.empty() && !style.nowrap && flow.lineWidth + space + width > flow.width) {
            finishLine(flow);
            space = 0;
        }
        if (flow.line.empty())
            resolveMargins(flow);
        return space;
    }

    // The computed size (style sheets, then the size attributes) wins over the picture's own
    // size; one given side scales the picture's other side with it.
    Size replacedSize(const Element& element, const Style& style, bool frame, std::optional<Float> available,
                      const Edges& edges)
    {
        std::optional<Float> width =
            specifiedContent(style, CssProperty::Width, available, edges.horizontal());
        std::optional<Float> height =
            specifiedContent(style, CssProperty::Height, std::nullopt, edges.vertical());
        Size natural = frame ? kDefaultFrameSize : Size{};
        if (!frame && m_images) {
            auto src = element.attribute("src");
            if (src && !src->empty())
                if (auto image = m_images(*src))
                    natural = {Float(image->width()), Float(image->height())};
        }
        if (width && !height && natural.width > 0)
            height = *width * natural.height / natural.width;
        if (height && !width && natural.height > 0)
            width = *height * natural.width / natural.height;
        return {width.value_or(natural.width), height.value_or(natural.height)};
    }

    void breakLine(Flow& flow)
    {
        if (flow.line.empty()) {
            resolveMargins(flow);
            auto [ascent, descent] = flow.style.lineExtent();
            flow.y += ascent + descent;
        }
        finishLine(flow);
        flow.space = false;
    }

    // Places the pending pieces of a line: on one baseline (or by their vertical-align), shifted
    // by the text alignment, then moves below the line.
    void finishLine(Flow& flow)
    {
        if (flow.line.empty())
            return;
        auto [ascent, descent] = flow.style.lineExtent();
        Float middle = flow.style.fontSize > 0 ? flow.style.face->xHeight / 2 : 0;
        Float tallest = 0; // of the pieces aligned to the line's top or bottom
        for (const auto& item : flow.line) {
            Float height = item.lineAscent + item.lineDescent;
            switch (item.valign) {
            case VerticalAlign::Middle: // its middle half the x-height above the baseline
                ascent = std::max(ascent, middle + height / 2);
                descent = std::max(descent, height / 2 - middle);
                break;
            case VerticalAlign::Baseline:
                ascent = std::max(ascent, item.lineAscent);
                descent = std::max(descent, item.lineDescent);
                break;
            default:
                tallest = std::max(tallest, height);
            }
        }
        descent = std::max(descent, tallest - ascent);
        Float lineTop = flow.y;
        Float baseline = lineTop + ascent;
        Float dx = 0;
        if (flow.style.align != Align::Left && flow.lineWidth < flow.width)
            dx = (flow.width - flow.lineWidth) / (flow.style.align == Align::Center ? 2 : 1);
        for (auto& item : flow.line) {
            Float height = item.lineAscent + item.lineDescent;
            // The top of the room the piece takes in the line, and its own baseline.
            Float top = item.valign == VerticalAlign::Top      ? lineTop
                        : item.valign == VerticalAlign::Bottom ? lineTop + ascent + descent - height
                        : item.valign == VerticalAlign::Middle ? baseline - middle - height / 2
                                                               : baseline - item.lineAscent;
            Float itemBaseline = top + item.lineAscent;
            Float x = item.x + dx;
            // What the piece shows: a text's glyphs, an atomic piece's border box.
            Rect rect(x + item.margin.left, itemBaseline - item.ascent + item.margin.top,
                      std::max<Float>(0, item.width - item.margin.horizontal()),
                      std::max<Float>(0, item.ascent + item.descent - item.margin.vertical()));
            if (item.subtree) {
                const Rect& laidOut = *m_tree.boxes[size_t(item.owner)].rect;
                shift(item.owner, *item.subtree, rect.minX() - laidOut.minX() + item.offset.x,
                      rect.minY() - laidOut.minY() + item.offset.y);
                continue;
            }
            if (auto& owner = m_tree.boxes[size_t(item.owner)]; !owner.block) // a block has its own box
                owner.rect = owner.rect ? owner.rect->unionWith(rect) : rect;
            if (item.marker)
                continue;
            if (item.source) {
                m_textBytes += item.text.capacity() > std::string().capacity() ? item.text.capacity() + 1 : 0;
                if (item.style.fontSize > 0)
                    m_tree.texts.push_back({rect, std::move(item.text), item.style.face->font,
                                            item.style.color, item.style.underline, item.style.lineThrough,
                                            itemBaseline, item.owner});
            } else if (item.control) {
                m_tree.replaced.push_back({rect, item.owner, nullptr, false, std::move(item.control)});
            } else {
                m_tree.replaced.push_back(
                    {inset(rect, item.inset), item.owner, std::move(item.image), item.frame, std::nullopt});
            }
        }
        flow.lastBaseline = baseline;
        flow.y += ascent + descent;
        flow.line.clear();
        flow.lineWidth = 0;
    }

    // An inline element's box encloses its pieces and its children's boxes, with its padding and
    // border above and below; children come after their parents in the list, so one backward
    // pass gathers them.
    void finishInlineBoxes()
    {
        for (size_t i = m_tree.boxes.size(); i-- > 0;) {
            auto& box = m_tree.boxes[i];
            if (box.block)
                continue;
            if (!box.rect)
                box.rect = Rect(box.start, {0, 0});
            else if (box.extentAbove > 0 || box.extentBelow > 0)
                box.rect = Rect(box.rect->minX(), box.rect->minY() - box.extentAbove, box.rect->width(),
                                box.rect->height() + box.extentAbove + box.extentBelow);
            if (box.parent >= 0 && !m_tree.boxes[size_t(box.parent)].block) {
                auto& parent = m_tree.boxes[size_t(box.parent)].rect;
                parent = parent ? parent->unionWith(*box.rect) : *box.rect;
            }
        }
    }

    // The root's background, or else the body's, paints the whole canvas.
    void chooseCanvas(const Document& document)
    {
        for (const Element* element : {document.documentElement(), document.body()}) {
            int box = -1;
            for (size_t i = 0; i < m_tree.boxes.size() && i < 2 && box < 0; ++i) // the root, then the body
                if (m_tree.boxes[i].element == element)
                    box = int(i);
            if (box < 0 && element)
                box = m_tree.boxOf(element);
            const LaidOut::Look* look = box < 0 ? nullptr : m_tree.lookOf(m_tree.boxes[size_t(box)]);
            if (look && look->background) {
                m_tree.canvas = look->background;
                m_tree.canvasBox = box;
                return;
            }
        }
    }

    // The clips, the stacking layers and the order everything paints in: a layer (the root, a
    // positioned box, a translucent one) paints its own box, the layers under it with a negative
    // z-index, the boxes of its flow, their text and pictures, then the layers above by z-index
    // (ties in document order). Walked with a stack of its own: layers may nest deeply.
    void stack()
    {
        auto& boxes = m_tree.boxes;
        size_t count = boxes.size();
        // Per layer (numbered in `layers`): the layers it holds, its boxes, its text and pictures.
        std::vector<int> layerNumber(count, -1);
        std::vector<std::vector<int>> children, flowBoxes, contents;
        auto newLayer = [&](size_t box) {
            layerNumber[box] = int(children.size());
            children.emplace_back();
            flowBoxes.emplace_back();
            contents.emplace_back();
        };
        if (count > 0)
            newLayer(0);
        for (size_t i = 0; i < count; ++i) {
            auto& box = boxes[i];
            if (box.clipParent >= 0)
                box.clip = boxes[size_t(box.clipParent)].contentClip;
            box.contentClip = box.clip;
            if (box.clips && box.rect) {
                Rect own = inset(*box.rect, m_tree.borderOf(box));
                box.contentClip = int(m_tree.clips.size());
                m_tree.clips.push_back(box.clip >= 0 ? m_tree.clips[size_t(box.clip)].intersection(own)
                                                     : own);
            }
            if (i == 0 || box.parent < 0) {
                box.layer = 0;
                continue;
            }
            int enclosing = boxes[size_t(box.parent)].layer;
            if (box.layerRoot) {
                box.layer = int(i);
                children[size_t(layerNumber[size_t(enclosing)])].push_back(int(i));
                newLayer(i);
            } else {
                box.layer = enclosing;
                flowBoxes[size_t(layerNumber[size_t(enclosing)])].push_back(int(i));
            }
        }
        for (size_t i = 0; i < m_tree.replaced.size(); ++i)
            contents[size_t(layerNumber[size_t(boxes[size_t(m_tree.replaced[i].owner)].layer)])].push_back(
                -int(i) - 1);
        for (size_t i = 0; i < m_tree.texts.size(); ++i)
            contents[size_t(layerNumber[size_t(boxes[size_t(m_tree.texts[i].owner)].layer)])].push_back(
                int(i));
        for (auto& list : children)
            std::stable_sort(list.begin(), list.end(),
                             [&](int a, int b) { return boxes[size_t(a)].z < boxes[size_t(b)].z; });

        using Kind = LaidOut::PaintItem::Kind;
        auto& order = m_tree.order;
        struct Step {
            int layer;
            size_t next; // the next child layer to paint
            bool flowDone;
        };
        std::vector<Step> walk;
        auto open = [&](int layer) {
            bool group = boxes[size_t(layer)].opacity < 1;
            if (group)
                order.push_back({Kind::BeginGroup, layer});
            order.push_back({Kind::Box, layer});
            walk.push_back({layer, 0, false});
        };
        if (count > 0)
            open(0);
        while (!walk.empty()) {
            Step& step = walk.back();
            const int number = layerNumber[size_t(step.layer)];
            const auto& below = children[size_t(number)];
            if (!step.flowDone && (step.next == below.size() || boxes[size_t(below[step.next])].z >= 0)) {
                step.flowDone = true;
                for (int box : flowBoxes[size_t(number)])
                    order.push_back({Kind::Box, box});
                for (int content : contents[size_t(number)])
                    order.push_back(content < 0 ? LaidOut::PaintItem{Kind::Replaced, -content - 1}
                                                : LaidOut::PaintItem{Kind::Text, content});
                continue;
            }
            if (step.next < below.size()) {
                int layer = below[step.next++];
                open(layer);
                continue;
            }
            if (boxes[size_t(step.layer)].opacity < 1)
                order.push_back({Kind::EndGroup, step.layer});
            walk.pop_back();
        }
    }

    void extendContent(const Rect& rect)
    {
        m_tree.content.width = std::max(m_tree.content.width, rect.maxX());
        m_tree.content.height = std::max(m_tree.content.height, rect.maxY());
    }

    Float measure(std::string_view word, const Style& style)
    {
        if (style.fontSize <= 0)
            return 0;
        return measureIn(word, *style.face);
    }

    Float measureIn(std::string_view word, const FontFace& face)
    {
        // The key (the face, which the cache keeps for the layout, then the word) is made in one
        // buffer kept for the layout: a width looked up again (most words of a long page)
        // allocates nothing.
        const FontFace* key = &face;
        m_key.assign(reinterpret_cast<const char*>(&key), sizeof key);
        m_key += word;
        const CoreGraphics::Font& font = face.font;
        auto& widths = m_fonts.widths();
        auto it = widths.find(m_key);
        if (it != widths.end())
            return it->second;
        Float width = CoreGraphics::TextLayout::measure(word, font, {}).width;
        widths.emplace(m_key, width);
        return width;
    }

    // Whether the time limit has passed or the layout holds as much as it may: the rest of the
    // document is left out. The clock is read every few steps (a node, a word).
    bool cutShort()
    {
        if (!m_tree.complete)
            return true;
        if (++m_steps % 64 != 0)
            return false;
        size_t held = m_tree.boxes.capacity() * sizeof(LaidOut::Box) +
                      m_tree.texts.capacity() * sizeof(LaidOut::TextRun) + m_textBytes;
        if (held <= m_memoryLimit && (!m_deadline || std::chrono::steady_clock::now() < *m_deadline))
            return false;
        m_tree.complete = false;
        return true;
    }

    LaidOut& m_tree;
    const Layout::ImageSource& m_images;
    const detail::StyleResolver& m_styles;
    Rect m_viewport;
    StylePool m_pool;
    // What is learnt of the elements' ancestors: the document stays as it is while it is laid out.
    detail::StyleResolver::Ancestors m_ancestors;
    std::vector<Container> m_containers; // the positioned boxes being laid out, innermost last
    std::vector<Deferred> m_fixed;
    std::string m_key;
    FontCache& m_fonts = FontCache::forLayout();
    const FontFace& m_controlFace = m_fonts.face(detail::controlFont());
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    size_t m_memoryLimit;
    size_t m_textBytes = 0; // of the lines laid out
    unsigned m_steps = 0;
};

void paintBox(CoreGraphics::Context& context, const Rect& rect, const LaidOut::Look& box)
{
    bool bordered =
        box.border.top > 0 || box.border.right > 0 || box.border.bottom > 0 || box.border.left > 0;
    if (!box.background && !box.backgroundImage && !bordered)
        return;
    Float radius = std::min({box.radius, rect.width() / 2, rect.height() / 2});
    if (box.background) {
        context.setFillColor(*box.background);
        if (radius > 0) {
            context.addPath(CoreGraphics::Path::withRoundedRect(rect, radius, radius));
            context.fillPath();
        } else {
            context.fillRect(rect);
        }
    }
    if (box.backgroundImage && box.backgroundImage->width() > 0 && box.backgroundImage->height() > 0) {
        // Tiled from the padding box's top left, over the border box.
        Rect padding = inset(rect, box.border);
        Float w = Float(box.backgroundImage->width()), h = Float(box.backgroundImage->height());
        context.saveGState();
        context.clipToRect(rect.intersection(context.clipBoundingBox()));
        Rect visible = context.clipBoundingBox();
        Float firstX = padding.minX() - std::ceil((padding.minX() - visible.minX()) / w) * w;
        Float firstY = padding.minY() - std::ceil((padding.minY() - visible.minY()) / h) * h;
        for (Float y = firstY; y < visible.maxY(); y += h)
            for (Float x = firstX; x < visible.maxX(); x += w) {
                context.saveGState();
                context.translateCTM(x, y + h);
                context.scaleCTM(1, -1);
                context.drawImage(Rect(0, 0, w, h), *box.backgroundImage);
                context.restoreGState();
            }
        context.restoreGState();
    }
    if (!bordered)
        return;
    const Edges& b = box.border;
    bool uniform = b.top == b.right && b.top == b.bottom && b.top == b.left &&
                   box.borderColor[0] == box.borderColor[1] && box.borderColor[0] == box.borderColor[2] &&
                   box.borderColor[0] == box.borderColor[3];
    if (uniform && radius > 0) {
        context.setStrokeColor(box.borderColor[0]);
        context.setLineWidth(b.top);
        Rect middle = rect.insetBy(b.top / 2, b.top / 2);
        Float inner = std::max<Float>(0, radius - b.top / 2);
        context.addPath(CoreGraphics::Path::withRoundedRect(middle, inner, inner));
        context.strokePath();
        return;
    }
    const Float sides[4][4] = {{rect.minX(), rect.minY(), rect.width(), b.top},
                               {rect.maxX() - b.right, rect.minY(), b.right, rect.height()},
                               {rect.minX(), rect.maxY() - b.bottom, rect.width(), b.bottom},
                               {rect.minX(), rect.minY(), b.left, rect.height()}};
    for (size_t side = 0; side < 4; ++side) {
        if (sides[side][2] <= 0 || sides[side][3] <= 0 || box.borderColor[side].isClear())
            continue;
        context.setFillColor(box.borderColor[side]);
        context.fillRect(Rect(sides[side][0], sides[side][1], sides[side][2], sides[side][3]));
    }
}

} // namespace

struct Layout::Tree : LaidOut {};

Layout::Layout(const Document& document, CoreGraphics::Size viewport, ImageSource images,
               std::optional<std::chrono::milliseconds> timeLimit, const detail::StyleResolver* styles,
               size_t memoryLimit)
    : m_tree(std::make_unique<Tree>())
{
    std::optional<detail::StyleResolver> builtIn;
    if (!styles)
        styles = &builtIn.emplace(viewport);
    Builder(*m_tree, images, timeLimit, *styles, memoryLimit).run(document, viewport);
}

Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

bool Layout::isComplete() const
{
    return m_tree->complete;
}

CoreGraphics::Size Layout::contentSize() const
{
    return m_tree->content;
}

size_t Layout::memoryBytes() const
{
    const LaidOut& tree = *m_tree;
    auto bytes = [](const auto& list) { return list.capacity() * sizeof(*list.data()); };
    size_t total = sizeof(LaidOut) + bytes(tree.boxes) + bytes(tree.looks) + bytes(tree.clips) +
                   bytes(tree.index) + bytes(tree.texts) + bytes(tree.replaced) + bytes(tree.order);
    for (const auto& run : tree.texts)
        if (run.text.capacity() > std::string().capacity())
            total += run.text.capacity() + 1;
    return total;
}

std::optional<CoreGraphics::Rect> Layout::frameOf(const Element& element) const
{
    int box = m_tree->boxOf(&element);
    if (box < 0)
        return std::nullopt;
    return m_tree->boxes[size_t(box)].rect;
}

Element* Layout::elementAt(CoreGraphics::Point point) const
{
    const Tree& tree = *m_tree;
    auto holds = [&](const Rect& rect) {
        return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() &&
               point.y < rect.maxY();
    };
    // A box is clipped by what holds it, the pieces of its content by it too.
    auto hit = [&](int box, const Rect& rect, bool content) {
        const auto& owner = tree.boxes[size_t(box)];
        const Rect* clip = tree.clipOf(owner, content);
        return owner.visible && holds(rect) && (!clip || holds(*clip));
    };
    using Kind = LaidOut::PaintItem::Kind;
    // The last painted piece under the point is on top; blocks count over their whole box.
    for (auto it = tree.order.rbegin(); it != tree.order.rend(); ++it) {
        int owner = -1;
        switch (it->kind) {
        case Kind::Text:
            if (hit(tree.texts[size_t(it->index)].owner, tree.texts[size_t(it->index)].rect, true))
                owner = tree.texts[size_t(it->index)].owner;
            break;
        case Kind::Replaced:
            if (hit(tree.replaced[size_t(it->index)].owner, tree.replaced[size_t(it->index)].rect, true))
                owner = tree.replaced[size_t(it->index)].owner;
            break;
        case Kind::Box: {
            const auto& box = tree.boxes[size_t(it->index)];
            if ((box.block || box.look >= 0) && box.rect && hit(it->index, *box.rect, false))
                owner = it->index;
            break;
        }
        default:
            break;
        }
        if (owner >= 0)
            return const_cast<Element*>(tree.boxes[size_t(owner)].element);
    }
    return nullptr;
}

void Layout::paint(CoreGraphics::Context& context) const
{
    const Tree& tree = *m_tree;
    Rect visible = context.clipBoundingBox();
    if (tree.canvas) {
        context.setFillColor(*tree.canvas);
        context.fillRect(visible.unionWith(Rect({0, 0}, tree.content)));
    }
    // Draws a box with the clip of what holds it, a piece of content with its owner's too.
    auto clipped = [&](int owner, const Rect& rect, bool content, auto&& draw) {
        const auto& box = tree.boxes[size_t(owner)];
        const Rect* clip = tree.clipOf(box, content);
        if (!box.visible || !rect.intersects(visible))
            return;
        if (clip) {
            if (!clip->intersects(rect))
                return;
            context.saveGState();
            context.clipToRect(*clip);
            draw();
            context.restoreGState();
        } else {
            draw();
        }
    };
    using Kind = LaidOut::PaintItem::Kind;
    for (const auto& item : tree.order) {
        switch (item.kind) {
        case Kind::BeginGroup:
            context.saveGState();
            context.setAlpha(tree.boxes[size_t(item.index)].opacity);
            context.beginTransparencyLayer();
            break;
        case Kind::EndGroup:
            context.endTransparencyLayer();
            context.restoreGState();
            break;
        case Kind::Box: {
            const auto& box = tree.boxes[size_t(item.index)];
            const LaidOut::Look* look = tree.lookOf(box);
            if (!look || !box.rect)
                break;
            if (item.index != tree.canvasBox) {
                clipped(item.index, *box.rect, false, [&] { paintBox(context, *box.rect, *look); });
            } else { // its colour is the canvas's already
                LaidOut::Look rest = *look;
                rest.background.reset();
                clipped(item.index, *box.rect, false, [&] { paintBox(context, *box.rect, rest); });
            }
            break;
        }
        case Kind::Replaced: {
            const auto& replaced = tree.replaced[size_t(item.index)];
            clipped(replaced.owner, replaced.rect, true, [&] {
                if (replaced.control) {
                    detail::paintControl(context, replaced.rect, *replaced.control);
                } else if (replaced.frame) {
                    context.setStrokeColor(kFrameOutline);
                    context.strokeRectWithWidth(replaced.rect.insetBy(0.5, 0.5), 1);
                } else if (replaced.image) {
                    // Images draw with their first row at the rectangle's bottom edge: flip so the
                    // picture stands upright in the page's y-down space.
                    context.saveGState();
                    context.translateCTM(replaced.rect.minX(), replaced.rect.maxY());
                    context.scaleCTM(1, -1);
                    context.drawImage(Rect({0, 0}, replaced.rect.size), *replaced.image);
                    context.restoreGState();
                }
            });
            break;
        }
        case Kind::Text: {
            const auto& run = tree.texts[size_t(item.index)];
            clipped(run.owner, run.rect, true, [&] {
                context.setFillColor(run.color);
                context.drawText(CoreGraphics::TextLayout(run.text, run.font, {}), run.rect.origin);
                Float thickness = std::max<Float>(1, run.font.pointSize() / 16);
                if (run.underline)
                    context.fillRect(
                        Rect(run.rect.minX(), run.baseline + thickness, run.rect.width(), thickness));
                if (run.lineThrough)
                    context.fillRect(Rect(run.rect.minX(), run.baseline - run.font.xHeight() / 2,
                                          run.rect.width(), thickness));
            });
            break;
        }
        }
    }
}

} // namespace WebKit
