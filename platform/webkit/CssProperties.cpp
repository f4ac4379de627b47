#include "platform/foundation/String.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssAnimations.h"
#include "platform/webkit/detail/CssGrammar.h"
#include "platform/webkit/detail/CssLayoutValues.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/detail/PaintValues.h"
#include "platform/webkit/detail/Transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace WebKit::detail {

namespace {

using Kind = CssValue::Kind;
using Type = CssToken::Type;

enum class Grammar {
    Keyword,
    Length, // keywords, lengths and (when allowed) percentages
    BorderWidth,
    Color,
    Integer,
    Opacity,
    Url,
    Family,
    FontSize,
    FontWeight,
    LineHeight,
    Number,  // a number of no unit, never negative
    Content, // the content of a ::before or ::after
    Read,    // the whole value read by the property's own reader
    // Lists of layers or shadows, read in PaintValues.cpp (kept last: a declaration reads them
    // as lists from BackgroundImages on):
    BackgroundImages,
    BackgroundPosition,
    BackgroundSize,
    BackgroundRepeat,
    BoxShadow,
    TextShadow,
};

// A reader of a whole value (of a transform, a list of times, …), nothing when it is not valid.
using ValueReader = std::optional<CssValue> (*)(const std::vector<CssToken>& tokens);

template <AnimationList kind> std::optional<CssValue> readList(const std::vector<CssToken>& tokens)
{
    return parseAnimationList(kind, tokens);
}

struct PropertyInfo {
    std::string_view name;
    Grammar grammar;
    bool inherited;
    std::vector<std::string_view> keywords;
    std::string_view initial;
    bool percent = true;
    bool negative = false;
    ValueReader read = nullptr; // for Grammar::Read
};

const std::vector<PropertyInfo>& properties()
{
    using G = Grammar;
    static const std::vector<std::string_view> sideAuto{"auto"};
    static const std::vector<std::string_view> borderStyles{"none",   "hidden", "solid", "dotted", "dashed",
                                                            "double", "groove", "ridge", "inset",  "outset"};
    static const std::vector<std::string_view> borderWidths{"thin", "medium", "thick"};
    static const std::vector<PropertyInfo> table = {
        {"display",
         G::Keyword,
         false,
         {"inline",
          "block",
          "inline-block",
          "none",
          "list-item",
          "flex",
          "inline-flex",
          "grid",
          "inline-grid",
          "table",
          "inline-table",
          "table-row",
          "table-cell",
          "table-row-group",
          "table-header-group",
          "table-footer-group",
          "table-column",
          "table-column-group",
          "table-caption",
          "contents",
          "flow-root",
          "-webkit-box",
          "-webkit-inline-box"},
         "inline"},
        {"position", G::Keyword, false, {"static", "relative", "absolute", "fixed"}, "static"},
        {"top", G::Length, false, sideAuto, "auto", true, true},
        {"right", G::Length, false, sideAuto, "auto", true, true},
        {"bottom", G::Length, false, sideAuto, "auto", true, true},
        {"left", G::Length, false, sideAuto, "auto", true, true},
        {"z-index", G::Integer, false, {"auto"}, "auto"},
        {"width", G::Length, false, sideAuto, "auto"},
        {"height", G::Length, false, sideAuto, "auto"},
        {"min-width", G::Length, false, sideAuto, "0"},
        {"min-height", G::Length, false, sideAuto, "0"},
        {"max-width", G::Length, false, {"none"}, "none"},
        {"max-height", G::Length, false, {"none"}, "none"},
        {"box-sizing", G::Keyword, false, {"content-box", "border-box"}, "content-box"},
        {"margin-top", G::Length, false, sideAuto, "0", true, true},
        {"margin-right", G::Length, false, sideAuto, "0", true, true},
        {"margin-bottom", G::Length, false, sideAuto, "0", true, true},
        {"margin-left", G::Length, false, sideAuto, "0", true, true},
        {"padding-top", G::Length, false, {}, "0"},
        {"padding-right", G::Length, false, {}, "0"},
        {"padding-bottom", G::Length, false, {}, "0"},
        {"padding-left", G::Length, false, {}, "0"},
        {"border-top-width", G::BorderWidth, false, borderWidths, "medium", false},
        {"border-right-width", G::BorderWidth, false, borderWidths, "medium", false},
        {"border-bottom-width", G::BorderWidth, false, borderWidths, "medium", false},
        {"border-left-width", G::BorderWidth, false, borderWidths, "medium", false},
        {"border-top-style", G::Keyword, false, borderStyles, "none"},
        {"border-right-style", G::Keyword, false, borderStyles, "none"},
        {"border-bottom-style", G::Keyword, false, borderStyles, "none"},
        {"border-left-style", G::Keyword, false, borderStyles, "none"},
        {"border-top-color", G::Color, false, {"currentcolor"}, "currentcolor"},
        {"border-right-color", G::Color, false, {"currentcolor"}, "currentcolor"},
        {"border-bottom-color", G::Color, false, {"currentcolor"}, "currentcolor"},
        {"border-left-color", G::Color, false, {"currentcolor"}, "currentcolor"},
        {"border-radius", G::Length, false, {}, "0"},
        {"background-color", G::Color, false, {"currentcolor"}, "transparent"},
        {"background-image", G::BackgroundImages, false, {}, "none"},
        {"color", G::Color, true, {}, "black"},
        {"opacity", G::Opacity, false, {}, "1"},
        {"visibility", G::Keyword, true, {"visible", "hidden", "collapse"}, "visible"},
        {"overflow", G::Keyword, false, {"visible", "hidden", "scroll", "auto", "clip"}, "visible"},
        {"font-family", G::Family, true, {}, "sans-serif"},
        {"font-size",
         G::FontSize,
         true,
         {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "smaller", "larger"},
         "medium"},
        {"font-weight", G::FontWeight, true, {"normal", "bold", "bolder", "lighter"}, "normal"},
        {"font-style", G::Keyword, true, {"normal", "italic", "oblique"}, "normal"},
        {"line-height", G::LineHeight, true, {"normal"}, "normal"},
        {"text-align", G::Keyword, true, {"start", "end", "left", "right", "center", "justify"}, "start"},
        {"text-decoration", G::Keyword, false, {"none", "underline", "overline", "line-through"}, "none"},
        {"white-space", G::Keyword, true, {"normal", "nowrap", "pre", "pre-wrap", "pre-line"}, "normal"},
        {"vertical-align",
         G::Length,
         false,
         {"baseline", "middle", "top", "bottom", "text-top", "text-bottom", "sub", "super"},
         "baseline",
         true,
         true},
        {"list-style-type",
         G::Keyword,
         true,
         {"disc", "circle", "square", "decimal", "decimal-leading-zero", "lower-alpha", "upper-alpha",
          "lower-latin", "upper-latin", "lower-roman", "upper-roman", "none"},
         "disc"},
        {"list-style-position", G::Keyword, true, {"inside", "outside"}, "outside"},
        {"float", G::Keyword, false, {"none", "left", "right"}, "none"},
        {"clear", G::Keyword, false, {"none", "left", "right", "both"}, "none"},
        {"flex-direction", G::Keyword, false, {"row", "row-reverse", "column", "column-reverse"}, "row"},
        {"flex-wrap", G::Keyword, false, {"nowrap", "wrap", "wrap-reverse"}, "nowrap"},
        {"justify-content",
         G::Keyword,
         false,
         {"normal", "flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly",
          "start", "end", "left", "right", "stretch"},
         "normal"},
        {"align-items",
         G::Keyword,
         false,
         {"normal", "stretch", "flex-start", "flex-end", "center", "baseline", "start", "end", "self-start",
          "self-end"},
         "normal"},
        {"align-self",
         G::Keyword,
         false,
         {"auto", "normal", "stretch", "flex-start", "flex-end", "center", "baseline", "start", "end",
          "self-start", "self-end"},
         "auto"},
        {"align-content",
         G::Keyword,
         false,
         {"normal", "stretch", "flex-start", "flex-end", "center", "space-between", "space-around",
          "space-evenly", "start", "end"},
         "normal"},
        {"flex-grow", G::Number, false, {}, "0"},
        {"flex-shrink", G::Number, false, {}, "1"},
        {"flex-basis", G::Length, false, {"auto", "content"}, "auto"},
        {"order", G::Integer, false, {}, "0"},
        {"-webkit-box-orient", G::Keyword, false, {"horizontal", "vertical"}, "horizontal"},
        {"-webkit-box-pack", G::Keyword, false, {"start", "end", "center", "justify"}, "start"},
        {"-webkit-box-align",
         G::Keyword,
         false,
         {"start", "end", "center", "baseline", "stretch"},
         "stretch"},
        {"-webkit-box-flex", G::Number, false, {}, "0"},
        {"-webkit-box-direction", G::Keyword, true, {"normal", "reverse"}, "normal"},
        {"border-collapse", G::Keyword, true, {"separate", "collapse"}, "separate"},
        {"-webkit-border-horizontal-spacing", G::Length, true, {}, "0", false},
        {"-webkit-border-vertical-spacing", G::Length, true, {}, "0", false},
        {"table-layout", G::Keyword, false, {"auto", "fixed"}, "auto"},
        {"content", G::Content, false, {"normal", "none"}, "normal"},
        {"background-position", G::BackgroundPosition, false, {}, "0% 0%"},
        {"background-size", G::BackgroundSize, false, {}, "auto"},
        {"background-repeat", G::BackgroundRepeat, false, {}, "repeat"},
        {"box-shadow", G::BoxShadow, false, {}, "none"},
        {"text-shadow", G::TextShadow, true, {}, "none"},
        {"transform", G::Read, false, {}, "none", true, false, parseTransformValue},
        {"transform-origin", G::Read, false, {}, "50% 50% 0px", true, false, parseTransformOriginValue},
        {"perspective", G::Length, false, {"none"}, "none", false},
        {"backface-visibility", G::Keyword, false, {"visible", "hidden"}, "visible"},
        {"transition-property",
         G::Read,
         false,
         {},
         "all",
         true,
         false,
         readList<AnimationList::TransitionProperty>},
        {"transition-duration", G::Read, false, {}, "0s", true, false, readList<AnimationList::Duration>},
        {"transition-timing-function",
         G::Read,
         false,
         {},
         "ease",
         true,
         false,
         readList<AnimationList::TimingFunction>},
        {"transition-delay", G::Read, false, {}, "0s", true, false, readList<AnimationList::Delay>},
        {"animation-name", G::Read, false, {}, "none", true, false, readList<AnimationList::Name>},
        {"animation-duration", G::Read, false, {}, "0s", true, false, readList<AnimationList::Duration>},
        {"animation-timing-function",
         G::Read,
         false,
         {},
         "ease",
         true,
         false,
         readList<AnimationList::TimingFunction>},
        {"animation-delay", G::Read, false, {}, "0s", true, false, readList<AnimationList::Delay>},
        {"animation-iteration-count",
         G::Read,
         false,
         {},
         "1",
         true,
         false,
         readList<AnimationList::IterationCount>},
        {"animation-direction",
         G::Read,
         false,
         {},
         "normal",
         true,
         false,
         readList<AnimationList::Direction>},
        {"animation-fill-mode", G::Read, false, {}, "none", true, false, readList<AnimationList::FillMode>},
        {"animation-play-state",
         G::Read,
         false,
         {},
         "running",
         true,
         false,
         readList<AnimationList::PlayState>},
    };
    return table;
}

const PropertyInfo& infoOf(CssProperty property)
{
    return properties()[size_t(property)];
}

// The value's tokens split into components: a token, or a function with its arguments;
// whitespace separates them and is dropped.
std::vector<std::vector<CssToken>> componentsOf(const std::vector<CssToken>& tokens)
{
    std::vector<std::vector<CssToken>> components;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].is(Type::Whitespace))
            continue;
        std::vector<CssToken> component{tokens[i]};
        if (tokens[i].is(Type::Function) || tokens[i].is(Type::LeftParen)) {
            size_t depth = 1;
            while (depth > 0 && ++i < tokens.size()) {
                const CssToken& token = tokens[i];
                if (token.is(Type::Function) || token.is(Type::LeftParen))
                    ++depth;
                else if (token.is(Type::RightParen))
                    --depth;
                component.push_back(token);
            }
        }
        components.push_back(std::move(component));
    }
    return components;
}

std::string tokenText(const CssToken& token)
{
    switch (token.type) {
    case Type::Ident:
    case Type::Delim:
        return token.value;
    case Type::Function:
        return token.value + "(";
    case Type::AtKeyword:
        return "@" + token.value;
    case Type::Hash:
        return "#" + token.value;
    case Type::String:
        return "\"" + token.value + "\"";
    case Type::Url:
        return "url(" + token.value + ")";
    case Type::Number:
        return formatCssNumber(token.number);
    case Type::Percentage:
        return formatCssNumber(token.number) + "%";
    case Type::Dimension:
        return formatCssNumber(token.number) + token.unit;
    case Type::Whitespace:
        return " ";
    case Type::Colon:
        return ":";
    case Type::Semicolon:
        return ";";
    case Type::Comma:
        return ",";
    case Type::LeftSquare:
        return "[";
    case Type::RightSquare:
        return "]";
    case Type::LeftParen:
        return "(";
    case Type::RightParen:
        return ")";
    case Type::LeftCurly:
        return "{";
    case Type::RightCurly:
        return "}";
    default:
        return {};
    }
}

std::string textOf(const std::vector<CssToken>& tokens)
{
    std::string text;
    for (const auto& token : tokens)
        text += tokenText(token);
    return text;
}

std::optional<std::string_view> keywordOf(const PropertyInfo& info, const CssToken& token)
{
    if (!token.is(Type::Ident))
        return std::nullopt;
    std::string word = Foundation::asciiLowercase(token.value);
    // Older spellings that compute to the newer keyword.
    static const std::pair<std::string_view, std::string_view> aliases[] = {
        {"-webkit-flex", "flex"},
        {"-webkit-inline-flex", "inline-flex"},
        {"inline-axis", "horizontal"},
        {"block-axis", "vertical"}};
    for (auto [alias, keyword] : aliases)
        if (word == alias)
            word = keyword;
    for (std::string_view keyword : info.keywords)
        if (keyword == word)
            return keyword;
    return std::nullopt;
}

std::optional<CssValue> lengthOf(const CssToken& token, bool percent, bool negative,
                                 bool quirkyNumber = false)
{
    CssValue value;
    value.number = token.number;
    if (!negative && token.number < 0)
        return std::nullopt;
    if (token.is(Type::Number) && (token.number == 0 || quirkyNumber)) {
        value.kind = Kind::Px;
        return value;
    }
    if (token.is(Type::Percentage) && percent) {
        value.kind = Kind::Percent;
        return value;
    }
    if (!token.is(Type::Dimension))
        return std::nullopt;
    static const std::pair<std::string_view, double> absolute[] = {
        {"px", 1},         {"pt", 4.0 / 3},   {"pc", 16},       {"in", 96},
        {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}};
    std::string unit = Foundation::asciiLowercase(token.unit);
    for (auto [name, factor] : absolute)
        if (unit == name) {
            value.kind = Kind::Px;
            value.number *= factor;
            return value;
        }
    static const std::pair<std::string_view, Kind> relative[] = {{"em", Kind::Em},     {"rem", Kind::Rem},
                                                                 {"vw", Kind::Vw},     {"vh", Kind::Vh},
                                                                 {"vmin", Kind::Vmin}, {"vmax", Kind::Vmax}};
    for (auto [name, kind] : relative)
        if (unit == name) {
            value.kind = kind;
            return value;
        }
    return std::nullopt;
}

std::optional<CssValue> colorOf(const std::vector<CssToken>& component)
{
    if (component.size() == 1 && component[0].is(Type::Ident) &&
        Foundation::asciiLowercase(component[0].value) == "currentcolor") {
        CssValue value;
        value.keyword = "currentcolor";
        return value;
    }
    if (component.size() == 1 && component[0].is(Type::Hash) && component[0].value.size() == 8)
        return std::nullopt;
    std::string text = textOf(component);
    if (component[0].is(Type::Function) && !component.back().is(Type::RightParen))
        text += ')'; // the end of the sheet closes the function
    auto color = parseCssColor(text);
    if (!color)
        return std::nullopt;
    CssValue value;
    value.kind = Kind::Color;
    value.color = *color;
    return value;
}

// One component's value for a longhand, or nothing when it is not valid for it.
CssValue urlValue(const std::string& text)
{
    CssValue value;
    value.kind = CssValue::Kind::Url;
    value.text = text;
    return value;
}

std::optional<CssValue> valueOf(const PropertyInfo& info, const std::vector<CssToken>& component)
{
    const CssToken& token = component[0];
    if (component.size() == 1 && token.is(Type::Ident)) {
        std::string word = Foundation::asciiLowercase(token.value);
        CssValue global;
        if (word == "inherit" || (word == "unset" && info.inherited)) {
            global.kind = Kind::Inherit;
            return global;
        }
        if (word == "initial" || word == "unset") {
            global.kind = Kind::Initial;
            return global;
        }
    }
    if (info.grammar == Grammar::Color)
        return colorOf(component);
    if (info.grammar == Grammar::Family) {
        // A list of names, each an identifier sequence or a string, separated by commas.
        CssValue value;
        value.kind = Kind::Family;
        std::string name;
        bool quoted = false;
        auto endName = [&] {
            if (name.empty())
                return false;
            value.text += (value.text.empty() ? "" : ", ") + name;
            name.clear();
            quoted = false;
            return true;
        };
        for (const auto& part : component) {
            if (part.is(Type::Ident) && !quoted) {
                name += (name.empty() ? "" : " ") + part.value;
            } else if (part.is(Type::String) && name.empty()) {
                name = "\"" + part.value + "\"";
                quoted = true;
            } else if (part.is(Type::Comma)) {
                if (!endName())
                    return std::nullopt;
            } else if (!part.is(Type::Whitespace)) {
                return std::nullopt;
            }
        }
        if (!endName())
            return std::nullopt;
        return value;
    }
    if (info.grammar == Grammar::Content)
        return contentValueOf({component});
    bool lengths = info.grammar == Grammar::Length || info.grammar == Grammar::FontSize ||
                   info.grammar == Grammar::BorderWidth || info.grammar == Grammar::LineHeight;
    if (lengths && token.is(Type::Function) &&
        isCssCalc(component, info.percent && info.grammar != Grammar::BorderWidth)) {
        CssValue value;
        value.kind = Kind::CalcExpression;
        value.text = textOf(component);
        return value;
    }
    if (component.size() != 1) {
        if (info.grammar == Grammar::Url && token.is(Type::Function) &&
            Foundation::asciiLowercase(token.value) == "url") {
            for (const auto& part : component)
                if (part.is(Type::String))
                    return urlValue(part.value);
        }
        return std::nullopt;
    }
    if (auto keyword = keywordOf(info, token)) {
        CssValue value;
        value.keyword = *keyword;
        return value;
    }
    switch (info.grammar) {
    case Grammar::Length:
    case Grammar::FontSize:
        return lengthOf(token, info.percent, info.negative);
    case Grammar::BorderWidth:
        return lengthOf(token, false, false);
    case Grammar::LineHeight:
        if (token.is(Type::Number) && token.number >= 0) {
            CssValue value;
            value.kind = Kind::Number;
            value.number = token.number;
            return value;
        }
        return lengthOf(token, true, false);
    case Grammar::Number:
        if (!token.is(Type::Number) || token.number < 0)
            return std::nullopt;
        {
            CssValue value;
            value.kind = Kind::Number;
            value.number = token.number;
            return value;
        }
    case Grammar::Integer:
    case Grammar::FontWeight:
    case Grammar::Opacity: {
        bool integer = info.grammar == Grammar::Integer;
        bool fraction = info.grammar == Grammar::Opacity;
        if (!(token.is(Type::Number) || (fraction && token.is(Type::Percentage))) ||
            (integer && !token.integer))
            return std::nullopt;
        CssValue value;
        value.kind = Kind::Number;
        value.number = token.is(Type::Percentage) ? token.number / 100 : token.number;
        if (fraction)
            value.number = std::clamp(value.number, 0.0, 1.0);
        if (info.grammar == Grammar::FontWeight && (value.number < 1 || value.number > 1000))
            return std::nullopt;
        return value;
    }
    case Grammar::Url:
        if (token.is(Type::Url))
            return urlValue(token.value);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

using Longhands = std::vector<std::pair<CssProperty, CssValue>>;

std::optional<CssValue> listValueOf(Grammar grammar, const std::vector<std::vector<CssToken>>& components,
                                    bool prefixedSize)
{
    switch (grammar) {
    case Grammar::BackgroundImages:
        return backgroundImageValue(components);
    case Grammar::BackgroundPosition:
        return backgroundPositionValue(components);
    case Grammar::BackgroundSize:
        return backgroundSizeValue(components, prefixedSize);
    case Grammar::BackgroundRepeat:
        return backgroundRepeatValue(components);
    case Grammar::BoxShadow:
    case Grammar::TextShadow:
        return shadowValue(components, grammar == Grammar::BoxShadow);
    default:
        return std::nullopt;
    }
}

CssProperty offset(CssProperty first, size_t side)
{
    return CssProperty(size_t(first) + side);
}

// margin, padding, border-width/style/color: one to four values for top, right, bottom, left.
std::optional<Longhands> fourSides(CssProperty top, const std::vector<std::vector<CssToken>>& components)
{
    if (components.empty() || components.size() > 4)
        return std::nullopt;
    std::vector<CssValue> values;
    for (const auto& component : components) {
        auto value = valueOf(infoOf(top), component);
        if (!value ||
            ((value->kind == Kind::Inherit || value->kind == Kind::Initial) && components.size() > 1))
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    static const size_t pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    Longhands longhands;
    for (size_t side = 0; side < 4; ++side)
        longhands.emplace_back(offset(top, side), values[pick[components.size() - 1][side]]);
    return longhands;
}

// border and border-<side>: a width, a style and a colour in any order, each at most once;
// what is left out goes back to its initial value.
std::optional<Longhands> border(const std::vector<std::vector<CssToken>>& components, size_t firstSide,
                                size_t sides)
{
    if (components.empty() || components.size() > 3)
        return std::nullopt;
    std::optional<CssValue> width, style, color;
    for (const auto& component : components) {
        if (auto value = valueOf(infoOf(CssProperty::BorderTopWidth), component);
            !width && value && value->kind != Kind::Inherit && value->kind != Kind::Initial) {
            width = value;
            continue;
        }
        if (auto value = valueOf(infoOf(CssProperty::BorderTopStyle), component);
            !style && value && value->kind == Kind::Keyword) {
            style = value;
            continue;
        }
        if (auto value = colorOf(component); !color && value) {
            color = value;
            continue;
        }
        return std::nullopt;
    }
    auto initial = [] {
        CssValue value;
        value.kind = Kind::Initial;
        return value;
    };
    Longhands longhands;
    for (size_t side = firstSide; side < firstSide + sides; ++side) {
        longhands.emplace_back(offset(CssProperty::BorderTopWidth, side), width.value_or(initial()));
        longhands.emplace_back(offset(CssProperty::BorderTopStyle, side), style.value_or(initial()));
        longhands.emplace_back(offset(CssProperty::BorderTopColor, side), color.value_or(initial()));
    }
    return longhands;
}

// font: [style || weight || variant]? size [/ line-height]? family.
std::optional<Longhands> font(const std::vector<CssToken>& tokens)
{
    auto components = componentsOf(tokens);
    CssValue initial;
    initial.kind = Kind::Initial;
    std::optional<CssValue> style, weight, size, lineHeight;
    size_t i = 0;
    for (; i < components.size() && !size; ++i) {
        const auto& component = components[i];
        if (component.size() == 1 && component[0].is(Type::Ident) &&
            Foundation::asciiLowercase(component[0].value) == "normal")
            continue;
        if (component.size() == 1 && component[0].is(Type::Ident) &&
            Foundation::asciiLowercase(component[0].value) == "small-caps")
            continue;
        if (!style)
            if (auto value = valueOf(infoOf(CssProperty::FontStyle), component);
                value && value->kind == Kind::Keyword) {
                style = value;
                continue;
            }
        if (!weight)
            if (auto value = valueOf(infoOf(CssProperty::FontWeight), component);
                value && (value->kind == Kind::Keyword || value->kind == Kind::Number)) {
                weight = value;
                continue;
            }
        auto value = valueOf(infoOf(CssProperty::FontSize), component);
        if (!value || value->kind == Kind::Inherit || value->kind == Kind::Initial)
            return std::nullopt;
        size = value;
    }
    if (!size)
        return std::nullopt;
    if (i < components.size() && components[i].size() == 1 && components[i][0].isDelim('/')) {
        if (++i >= components.size())
            return std::nullopt;
        lineHeight = valueOf(infoOf(CssProperty::LineHeight), components[i]);
        if (!lineHeight || lineHeight->kind == Kind::Inherit || lineHeight->kind == Kind::Initial)
            return std::nullopt;
        ++i;
    }
    if (i >= components.size())
        return std::nullopt;
    std::vector<CssToken> rest;
    for (; i < components.size(); ++i) {
        if (!rest.empty())
            rest.push_back(CssToken{Type::Whitespace, {}});
        rest.insert(rest.end(), components[i].begin(), components[i].end());
    }
    auto family = valueOf(infoOf(CssProperty::FontFamily), rest);
    if (!family || family->kind != Kind::Family)
        return std::nullopt;
    return Longhands{{CssProperty::FontStyle, style.value_or(initial)},
                     {CssProperty::FontWeight, weight.value_or(initial)},
                     {CssProperty::FontSize, *size},
                     {CssProperty::LineHeight, lineHeight.value_or(initial)},
                     {CssProperty::FontFamily, *family}};
}

// list-style: a marker type, a position and an image in any order, each at most once (the
// image is read past: markers are drawn from their type); none sets the type when no other
// type is given. What is left out goes back to its initial value.
std::optional<Longhands> listStyle(const std::vector<std::vector<CssToken>>& components)
{
    if (components.size() > 3)
        return std::nullopt;
    auto keyword = [](std::string_view word) {
        CssValue value;
        value.keyword = word;
        return value;
    };
    std::optional<CssValue> type, position;
    std::optional<std::string_view> none;
    bool image = false;
    for (const auto& component : components) {
        if (component.size() == 1 && component[0].is(Type::Url) && !image) {
            image = true;
            continue;
        }
        if (component.size() != 1)
            return std::nullopt;
        if (auto word = keywordOf(infoOf(CssProperty::ListStylePosition), component[0]); word && !position) {
            position = keyword(*word);
            continue;
        }
        auto word = keywordOf(infoOf(CssProperty::ListStyleType), component[0]);
        if (word && *word == "none" && !none) {
            none = word;
            continue;
        }
        if (!word || type)
            return std::nullopt;
        type = keyword(*word);
    }
    if (none && type && image)
        return std::nullopt; // none can stand for neither the type nor the image
    if (none && !type)
        type = keyword(*none);
    CssValue initial;
    initial.kind = Kind::Initial;
    return Longhands{{CssProperty::ListStyleType, type.value_or(initial)},
                     {CssProperty::ListStylePosition, position.value_or(initial)}};
}

// A shorthand given inherit or initial sets every longhand to it.
std::optional<Longhands> globalFor(const std::vector<CssProperty>& longhands,
                                   const std::vector<std::vector<CssToken>>& components)
{
    if (components.size() != 1 || components[0].size() != 1 || !components[0][0].is(Type::Ident))
        return std::nullopt;
    std::string word = Foundation::asciiLowercase(components[0][0].value);
    if (word != "inherit" && word != "initial")
        return std::nullopt;
    CssValue value;
    value.kind = word == "inherit" ? Kind::Inherit : Kind::Initial;
    Longhands result;
    for (CssProperty property : longhands)
        result.emplace_back(property, value);
    return result;
}

std::vector<CssProperty> sidesFrom(CssProperty top)
{
    return {top, offset(top, 1), offset(top, 2), offset(top, 3)};
}

bool isGlobalKeyword(const std::vector<CssToken>& component)
{
    if (component.size() != 1 || !component[0].is(Type::Ident))
        return false;
    std::string word = Foundation::asciiLowercase(component[0].value);
    return word == "inherit" || word == "initial" || word == "unset";
}

} // namespace

std::vector<std::vector<CssToken>> cssComponents(const std::vector<CssToken>& tokens)
{
    return componentsOf(tokens);
}

std::string cssText(const std::vector<CssToken>& tokens)
{
    return textOf(tokens);
}

std::optional<CssValue> cssLength(const CssToken& token, bool percent, bool negative)
{
    return lengthOf(token, percent, negative);
}

std::optional<CssValue> cssColor(const std::vector<CssToken>& component)
{
    return colorOf(component);
}

std::optional<CssValue> cssLonghandValue(CssProperty property, const std::vector<CssToken>& component)
{
    if (component.empty())
        return std::nullopt;
    return valueOf(infoOf(property), component);
}

std::string formatCssNumber(double number)
{
    if (std::abs(number) < 5e-7)
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", number);
    std::string text = buffer;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string_view cssPropertyName(CssProperty property)
{
    return infoOf(property).name;
}

std::optional<CssProperty> cssPropertyNamed(std::string_view name)
{
    const auto& table = properties();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return CssProperty(i);
    return std::nullopt;
}

std::string_view initialCssText(CssProperty property)
{
    return infoOf(property).initial;
}

bool isInheritedCssProperty(CssProperty property)
{
    return infoOf(property).inherited;
}

bool isKnownCssName(std::string_view name)
{
    static const std::string_view shorthands[] = {"margin",
                                                  "padding",
                                                  "border",
                                                  "border-top",
                                                  "border-right",
                                                  "border-bottom",
                                                  "border-left",
                                                  "border-width",
                                                  "border-style",
                                                  "border-color",
                                                  "background",
                                                  "font",
                                                  "list-style",
                                                  "flex",
                                                  "flex-flow",
                                                  "border-spacing",
                                                  "transition",
                                                  "animation",
                                                  "-webkit-box-shadow",
                                                  "-webkit-background-size"};
    name = unprefixedCssName(name);
    return cssPropertyNamed(name) ||
           std::find(std::begin(shorthands), std::end(shorthands), name) != std::end(shorthands);
}

std::optional<Longhands> expandCssDeclaration(std::string_view name, const std::vector<CssToken>& value)
{
    auto components = componentsOf(value);
    if (components.empty())
        return std::nullopt;
    // What the phone's web view read by its -webkit- names (one value of -webkit-background-size
    // is both sides).
    const bool prefixedSize = name == "-webkit-background-size";
    if (name == "-webkit-box-shadow" || prefixedSize)
        name = name.substr(8);
    name = unprefixedCssName(name);
    if (auto longhands = layoutShorthandLonghands(name)) {
        if (auto global = globalFor(*longhands, components))
            return global;
        return expandLayoutShorthand(name, components);
    }
    if (auto property = cssPropertyNamed(name)) {
        const PropertyInfo& info = infoOf(*property);
        std::optional<CssValue> single;
        if (info.grammar == Grammar::Read)
            single = components.size() == 1 && isGlobalKeyword(components[0]) ? valueOf(info, components[0])
                                                                              : info.read(value);
        else if (info.grammar >= Grammar::BackgroundImages) {
            if (components.size() == 1)
                single = valueOf(info, components[0]); // inherit, initial, unset
            if (!single)
                single = listValueOf(info.grammar, components, prefixedSize);
        } else if (info.grammar == Grammar::Family)
            single = valueOf(info, value);
        else if (info.grammar == Grammar::Content && components.size() > 1)
            single = contentValueOf(components);
        else if (*property == CssProperty::TextDecoration || *property == CssProperty::BorderRadius ||
                 *property == CssProperty::Overflow) {
            // text-decoration's line among its style and colour; the first radius or overflow
            // of several (one for every corner or axis).
            for (const auto& component : components)
                if ((single = valueOf(info, component)))
                    break;
            if (*property == CssProperty::TextDecoration && !single) {
                for (const auto& component : components)
                    if (!colorOf(component) && !(component.size() == 1 && component[0].is(Type::Ident)))
                        return std::nullopt;
                CssValue none;
                none.keyword = "none";
                single = none;
            }
        } else if (components.size() == 1)
            single = valueOf(info, components[0]);
        if (!single)
            return std::nullopt;
        return Longhands{{*property, std::move(*single)}};
    }
    if (name == "margin" || name == "padding") {
        CssProperty top = name == "margin" ? CssProperty::MarginTop : CssProperty::PaddingTop;
        return fourSides(top, components);
    }
    if (name == "border-width")
        return fourSides(CssProperty::BorderTopWidth, components);
    if (name == "border-style")
        return fourSides(CssProperty::BorderTopStyle, components);
    if (name == "border-color")
        return fourSides(CssProperty::BorderTopColor, components);
    static const std::string_view sides[] = {"border-top", "border-right", "border-bottom", "border-left"};
    for (size_t side = 0; side < 4; ++side)
        if (name == sides[side]) {
            std::vector<CssProperty> longhands{offset(CssProperty::BorderTopWidth, side),
                                               offset(CssProperty::BorderTopStyle, side),
                                               offset(CssProperty::BorderTopColor, side)};
            if (auto global = globalFor(longhands, components))
                return global;
            return border(components, side, 1);
        }
    if (name == "border") {
        std::vector<CssProperty> longhands = sidesFrom(CssProperty::BorderTopWidth);
        for (CssProperty first : {CssProperty::BorderTopStyle, CssProperty::BorderTopColor})
            for (CssProperty p : sidesFrom(first))
                longhands.push_back(p);
        if (auto global = globalFor(longhands, components))
            return global;
        return border(components, 0, 4);
    }
    if (name == "background") {
        const std::vector<CssProperty> longhands{CssProperty::BackgroundColor, CssProperty::BackgroundImage,
                                                 CssProperty::BackgroundPosition, CssProperty::BackgroundSize,
                                                 CssProperty::BackgroundRepeat};
        if (auto global = globalFor(longhands, components))
            return global;
        auto values = backgroundShorthand(components);
        if (!values)
            return std::nullopt;
        Longhands set;
        for (size_t i = 0; i < longhands.size(); ++i)
            set.emplace_back(longhands[i], std::move((*values)[i]));
        return set;
    }
    if (name == "list-style") {
        if (auto global = globalFor({CssProperty::ListStyleType, CssProperty::ListStylePosition}, components))
            return global;
        return listStyle(components);
    }
    if (name == "font") {
        if (auto global = globalFor({CssProperty::FontStyle, CssProperty::FontWeight, CssProperty::FontSize,
                                     CssProperty::LineHeight, CssProperty::FontFamily},
                                    components))
            return global;
        return font(value);
    }
    if (name == "transition") {
        if (auto global = globalFor({CssProperty::TransitionProperty, CssProperty::TransitionDuration,
                                     CssProperty::TransitionTimingFunction, CssProperty::TransitionDelay},
                                    components))
            return global;
        return expandTransitionShorthand(value);
    }
    if (name == "animation") {
        if (auto global = globalFor({CssProperty::AnimationName, CssProperty::AnimationDuration,
                                     CssProperty::AnimationTimingFunction, CssProperty::AnimationDelay,
                                     CssProperty::AnimationIterationCount, CssProperty::AnimationDirection,
                                     CssProperty::AnimationFillMode, CssProperty::AnimationPlayState},
                                    components))
            return global;
        return expandAnimationShorthand(value);
    }
    return std::nullopt;
}

} // namespace WebKit::detail
