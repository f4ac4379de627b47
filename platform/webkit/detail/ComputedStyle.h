// The properties the page host styles with, and an element's computed values of them: what
// the cascade chose (or inherited, or the initial value), with lengths in pixels (em against
// the font size, rem against the root element's), percentages kept for the layout to resolve against its
// boxes, colours as colours (currentcolor resolved) and keywords as written in lower case. The layout reads
// these; getComputedStyle serialises them.
//
//     const CssValue& width = style.value(CssProperty::Width); // {Px, 320} or {Percent, 50}
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/detail/CssTokenizer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace WebKit::detail {

enum class CssProperty : unsigned char {
    Display,
    Position,
    Top,
    Right,
    Bottom,
    Left,
    ZIndex,
    Width,
    Height,
    MinWidth,
    MinHeight,
    MaxWidth,
    MaxHeight,
    BoxSizing,
    MarginTop,
    MarginRight,
    MarginBottom,
    MarginLeft,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    PaddingLeft,
    BorderTopWidth,
    BorderRightWidth,
    BorderBottomWidth,
    BorderLeftWidth,
    BorderTopStyle,
    BorderRightStyle,
    BorderBottomStyle,
    BorderLeftStyle,
    BorderTopColor,
    BorderRightColor,
    BorderBottomColor,
    BorderLeftColor,
    BorderRadius,
    BackgroundColor,
    BackgroundImage,
    Color,
    Opacity,
    Visibility,
    Overflow,
    FontFamily,
    FontSize,
    FontWeight,
    FontStyle,
    LineHeight,
    TextAlign,
    TextDecoration,
    WhiteSpace,
    VerticalAlign,
    ListStyleType,
    ListStylePosition,
    // From here on, the rare properties (floats, flexible boxes, tables, generated content, the
    // layers of a background, shadows, transforms, transitions and animations): most elements
    // leave them at their initial values, so a style keeps them apart (ComputedStyle).
    Float,
    Clear,
    FlexDirection,
    FlexWrap,
    JustifyContent,
    AlignItems,
    AlignSelf,
    AlignContent,
    FlexGrow,
    FlexShrink,
    FlexBasis,
    Order,
    BoxOrient,
    BoxPack,
    BoxAlign,
    BoxFlex,
    BoxDirection,
    BorderCollapse,
    BorderHorizontalSpacing,
    BorderVerticalSpacing,
    TableLayout,
    Content,
    BackgroundPosition,
    BackgroundSize,
    BackgroundRepeat,
    BoxShadow,
    TextShadow,
    Transform,
    TransformOrigin,
    Perspective,
    BackfaceVisibility,
    TransitionProperty,
    TransitionDuration,
    TransitionTimingFunction,
    TransitionDelay,
    AnimationName,
    AnimationDuration,
    AnimationTimingFunction,
    AnimationDelay,
    AnimationIterationCount,
    AnimationDirection,
    AnimationFillMode,
    AnimationPlayState,
    Count
};
inline constexpr size_t kCssPropertyCount = size_t(CssProperty::Count);
inline constexpr size_t kFirstRareCssProperty = size_t(CssProperty::Float);
inline constexpr size_t kRareCssPropertyCount = kCssPropertyCount - kFirstRareCssProperty;

// A set of properties, one bit each (what an element declares, what it leaves to inherit).
class CssPropertySet {
public:
    void add(CssProperty property) { m_words[size_t(property) / 64] |= bit(property); }
    void remove(CssProperty property) { m_words[size_t(property) / 64] &= ~bit(property); }
    bool has(CssProperty property) const { return (m_words[size_t(property) / 64] & bit(property)) != 0; }
    bool empty() const
    {
        for (uint64_t word : m_words)
            if (word)
                return false;
        return true;
    }
    // The properties 64 × index to 64 × index + 63, one bit each.
    uint64_t word(size_t index) const { return m_words[index]; }
    // Calls `visit` with each property of the set, in the list's order.
    template <typename Visit> void forEach(Visit&& visit) const
    {
        for (size_t word = 0; word < m_words.size(); ++word)
            for (uint64_t rest = m_words[word]; rest != 0; rest &= rest - 1)
                visit(CssProperty(word * 64 + size_t(std::countr_zero(rest))));
    }

private:
    static uint64_t bit(CssProperty property) { return uint64_t(1) << (size_t(property) % 64); }
    std::array<uint64_t, (kCssPropertyCount + 63) / 64> m_words{};
};

// What a value holds besides its text, one plain block: a style copies values by the hundred
// for every element, and this part then copies as one block of bytes.
struct CssValueFields {
    enum class Kind : unsigned char {
        Keyword,
        Px,
        Percent,
        Number,
        Color,
        Url,
        Family,
        // A calc() of a length and a percentage: `number` pixels and `percent` %.
        Calc,
        // The content of a ::before or ::after: `text` holds its items (contentItemsOf).
        Content,
        Transform, // `text` holds the functions (Transforms.h), lengths in px or %
        // Several values kept as their text, as getComputedStyle writes them: background layers
        // and shadows (PaintValues.h), or the lists of transitions and animations, whose `number`
        // sums them up (CssAnimations.h).
        List,
        // Only before computing:
        Em,
        Rem,
        Vw,
        Vh,
        Vmin,
        Vmax,
        CalcExpression, // `text` holds the calc() as written, computed once ems are known
        Inherit,
        Initial,
    };
    Kind kind = Kind::Keyword;
    std::string_view keyword;
    double number = 0;
    double percent = 0; // of a calc()
    CoreGraphics::Color color;
};
static_assert(std::is_trivially_copyable_v<CssValueFields>);

// One value. `keyword` points into the property table (static storage); `text` holds a url
// or a font family list.
struct CssValue : CssValueFields {
    std::string text;

    CssValue() = default;
    CssValue(const CssValue&) = default;
    CssValue(CssValue&&) noexcept = default;
    CssValue& operator=(CssValue&&) noexcept = default;
    // Every element's style is copied from its parent's and the initial one, value by value:
    // the text (a url or a family list, mostly empty) is copied only when there is one.
    CssValue& operator=(const CssValue& other)
    {
        static_cast<CssValueFields&>(*this) = other;
        if (!text.empty() || !other.text.empty())
            text = other.text;
        return *this;
    }

    bool isKeyword(std::string_view word) const { return kind == Kind::Keyword && keyword == word; }
    // The same for a word written out, compared at its known length (the layout asks this of
    // every element's values many times).
    template <size_t N> bool isKeyword(const char (&word)[N]) const
    {
        return kind == Kind::Keyword && keyword.size() == N - 1 &&
               std::memcmp(keyword.data(), word, N - 1) == 0;
    }
};

// The property's CSS name ("margin-top") and back (also for the camelCase names scripts use:
// "marginTop"); nothing for names that are not properties of the list (shorthands included).
std::string_view cssPropertyName(CssProperty property);
std::optional<CssProperty> cssPropertyNamed(std::string_view name);
bool isInheritedCssProperty(CssProperty property);
// The initial value as the property table writes it ("auto", "medium", "black").
std::string_view initialCssText(CssProperty property);

// Whether `name` is a property or shorthand this host reads (in CSS form).
bool isKnownCssName(std::string_view name);

// A declaration's value as the longhands it sets: one for a longhand, several for a shorthand
// (margin, padding, border and its sides, border-width/style/color, background, font, …), the
// longhand an alias stands for (-webkit-box-shadow).
// Nothing when the value is not valid for it (the declaration is then dropped) or the name
// is unknown.
std::optional<std::vector<std::pair<CssProperty, CssValue>>>
expandCssDeclaration(std::string_view name, const std::vector<CssToken>& value);

// Every element's style is made by copying its parent's inherited values and the initial ones,
// so a style holds the common properties in place and the rare ones apart: while none of those
// differs from its initial value (as on most elements) they are read from the initial values and
// never copied; the first one set gives the style a part of its own, which it keeps when reused.
class ComputedStyle {
public:
    // Every property at its initial value.
    ComputedStyle();
    ComputedStyle(const ComputedStyle& other);
    ComputedStyle& operator=(const ComputedStyle& other);
    ComputedStyle(ComputedStyle&& other) noexcept;
    ComputedStyle& operator=(ComputedStyle&& other) noexcept;
    ~ComputedStyle() = default;
    // The style of an element whose parent has `parent`: inherited properties from it, the
    // others at their initial values, before the element's own declarations are applied.
    static ComputedStyle inheritingFrom(const ComputedStyle& parent);
    // The same, written over this style (which keeps its storage); the properties of `skip`
    // are left as they are, for the caller to set.
    void inheritFrom(const ComputedStyle& parent, const CssPropertySet& skip = {});

    const CssValue& value(CssProperty property) const
    {
        size_t index = size_t(property);
        return index < kFirstRareCssProperty ? m_values[index] : m_rareValues[index - kFirstRareCssProperty];
    }
    // Sets a property from a declared value, computing it against `parent` (for inherit,
    // font-size percentages and ems) and this style's font size and colour so far.
    void apply(CssProperty property, const CssValue& declared, const ComputedStyle& parent);
    // Adjustments once every declaration is applied: a border whose style is none or hidden
    // has no width, currentcolor borders take the final colour.
    void finish();
    // Sets a computed value as it is: what an animation or transition gives the property now.
    void set(CssProperty property, const CssValue& computed) { valueToSet(property) = computed; }
    // Whether an animation or transition of the element's transform (or of its opacity) is
    // running: its box then paints as a layer of its own while it runs, as a transformed (or
    // translucent) box does, whatever value it has at the moment.
    bool isAnimated(CssProperty property) const { return m_animated & animatedBit(property); }
    void markAnimated(CssProperty property) { m_animated |= animatedBit(property); }

    // The pixel size of the font (what em lengths are relative to).
    double fontSize() const { return m_values[size_t(CssProperty::FontSize)].number; }
    // This is the root element's style: its font size, once applied, is what rem lengths of it
    // and of every style below it are relative to (the root's own font size in rem is of the
    // initial 16 px).
    void becomeRoot()
    {
        m_rootFontSize = fontSize();
        m_keys = {};
    }
    // The view's size, what vw, vh, vmin and vmax are of (inherited from the parent's style).
    void setViewport(double width, double height)
    {
        m_viewportWidth = width;
        m_viewportHeight = height;
        m_keys = {};
    }
    // Whether rules give the element a ::before or an ::after (whose content may still be none).
    bool hasBefore() const { return m_before; }
    bool hasAfter() const { return m_after; }
    void setPseudoElements(bool before, bool after)
    {
        m_before = before;
        m_after = after;
    }
    // A length's pixels: px as they are, % of `percentOf` (nothing without it), nothing for
    // keywords (auto, none, normal).
    std::optional<double> pixels(CssProperty property, std::optional<double> percentOf = std::nullopt) const
    {
        const CssValue& length = value(property);
        if (length.kind == CssValue::Kind::Px)
            return length.number;
        if (length.kind == CssValue::Kind::Percent && percentOf)
            return *percentOf * length.number / 100;
        if (length.kind == CssValue::Kind::Calc && percentOf)
            return length.number + *percentOf * length.percent / 100;
        return std::nullopt;
    }
    const CoreGraphics::Color& color(CssProperty property) const { return value(property).color; }

    // The computed value as getComputedStyle answers it ("12px", "rgb(255, 0, 0)", "block").
    std::string serialize(CssProperty property) const;

    // What the values of this style are known as: two styles of one `inherited` key pass the
    // same on to their children (the inherited values, and the root font size and view lengths
    // are computed in), so a cascade that found the same rules for children of either computes
    // the same style; two of one `all` key hold the same values, every one. None (0) until the
    // cascade gives them; any change to a value afterwards takes them away.
    struct Keys {
        uint64_t inherited = 0;
        uint64_t all = 0;
    };
    const Keys& keys() const { return m_keys; }
    void setKeys(const Keys& keys) { m_keys = keys; }

private:
    using RareValues = std::array<CssValue, kRareCssPropertyCount>;
    struct Blank {
        bool ownRare = false; // the rare values in a part of its own (and not the initial ones)
    };
    explicit ComputedStyle(Blank blank);
    static const std::array<CssValue, kCssPropertyCount>& initialValues();
    static const CssValue* initialRareValues() { return &initialValues()[kFirstRareCssProperty]; }
    // The value to write a property's computed value into (a rare one into the style's own part).
    CssValue& valueToSet(CssProperty property)
    {
        m_keys = {};
        size_t index = size_t(property);
        return index < kFirstRareCssProperty ? m_values[index] : rareValueToSet(index);
    }
    CssValue& rareValueToSet(size_t index);
    bool ownsRareValues() const { return m_rare && m_rareValues == m_rare->data(); }
    // Whether a child inherits rare values of its own from this style: it has its own, and an
    // inherited one of them (border-spacing, text-shadow, ...) may differ from its initial value.
    // A style whose own rare values are all of properties children do not inherit (a float, a
    // background's position) leaves its children the initial ones, which they need not copy.
    bool passesRareValues() const { return m_inheritedRareSet && ownsRareValues(); }
    // What the values are computed in (root font size, view), the pseudo-elements it has,
    // which of its properties run an animation and what its values are known as.
    void copyContextFrom(const ComputedStyle& other);

    static uint8_t animatedBit(CssProperty property)
    {
        return property == CssProperty::Transform ? 1 : property == CssProperty::Opacity ? 2 : 0;
    }

    std::array<CssValue, kFirstRareCssProperty> m_values;
    std::unique_ptr<RareValues> m_rare;     // once a rare value was set; kept when the style is reused
    const CssValue* m_rareValues = nullptr; // m_rare's, or the initial ones
    bool m_inheritedRareSet = false;        // an inherited rare value was set or inherited
    double m_rootFontSize;
    double m_viewportWidth = 0, m_viewportHeight = 0;
    bool m_before = false, m_after = false;
    uint8_t m_animated = 0;
    Keys m_keys;
};

// A number as CSS writes it: no trailing zeros, no exponent ("12", "0.5", "-3.25").
std::string formatCssNumber(double number);

} // namespace WebKit::detail
