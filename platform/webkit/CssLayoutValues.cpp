#include "platform/webkit/detail/CssLayoutValues.h"

#include "platform/foundation/String.h"

#include <cmath>
#include <string>

namespace WebKit::detail {

namespace {

using Kind = CssValue::Kind;
using Type = CssToken::Type;

// calc()s nested deeper than this are not read: script may write any depth.
constexpr int kMaximumCalcNesting = 32;

bool isCalcFunction(const CssToken& token)
{
    if (!token.is(Type::Function))
        return false;
    std::string name = Foundation::asciiLowercase(token.value);
    return name == "calc" || name == "-webkit-calc";
}

// A calc() read term by term: each term a length (pixels and a percentage) or a number.
class CalcReader {
public:
    CalcReader(const std::vector<CssToken>& tokens, const CssUnits& units, bool percent)
        : m_tokens(tokens), m_units(units), m_percent(percent)
    {
    }

    struct Term {
        double pixels = 0, percent = 0, number = 0;
        bool length = false;
    };

    // The whole component: calc( … ) and nothing after it.
    std::optional<Term> read()
    {
        if (m_tokens.empty() || !isCalcFunction(m_tokens[0]))
            return std::nullopt;
        m_at = 1;
        auto term = group();
        skipSpace();
        if (!term || m_at != m_tokens.size())
            return std::nullopt;
        return term;
    }

private:
    void skipSpace()
    {
        while (m_at < m_tokens.size() && m_tokens[m_at].is(Type::Whitespace))
            ++m_at;
    }

    // A sum up to the ")" that closes it (the end of the value closes it too).
    std::optional<Term> group()
    {
        if (++m_depth > kMaximumCalcNesting)
            return std::nullopt;
        auto term = sum();
        skipSpace();
        if (m_at < m_tokens.size()) {
            if (!m_tokens[m_at].is(Type::RightParen))
                return std::nullopt;
            ++m_at;
        }
        --m_depth;
        return term;
    }

    std::optional<Term> sum()
    {
        auto total = product();
        while (total) {
            skipSpace();
            if (m_at >= m_tokens.size() || !(m_tokens[m_at].isDelim('+') || m_tokens[m_at].isDelim('-')))
                break;
            double sign = m_tokens[m_at++].isDelim('-') ? -1 : 1;
            auto next = product();
            if (!next || next->length != total->length)
                return std::nullopt;
            total->pixels += sign * next->pixels;
            total->percent += sign * next->percent;
            total->number += sign * next->number;
        }
        return total;
    }

    std::optional<Term> product()
    {
        auto total = value();
        while (total) {
            skipSpace();
            if (m_at >= m_tokens.size() || !(m_tokens[m_at].isDelim('*') || m_tokens[m_at].isDelim('/')))
                break;
            bool divide = m_tokens[m_at++].isDelim('/');
            auto next = value();
            if (!next || (next->length && (divide || total->length)))
                return std::nullopt;
            if (divide && next->number == 0)
                return std::nullopt;
            if (next->length) // a number times a length
                std::swap(*total, *next);
            double factor = divide ? 1 / next->number : next->number;
            total->pixels *= factor;
            total->percent *= factor;
            total->number *= factor;
        }
        return total;
    }

    std::optional<Term> value()
    {
        skipSpace();
        if (m_at >= m_tokens.size())
            return std::nullopt;
        const CssToken& token = m_tokens[m_at++];
        Term term;
        if (token.is(Type::Number)) {
            term.number = token.number;
            return term;
        }
        if (token.is(Type::LeftParen) || isCalcFunction(token))
            return group();
        if (!token.is(Type::Dimension) && !(token.is(Type::Percentage) && m_percent))
            return std::nullopt;
        auto length = cssLonghandValue(CssProperty::MarginTop, {token});
        if (!length)
            return std::nullopt;
        term.length = true;
        const double n = length->number;
        switch (length->kind) {
        case Kind::Px:
            term.pixels = n;
            break;
        case Kind::Percent:
            term.percent = n;
            break;
        case Kind::Em:
            term.pixels = n * m_units.em;
            break;
        case Kind::Rem:
            term.pixels = n * m_units.rem;
            break;
        case Kind::Vw:
        case Kind::Vh:
        case Kind::Vmin:
        case Kind::Vmax: {
            const double w = m_units.viewportWidth, h = m_units.viewportHeight;
            const double side = length->kind == Kind::Vw     ? w
                                : length->kind == Kind::Vh   ? h
                                : length->kind == Kind::Vmin ? std::min(w, h)
                                                             : std::max(w, h);
            term.pixels = n * side / 100;
            break;
        }
        default:
            return std::nullopt;
        }
        return term;
    }

    const std::vector<CssToken>& m_tokens;
    const CssUnits& m_units;
    bool m_percent;
    size_t m_at = 0;
    int m_depth = 0;
};

void appendItem(std::string& text, char kind, std::string_view payload)
{
    text += kind;
    text += std::to_string(payload.size());
    text += ':';
    text += payload;
}

CssValue keywordValue(std::string_view keyword)
{
    CssValue value;
    value.keyword = keyword;
    return value;
}

CssValue numberValue(double number)
{
    CssValue value;
    value.kind = Kind::Number;
    value.number = number;
    return value;
}

bool isNumber(const std::vector<CssToken>& component)
{
    return component.size() == 1 && component[0].is(Type::Number) && component[0].number >= 0;
}

// flex: none, auto, or a grow and shrink factor and a basis (the factors side by side);
// a grow factor alone takes a basis of 0%.
std::optional<CssLonghands> flex(const CssComponents& components)
{
    if (components.empty() || components.size() > 3)
        return std::nullopt;
    if (components.size() == 1 && components[0].size() == 1 && components[0][0].is(Type::Ident)) {
        std::string word = Foundation::asciiLowercase(components[0][0].value);
        if (word == "none" || word == "auto") {
            double factor = word == "auto" ? 1 : 0;
            return CssLonghands{{CssProperty::FlexGrow, numberValue(factor)},
                                {CssProperty::FlexShrink, numberValue(factor)},
                                {CssProperty::FlexBasis, keywordValue("auto")}};
        }
    }
    std::optional<double> grow, shrink;
    std::optional<CssValue> basis;
    for (size_t i = 0; i < components.size(); ++i) {
        if (isNumber(components[i]) && !grow) {
            grow = components[i][0].number;
            if (i + 1 < components.size() && isNumber(components[i + 1]))
                shrink = components[++i][0].number;
            continue;
        }
        if (basis)
            return std::nullopt;
        auto value = cssLonghandValue(CssProperty::FlexBasis, components[i]);
        if (!value || value->kind == Kind::Inherit || value->kind == Kind::Initial)
            return std::nullopt;
        basis = std::move(value);
    }
    if (!basis) {
        basis = CssValue();
        basis->kind = Kind::Percent;
        basis->number = 0;
    }
    return CssLonghands{{CssProperty::FlexGrow, numberValue(grow.value_or(1))},
                        {CssProperty::FlexShrink, numberValue(shrink.value_or(1))},
                        {CssProperty::FlexBasis, *basis}};
}

// flex-flow: a direction and a wrap, in either order, each at most once.
std::optional<CssLonghands> flexFlow(const CssComponents& components)
{
    if (components.empty() || components.size() > 2)
        return std::nullopt;
    std::optional<CssValue> direction, wrap;
    for (const auto& component : components) {
        auto asDirection = cssLonghandValue(CssProperty::FlexDirection, component);
        if (asDirection && asDirection->kind == Kind::Keyword && !direction) {
            direction = asDirection;
            continue;
        }
        auto asWrap = cssLonghandValue(CssProperty::FlexWrap, component);
        if (asWrap && asWrap->kind == Kind::Keyword && !wrap) {
            wrap = asWrap;
            continue;
        }
        return std::nullopt;
    }
    CssValue initial;
    initial.kind = Kind::Initial;
    return CssLonghands{{CssProperty::FlexDirection, direction.value_or(initial)},
                        {CssProperty::FlexWrap, wrap.value_or(initial)}};
}

// border-spacing: one length for both directions, or the horizontal then the vertical one.
std::optional<CssLonghands> borderSpacing(const CssComponents& components)
{
    if (components.empty() || components.size() > 2)
        return std::nullopt;
    std::vector<CssValue> lengths;
    for (const auto& component : components) {
        auto value = cssLonghandValue(CssProperty::BorderHorizontalSpacing, component);
        if (!value || value->kind == Kind::Inherit || value->kind == Kind::Initial)
            return std::nullopt;
        lengths.push_back(std::move(*value));
    }
    return CssLonghands{{CssProperty::BorderHorizontalSpacing, lengths.front()},
                        {CssProperty::BorderVerticalSpacing, lengths.back()}};
}

} // namespace

std::string_view unprefixedCssName(std::string_view name)
{
    static const std::string_view prefixed[] = {
        "flex",       "flex-direction", "flex-wrap",       "flex-flow",   "flex-grow",  "flex-shrink",
        "flex-basis", "order",          "justify-content", "align-items", "align-self", "align-content"};
    constexpr std::string_view prefix = "-webkit-";
    if (name.substr(0, prefix.size()) != prefix)
        return name;
    const std::string_view rest = name.substr(prefix.size());
    for (std::string_view unprefixed : prefixed)
        if (rest == unprefixed)
            return unprefixed;
    // Transforms, transitions and animations: every property of these families.
    for (std::string_view family :
         {"transform", "perspective", "backface-visibility", "transition", "animation"})
        if (rest.starts_with(family))
            return rest;
    return name;
}

bool isCssCalc(const std::vector<CssToken>& component, bool percent)
{
    CssUnits units;
    auto term = CalcReader(component, units, percent).read();
    return term && term->length && std::isfinite(term->pixels) && std::isfinite(term->percent);
}

std::optional<CssCalcValue> evaluateCssCalc(std::string_view text, const CssUnits& units)
{
    auto term = CalcReader(tokenizeCss(text), units, true).read();
    if (!term || !term->length || !std::isfinite(term->pixels) || !std::isfinite(term->percent))
        return std::nullopt;
    return CssCalcValue{term->pixels, term->percent};
}

std::string serializeCssCalc(const CssValue& value)
{
    std::string pixels = formatCssNumber(std::abs(value.number)) + "px";
    return "calc(" + formatCssNumber(value.percent) + "%" + (value.number < 0 ? " - " : " + ") + pixels + ")";
}

std::optional<CssValue> contentValueOf(const CssComponents& components)
{
    if (components.size() == 1 && components[0].size() == 1 && components[0][0].is(Type::Ident)) {
        std::string word = Foundation::asciiLowercase(components[0][0].value);
        if (word == "normal" || word == "none")
            return keywordValue(word == "none" ? "none" : "normal");
    }
    CssValue value;
    value.kind = Kind::Content;
    for (const auto& component : components) {
        const CssToken& token = component[0];
        if (component.size() == 1 && token.is(Type::String)) {
            appendItem(value.text, 't', token.value);
        } else if (component.size() == 1 && token.is(Type::Url)) {
            appendItem(value.text, 'u', token.value);
        } else if (component.size() == 1 && token.is(Type::Ident) &&
                   (Foundation::asciiLowercase(token.value) == "open-quote" ||
                    Foundation::asciiLowercase(token.value) == "close-quote")) {
            appendItem(value.text, 't',
                       Foundation::asciiLowercase(token.value) == "open-quote" ? "\u201C" : "\u201D");
        } else if (token.is(Type::Function)) {
            std::string name = Foundation::asciiLowercase(token.value);
            std::vector<const CssToken*> arguments;
            for (size_t i = 1; i < component.size(); ++i)
                if (!component[i].is(Type::Whitespace) && !component[i].is(Type::RightParen))
                    arguments.push_back(&component[i]);
            if (arguments.size() != 1)
                return std::nullopt;
            if (name == "attr" && arguments[0]->is(Type::Ident))
                appendItem(value.text, 'a', Foundation::asciiLowercase(arguments[0]->value));
            else if (name == "url" && arguments[0]->is(Type::String))
                appendItem(value.text, 'u', arguments[0]->value);
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

std::vector<CssContentItem> contentItemsOf(const CssValue& value)
{
    std::vector<CssContentItem> items;
    if (value.kind != Kind::Content)
        return items;
    std::string_view rest = value.text;
    while (rest.size() > 2) {
        char kind = rest[0];
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            break;
        size_t length = std::stoul(std::string(rest.substr(1, colon - 1)));
        std::string text(rest.substr(colon + 1, length));
        rest.remove_prefix(std::min(rest.size(), colon + 1 + length));
        items.push_back({kind == 't'   ? CssContentItem::Kind::Text
                         : kind == 'a' ? CssContentItem::Kind::Attribute
                                       : CssContentItem::Kind::Url,
                         std::move(text)});
    }
    return items;
}

std::string serializeCssContent(const CssValue& value)
{
    std::string text;
    for (const auto& item : contentItemsOf(value)) {
        if (!text.empty())
            text += ' ';
        switch (item.kind) {
        case CssContentItem::Kind::Text:
            text += Foundation::quoted(item.text);
            break;
        case CssContentItem::Kind::Attribute:
            text += "attr(" + item.text + ")";
            break;
        case CssContentItem::Kind::Url:
            text += "url(" + Foundation::quoted(item.text) + ")";
            break;
        }
    }
    return text;
}

std::optional<std::vector<CssProperty>> layoutShorthandLonghands(std::string_view name)
{
    if (name == "flex")
        return std::vector{CssProperty::FlexGrow, CssProperty::FlexShrink, CssProperty::FlexBasis};
    if (name == "flex-flow")
        return std::vector{CssProperty::FlexDirection, CssProperty::FlexWrap};
    if (name == "border-spacing")
        return std::vector{CssProperty::BorderHorizontalSpacing, CssProperty::BorderVerticalSpacing};
    return std::nullopt;
}

std::optional<CssLonghands> expandLayoutShorthand(std::string_view name, const CssComponents& components)
{
    if (name == "flex")
        return flex(components);
    if (name == "flex-flow")
        return flexFlow(components);
    if (name == "border-spacing")
        return borderSpacing(components);
    return std::nullopt;
}

} // namespace WebKit::detail
