#include "platform/webkit/detail/BoxStyle.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/FormControls.h"

namespace WebKit::detail {

using CoreGraphics::Float;

BoxStyle resolveBoxStyle(const Element& element, const BoxStyle& parent, const StyleResolver& styles,
                         ComputedStyle& computed, FontCache& fonts, StyleResolver::Ancestors& ancestors,
                         SharedStyles* shared)
{
    static const ComputedStyle s_initial;
    const ComputedStyle& parentComputed = parent.computed ? *parent.computed : s_initial;
    if (!shared) {
        styles.resolve(element, parentComputed, computed, &ancestors);
        return boxStyleFrom(computed, parent, fonts);
    }
    const ComputedStyle& made =
        styles.resolve(element, parentComputed, computed, &ancestors, shared->computed);
    if (&made == &computed)
        return boxStyleFrom(computed, parent, fonts);
    // A shared style stays as it is for the whole layout, and so does what is read of it.
    static_assert(alignof(ComputedStyle) >= 4, "the low bits of its address are free");
    const uintptr_t key =
        reinterpret_cast<uintptr_t>(&made) | uintptr_t(parent.underline) | uintptr_t(parent.lineThrough) << 1;
    auto [kept, added] = shared->boxes.try_emplace(key);
    if (added)
        kept->second = boxStyleFrom(made, parent, fonts);
    return kept->second;
}

BoxStyle boxStyleFrom(const ComputedStyle& computed, const BoxStyle& parent, FontCache& fonts)
{
    BoxStyle style;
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
    const CssValue& shadows = computed.value(CssProperty::TextShadow);
    if (shadows.kind == CssValue::Kind::List) {
        // Inherited as it mostly is: the parent's shadows serve.
        const bool asParent = parent.textShadows && parent.computed && parent.color == style.color &&
                              parent.computed->value(CssProperty::TextShadow).text == shadows.text;
        style.textShadows =
            asParent ? parent.textShadows
                     : std::make_shared<const std::vector<CssShadow>>(shadowsOf(shadows, style.color));
    }
    const CssValue& transform = computed.value(CssProperty::Transform);
    style.transformed = (transform.kind == CssValue::Kind::Transform && transform.text != "none") ||
                        computed.isAnimated(CssProperty::Transform);
    style.computed = &computed;
    return style;
}

Display displayOf(const Element& element, const BoxStyle& style)
{
    // A view: each comparison below then looks at the lengths before the letters.
    const std::string_view tag = element.tagName();
    if (tag == "input" && Foundation::asciiLowercase(element.attribute("type").value_or("")) == "hidden")
        return Display::None;
    const CssValue& display = style.computed->value(CssProperty::Display);
    if (display.isKeyword("none"))
        return Display::None;
    if (tag == "br")
        return Display::Break;
    if (tag == "img" || tag == "canvas" || tag == "svg" || tag == "video" || tag == "::picture")
        return Display::Image;
    if (tag == "iframe")
        return Display::Frame;
    if (formControlOf(element) != FormControl::None)
        return Display::Control;
    if (display.isKeyword("inline"))
        return Display::Inline;
    if (display.isKeyword("inline-block") || display.isKeyword("inline-table") ||
        display.isKeyword("inline-flex") || display.isKeyword("-webkit-inline-box"))
        return Display::InlineBlock;
    return Display::Block; // block, flex, list-item, table…: a box of its own
}

InnerDisplay innerDisplayOf(const BoxStyle& style)
{
    const CssValue& display = style.computed->value(CssProperty::Display);
    std::string_view word = display.keyword;
    if (word == "block" || word == "inline" || word == "inline-block")
        return InnerDisplay::Flow;
    if (word == "flex" || word == "inline-flex" || word == "-webkit-box" || word == "-webkit-inline-box")
        return InnerDisplay::Flex;
    if (word == "table" || word == "inline-table")
        return InnerDisplay::Table;
    if (word.substr(0, 6) == "table-")
        return InnerDisplay::TablePart;
    return InnerDisplay::Flow;
}

bool isFloating(const BoxStyle& style)
{
    return !style.computed->value(CssProperty::Float).isKeyword("none");
}

bool establishesFormattingContext(const BoxStyle& style)
{
    const ComputedStyle& computed = *style.computed;
    return !computed.value(CssProperty::Overflow).isKeyword("visible") ||
           computed.value(CssProperty::Display).isKeyword("flow-root") ||
           innerDisplayOf(style) != InnerDisplay::Flow || isFloating(style);
}

VerticalAlign verticalAlignOf(const BoxStyle& style)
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

} // namespace WebKit::detail
