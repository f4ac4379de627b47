#include "platform/webkit/detail/ComputedStyle.h"

#include "platform/webkit/detail/Transforms.h"

#include <cmath>

namespace WebKit::detail {

namespace {

using Kind = CssValue::Kind;

constexpr double kMediumFontSize = 16;

double fontSizeKeyword(std::string_view keyword, double parent)
{
    static const std::pair<std::string_view, double> sizes[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
    for (auto [name, size] : sizes)
        if (keyword == name)
            return size;
    return keyword == "smaller" ? parent / 1.2 : parent * 1.2;
}

double relativeWeight(std::string_view keyword, double parent)
{
    if (keyword == "normal")
        return 400;
    if (keyword == "bold")
        return 700;
    if (keyword == "bolder")
        return parent < 350 ? 400 : parent < 550 ? 700 : 900;
    return parent < 550 ? 100 : parent < 750 ? 400 : 700; // lighter
}

std::string colorText(const CoreGraphics::Color& color)
{
    auto byte = [](double component) { return std::to_string(int(std::lround(component * 255))); };
    std::string rgb = byte(color.red) + ", " + byte(color.green) + ", " + byte(color.blue);
    if (color.alpha >= 1)
        return "rgb(" + rgb + ")";
    return "rgba(" + rgb + ", " + formatCssNumber(color.alpha) + ")";
}

} // namespace

ComputedStyle::ComputedStyle(Blank) : m_rootFontSize(kMediumFontSize)
{
    for (auto& value : m_values) {
        value.kind = Kind::Px;
        value.number = kMediumFontSize;
    }
}

// The table's initial values, computed once (font size first, which ems need), before the
// adjustments of finish(): `border-width: initial` is medium even where the style is none.
const std::array<CssValue, kCssPropertyCount>& ComputedStyle::initialValues()
{
    static const std::array<CssValue, kCssPropertyCount> initial = [] {
        ComputedStyle style{Blank{}};
        const ComputedStyle parent = style;
        auto set = [&](CssProperty property) {
            std::string text(initialCssText(property));
            auto longhands = expandCssDeclaration(cssPropertyName(property), tokenizeCss(text));
            style.apply(property, longhands->front().second, parent);
        };
        set(CssProperty::FontSize);
        set(CssProperty::Color);
        for (size_t i = 0; i < kCssPropertyCount; ++i)
            if (CssProperty(i) != CssProperty::FontSize && CssProperty(i) != CssProperty::Color)
                set(CssProperty(i));
        return style.m_values;
    }();
    return initial;
}

ComputedStyle::ComputedStyle() : m_values(initialValues()), m_rootFontSize(kMediumFontSize)
{
    finish();
}

ComputedStyle ComputedStyle::inheritingFrom(const ComputedStyle& parent)
{
    ComputedStyle style{Blank{}};
    style.inheritFrom(parent);
    return style;
}

void ComputedStyle::inheritFrom(const ComputedStyle& parent, const CssPropertySet& skip)
{
    static const std::array<bool, kCssPropertyCount> inherited = [] {
        std::array<bool, kCssPropertyCount> flags{};
        for (size_t i = 0; i < kCssPropertyCount; ++i)
            flags[i] = isInheritedCssProperty(CssProperty(i));
        return flags;
    }();
    const auto& initial = initialValues();
    for (size_t i = 0; i < kCssPropertyCount; ++i)
        if (!skip.contains(CssProperty(i)))
            m_values[i] = inherited[i] ? parent.m_values[i] : initial[i];
    m_rootFontSize = parent.m_rootFontSize;
    m_animated = 0;
}

void ComputedStyle::apply(CssProperty property, const CssValue& declared, const ComputedStyle& parent)
{
    CssValue& value = m_values[size_t(property)];
    if (declared.kind == Kind::Inherit) {
        value = parent.value(property);
        return;
    }
    if (declared.kind == Kind::Initial) {
        value = initialValues()[size_t(property)];
        return;
    }
    value = declared;
    // Ems of the font size are the parent's; of anything else, this element's own.
    double em = property == CssProperty::FontSize ? parent.fontSize() : fontSize();
    if (value.kind == Kind::Em || value.kind == Kind::Rem) {
        value.number *= value.kind == Kind::Em ? em : m_rootFontSize;
        value.kind = Kind::Px;
    }
    switch (property) {
    case CssProperty::FontSize:
        if (value.kind == Kind::Keyword)
            value.number = fontSizeKeyword(value.keyword, parent.fontSize());
        else if (value.kind == Kind::Percent)
            value.number = parent.fontSize() * value.number / 100;
        value.kind = Kind::Px;
        value.keyword = {};
        break;
    case CssProperty::FontWeight:
        if (value.kind == Kind::Keyword) {
            value.number = relativeWeight(value.keyword, parent.value(property).number);
            value.kind = Kind::Number;
            value.keyword = {};
        }
        break;
    case CssProperty::LineHeight:
        if (value.kind == Kind::Percent) {
            value.number = fontSize() * value.number / 100;
            value.kind = Kind::Px;
        }
        break;
    case CssProperty::Color:
        if (value.isKeyword("currentcolor"))
            value = parent.value(property);
        break;
    case CssProperty::Transform:
        if (value.kind == Kind::Transform)
            value.text = computeTransformText(value.text, fontSize(), m_rootFontSize);
        break;
    case CssProperty::TransformOrigin:
        if (value.kind == Kind::List)
            value.text = computeOriginText(value.text, fontSize(), m_rootFontSize);
        break;
    case CssProperty::BorderTopWidth:
    case CssProperty::BorderRightWidth:
    case CssProperty::BorderBottomWidth:
    case CssProperty::BorderLeftWidth:
        if (value.kind == Kind::Keyword) {
            value.number = value.keyword == "thin" ? 1 : value.keyword == "thick" ? 5 : 3;
            value.kind = Kind::Px;
            value.keyword = {};
        }
        break;
    default:
        break;
    }
}

void ComputedStyle::finish()
{
    for (size_t side = 0; side < 4; ++side) {
        const CssValue& style = m_values[size_t(CssProperty::BorderTopStyle) + side];
        if (style.isKeyword("none") || style.isKeyword("hidden"))
            m_values[size_t(CssProperty::BorderTopWidth) + side].number = 0;
    }
    for (auto property :
         {CssProperty::BorderTopColor, CssProperty::BorderRightColor, CssProperty::BorderBottomColor,
          CssProperty::BorderLeftColor, CssProperty::BackgroundColor}) {
        CssValue& value = m_values[size_t(property)];
        if (value.isKeyword("currentcolor"))
            value = m_values[size_t(CssProperty::Color)];
    }
}

std::string ComputedStyle::serialize(CssProperty property) const
{
    const CssValue& computed = value(property);
    switch (computed.kind) {
    case Kind::Keyword:
        return std::string(computed.keyword);
    case Kind::Px:
        return formatCssNumber(computed.number) + "px";
    case Kind::Percent:
        return formatCssNumber(computed.number) + "%";
    case Kind::Number:
        return formatCssNumber(computed.number);
    case Kind::Color:
        return colorText(computed.color);
    case Kind::Url:
        return "url(\"" + computed.text + "\")";
    default:
        return computed.text;
    }
}

} // namespace WebKit::detail
