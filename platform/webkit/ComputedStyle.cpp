#include "platform/webkit/detail/ComputedStyle.h"

#include "platform/webkit/detail/CssGrammar.h"
#include "platform/webkit/detail/CssLayoutValues.h"
#include "platform/webkit/detail/PaintValues.h"
#include "platform/webkit/detail/Transforms.h"

#include <algorithm>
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

std::string cssColorText(const CoreGraphics::Color& color)
{
    return colorText(color);
}

ComputedStyle::ComputedStyle(Blank blank) : m_rootFontSize(kMediumFontSize)
{
    auto fill = [](auto& values) {
        for (auto& value : values) {
            value.kind = Kind::Px;
            value.number = kMediumFontSize;
        }
    };
    fill(m_values);
    if (blank.ownRare) { // the initial values themselves are being computed
        m_rare = std::make_unique<RareValues>();
        fill(*m_rare);
        m_rareValues = m_rare->data();
    } else {
        m_rareValues = initialRareValues();
    }
}

// The table's initial values, computed once (font size first, which ems need), before the
// adjustments of finish(): `border-width: initial` is medium even where the style is none.
const std::array<CssValue, kCssPropertyCount>& ComputedStyle::initialValues()
{
    static const std::array<CssValue, kCssPropertyCount> initial = [] {
        ComputedStyle style{Blank{true}};
        const ComputedStyle parent{Blank{true}};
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
        std::array<CssValue, kCssPropertyCount> values;
        std::copy(style.m_values.begin(), style.m_values.end(), values.begin());
        std::copy(style.m_rare->begin(), style.m_rare->end(), values.begin() + kFirstRareCssProperty);
        return values;
    }();
    return initial;
}

ComputedStyle::ComputedStyle() : m_rareValues(initialRareValues()), m_rootFontSize(kMediumFontSize)
{
    const auto& initial = initialValues();
    std::copy(initial.begin(), initial.begin() + kFirstRareCssProperty, m_values.begin());
    finish();
}

ComputedStyle::ComputedStyle(const ComputedStyle& other) : m_rareValues(initialRareValues())
{
    *this = other;
}

ComputedStyle& ComputedStyle::operator=(const ComputedStyle& other)
{
    if (this == &other)
        return *this;
    m_values = other.m_values;
    if (other.ownsRareValues()) {
        if (!m_rare)
            m_rare = std::make_unique<RareValues>();
        *m_rare = *other.m_rare;
        m_rareValues = m_rare->data();
    } else {
        m_rareValues = initialRareValues();
    }
    m_inheritedRareSet = other.m_inheritedRareSet;
    copyContextFrom(other);
    return *this;
}

ComputedStyle::ComputedStyle(ComputedStyle&& other) noexcept : m_rareValues(initialRareValues())
{
    *this = std::move(other);
}

ComputedStyle& ComputedStyle::operator=(ComputedStyle&& other) noexcept
{
    if (this == &other)
        return *this;
    bool owns = other.ownsRareValues();
    m_values = std::move(other.m_values);
    m_rare = std::move(other.m_rare);
    m_rareValues = owns ? m_rare->data() : initialRareValues();
    other.m_rareValues = initialRareValues();
    m_inheritedRareSet = other.m_inheritedRareSet;
    copyContextFrom(other);
    other.m_keys = {}; // its values are gone
    return *this;
}

void ComputedStyle::copyContextFrom(const ComputedStyle& other)
{
    m_rootFontSize = other.m_rootFontSize;
    m_viewportWidth = other.m_viewportWidth;
    m_viewportHeight = other.m_viewportHeight;
    m_before = other.m_before;
    m_after = other.m_after;
    m_animated = other.m_animated;
    m_keys = other.m_keys;
}

CssValue& ComputedStyle::rareValueToSet(size_t index)
{
    if (isInheritedCssProperty(CssProperty(index)))
        m_inheritedRareSet = true;
    if (!ownsRareValues()) {
        if (!m_rare)
            m_rare = std::make_unique<RareValues>();
        std::copy(m_rareValues, m_rareValues + kRareCssPropertyCount, m_rare->begin());
        m_rareValues = m_rare->data();
    }
    return (*m_rare)[index - kFirstRareCssProperty];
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
    static_assert(kFirstRareCssProperty <= 64, "the common properties are one word of a property set");
    const uint64_t skipCommon = skip.word(0);
    for (size_t i = 0; i < kFirstRareCssProperty; ++i)
        if (!(skipCommon >> i & 1))
            m_values[i] = inherited[i] ? parent.m_values[i] : initial[i];
    // The rare values: the initial ones (what the properties of `skip` are set over too), unless
    // the parent passes some of its own on, which are inherited.
    m_inheritedRareSet = parent.passesRareValues();
    if (!m_inheritedRareSet) {
        m_rareValues = initialRareValues();
    } else {
        if (!m_rare)
            m_rare = std::make_unique<RareValues>();
        m_rareValues = m_rare->data();
        for (size_t i = kFirstRareCssProperty; i < kCssPropertyCount; ++i)
            if (!skip.has(CssProperty(i)))
                (*m_rare)[i - kFirstRareCssProperty] =
                    inherited[i] ? parent.m_rareValues[i - kFirstRareCssProperty] : initial[i];
    }
    m_rootFontSize = parent.m_rootFontSize;
    m_viewportWidth = parent.m_viewportWidth;
    m_viewportHeight = parent.m_viewportHeight;
    m_before = m_after = false;
    m_animated = 0;
    m_keys = {};
}

void ComputedStyle::apply(CssProperty property, const CssValue& declared, const ComputedStyle& parent)
{
    CssValue& value = valueToSet(property);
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
    switch (value.kind) {
    case Kind::Em:
    case Kind::Rem:
        value.number *= value.kind == Kind::Em ? em : m_rootFontSize;
        value.kind = Kind::Px;
        break;
    case Kind::Vw:
    case Kind::Vh:
    case Kind::Vmin:
    case Kind::Vmax: {
        const double vw = m_viewportWidth / 100, vh = m_viewportHeight / 100;
        value.number *= value.kind == Kind::Vw     ? vw
                        : value.kind == Kind::Vh   ? vh
                        : value.kind == Kind::Vmin ? std::min(vw, vh)
                                                   : std::max(vw, vh);
        value.kind = Kind::Px;
        break;
    }
    case Kind::CalcExpression: {
        auto calc = evaluateCssCalc(value.text, {em, m_rootFontSize, m_viewportWidth, m_viewportHeight});
        value.text.clear();
        value.kind = calc && calc->percent != 0 ? Kind::Calc : Kind::Px;
        value.number = calc ? calc->pixels : 0;
        value.percent = calc ? calc->percent : 0;
        break;
    }
    default:
        break;
    }
    // Background layers and shadows: their ems made pixels. Transforms and the lists of transitions
    // and animations (kept last) compute their own below.
    if (value.kind == Kind::List && property < CssProperty::Transform)
        value.text = computedLengths(value.text, em, m_rootFontSize);
    switch (property) {
    case CssProperty::FontSize:
        if (value.kind == Kind::Keyword)
            value.number = fontSizeKeyword(value.keyword, parent.fontSize());
        else if (value.kind == Kind::Percent)
            value.number = parent.fontSize() * value.number / 100;
        else if (value.kind == Kind::Calc)
            value.number += parent.fontSize() * value.percent / 100;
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
        } else if (value.kind == Kind::Calc) {
            value.number += fontSize() * value.percent / 100;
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
    m_keys = {};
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
    case Kind::Calc:
        return serializeCssCalc(computed);
    case Kind::Content:
        return serializeCssContent(computed);
    default:
        return computed.text;
    }
}

} // namespace WebKit::detail
