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
#include <optional>
#include <string>
#include <string_view>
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

// A set of properties (the ones a cascade declared, say), as bits.
class CssPropertySet {
public:
    void add(CssProperty property) { m_words[size_t(property) / 64] |= bit(property); }
    void remove(CssProperty property) { m_words[size_t(property) / 64] &= ~bit(property); }
    bool contains(CssProperty property) const { return m_words[size_t(property) / 64] & bit(property); }
    bool empty() const
    {
        for (uint64_t word : m_words)
            if (word)
                return false;
        return true;
    }
    // Calls `visit` with each property of the set, in the order of the list.
    template <typename Visit> void forEach(Visit&& visit) const
    {
        for (size_t w = 0; w < m_words.size(); ++w)
            for (uint64_t rest = m_words[w]; rest != 0; rest &= rest - 1)
                visit(CssProperty(w * 64 + size_t(std::countr_zero(rest))));
    }

private:
    static uint64_t bit(CssProperty property) { return uint64_t(1) << (size_t(property) % 64); }
    std::array<uint64_t, (kCssPropertyCount + 63) / 64> m_words{};
};

// One value. `keyword` points into the property table (static storage); `text` holds a url
// or a font family list.
struct CssValue {
    enum class Kind : unsigned char {
        Keyword,
        Px,
        Percent,
        Number,
        Color,
        Url,
        Family,
        Transform, // `text` holds the functions (Transforms.h), lengths in px or %
        List,      // `text` holds the list as getComputedStyle writes it; `number` a summary of it
                   // (CssAnimations.h)
        // Only before computing:
        Em,
        Rem,
        Inherit,
        Initial,
    };
    Kind kind = Kind::Keyword;
    std::string_view keyword;
    double number = 0;
    CoreGraphics::Color color;
    std::string text;

    CssValue() = default;
    CssValue(const CssValue&) = default;
    CssValue(CssValue&&) noexcept = default;
    CssValue& operator=(CssValue&&) noexcept = default;
    // Every element's style is copied from its parent's and the initial one, value by value:
    // the text (a url or a family list, mostly empty) is copied only when there is one.
    CssValue& operator=(const CssValue& other)
    {
        kind = other.kind;
        keyword = other.keyword;
        number = other.number;
        color = other.color;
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
// (margin, padding, border and its sides, border-width/style/color, background, font, …).
// Nothing when the value is not valid for it (the declaration is then dropped) or the name
// is unknown.
std::optional<std::vector<std::pair<CssProperty, CssValue>>>
expandCssDeclaration(std::string_view name, const std::vector<CssToken>& value);

class ComputedStyle {
public:
    // Every property at its initial value.
    ComputedStyle();
    // The style of an element whose parent has `parent`: inherited properties from it, the
    // others at their initial values, before the element's own declarations are applied.
    static ComputedStyle inheritingFrom(const ComputedStyle& parent);
    // The same, written over this style (which keeps its storage); the properties of `skip`
    // are left as they are, for the caller to set.
    void inheritFrom(const ComputedStyle& parent, const CssPropertySet& skip = {});

    const CssValue& value(CssProperty property) const { return m_values[size_t(property)]; }
    // Sets a property from a declared value, computing it against `parent` (for inherit,
    // font-size percentages and ems) and this style's font size and colour so far.
    void apply(CssProperty property, const CssValue& declared, const ComputedStyle& parent);
    // Adjustments once every declaration is applied: a border whose style is none or hidden
    // has no width, currentcolor borders take the final colour.
    void finish();
    // Sets a computed value as it is: what an animation or transition gives the property now.
    void set(CssProperty property, const CssValue& computed) { m_values[size_t(property)] = computed; }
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
    void becomeRoot() { m_rootFontSize = fontSize(); }
    // A length's pixels: px as they are, % of `percentOf` (nothing without it), nothing for
    // keywords (auto, none, normal).
    std::optional<double> pixels(CssProperty property, std::optional<double> percentOf = std::nullopt) const
    {
        const CssValue& length = value(property);
        if (length.kind == CssValue::Kind::Px)
            return length.number;
        if (length.kind == CssValue::Kind::Percent && percentOf)
            return *percentOf * length.number / 100;
        return std::nullopt;
    }
    const CoreGraphics::Color& color(CssProperty property) const { return value(property).color; }

    // The computed value as getComputedStyle answers it ("12px", "rgb(255, 0, 0)", "block").
    std::string serialize(CssProperty property) const;

private:
    struct Blank {};
    explicit ComputedStyle(Blank);
    static const std::array<CssValue, kCssPropertyCount>& initialValues();

    static uint8_t animatedBit(CssProperty property)
    {
        return property == CssProperty::Transform ? 1 : property == CssProperty::Opacity ? 2 : 0;
    }

    std::array<CssValue, kCssPropertyCount> m_values;
    double m_rootFontSize;
    uint8_t m_animated = 0;
};

// A number as CSS writes it: no trailing zeros, no exponent ("12", "0.5", "-3.25").
std::string formatCssNumber(double number);

} // namespace WebKit::detail
