#include "platform/webkit/detail/LayoutContext.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"
#include "platform/webkit/detail/CssLayoutValues.h"
#include "platform/webkit/detail/PaintValues.h"

#include <algorithm>

namespace WebKit::detail {

LayoutContext::LayoutContext(LaidOut& tree, const Layout::PictureSource& pictures,
                             const StyleResolver& styles, std::optional<std::chrono::milliseconds> timeLimit,
                             size_t memoryLimit, const Layout::ElementPictureSource* elementPictures)
    : m_tree(tree), m_pictures(pictures), m_elementPictures(elementPictures), m_styles(styles),
      m_controlFace(m_fonts.face(controlFont())), m_memoryLimit(memoryLimit)
{
    if (timeLimit)
        m_deadline = std::chrono::steady_clock::now() + *timeLimit;
}

std::shared_ptr<Picture> LayoutContext::pictureOf(const Element& element, const BoxStyle* style)
{
    if (element.hasTag("svg")) {
        if (!m_elementPictures || !*m_elementPictures)
            return nullptr;
        auto made = m_elementPicturesMade.find(&element);
        if (made != m_elementPicturesMade.end())
            return made->second;
        auto picture = (*m_elementPictures)(element, style ? style->color : CoreGraphics::Color{0, 0, 0, 1});
        m_elementPicturesMade.emplace(&element, picture);
        return picture;
    }
    // A video shows its poster (nothing of it is decoded).
    const std::string* src = element.attributeValue(element.hasTag("video") ? "poster" : "src");
    return src && !src->empty() ? picture(*src) : nullptr;
}

int LayoutContext::addBox(const Element& element, int parent, int depth, bool block, const BoxStyle& style,
                          bool styled)
{
    int index = int(m_tree.boxes.size());
    // A box of generated content is its element's: what scripts and hit tests find there.
    const Element* owner = &element;
    while (isGenerated(*owner)) {
        auto host = m_generatedHosts.find(owner);
        if (host != m_generatedHosts.end())
            owner = host->second.host;
        else if (owner->parentElement())
            owner = owner->parentElement();
        else
            break;
    }
    LaidOut::Box box{.element = owner, .parent = parent, .depth = depth, .block = block};
    box.visible = style.visible;
    box.clipParent = parent;
    if (!styled) {
        m_tree.boxes.push_back(std::move(box));
        return index;
    }
    const ComputedStyle& computed = *style.computed;
    if (auto look = lookOf(style)) {
        box.look = int(m_tree.looks.size());
        m_tree.looks.push_back(std::move(*look));
    }
    box.clips = block && !computed.value(CssProperty::Overflow).isKeyword("visible") &&
                !element.hasTag("html") && !element.hasTag("body");
    box.opacity = float(std::clamp(computed.value(CssProperty::Opacity).number, 0.0, 1.0));
    const CssValue& z = computed.value(CssProperty::ZIndex);
    box.z = z.kind == CssValue::Kind::Number ? int(std::clamp(z.number, -1e9, 1e9)) : 0;
    if (style.transformed) {
        box.transform = int(m_tree.transforms.size());
        auto list = parseTransformText(computed.value(CssProperty::Transform).text);
        m_tree.transforms.push_back(
            {.box = index,
             .list = list.value_or(TransformList{}),
             .origin = parseTransformOrigin(computed.value(CssProperty::TransformOrigin).text)});
    }
    box.animatedOpacity = computed.isAnimated(CssProperty::Opacity);
    box.layerRoot =
        style.position != Position::Static || box.opacity < 1 || style.transformed || box.animatedOpacity;
    m_tree.boxes.push_back(std::move(box));
    return index;
}

// The box's background, shadows and border with their colours and radius; none when it paints
// nothing of its own, as most boxes do: a few values tell so before any look is built.
std::optional<LaidOut::Look> LayoutContext::lookOf(const BoxStyle& style) const
{
    const ComputedStyle& computed = *style.computed;
    LaidOut::Look look;
    const CssValue& background = computed.value(CssProperty::BackgroundColor);
    if (background.kind == CssValue::Kind::Color && !background.color.isClear())
        look.background = background.color;
    look.border = borderOf(style);
    const CssValue& shadows = computed.value(CssProperty::BoxShadow);
    if (!paints(look) && !mayHaveBackgroundLayers(computed) && shadows.kind != CssValue::Kind::List)
        return std::nullopt;
    for (BackgroundLayer& layer : backgroundLayersOf(computed)) {
        auto shown = layer.url.empty() ? nullptr : picture(layer.url);
        look.layers.push_back({std::move(layer), std::move(shown)});
    }
    look.shadows = shadowsOf(shadows, computed.color(CssProperty::Color));
    if (!paints(look))
        return std::nullopt;
    for (size_t side = 0; side < 4; ++side)
        look.borderColor[side] = computed.color(CssProperty(size_t(CssProperty::BorderTopColor) + side));
    look.radius = std::max<Float>(0, lengthOf(style, CssProperty::BorderRadius, std::nullopt).value_or(0));
    return look;
}

bool LayoutContext::paints(const LaidOut::Look& look)
{
    return look.background || !look.layers.empty() || !look.shadows.empty() || look.border.horizontal() > 0 ||
           look.border.vertical() > 0;
}

BoxStyle LayoutContext::generatedStyleOf(const Element& element, const BoxStyle& parent,
                                         ComputedStyle& computed)
{
    auto found = m_generatedHosts.find(&element);
    if (found != m_generatedHosts.end() && parent.computed) {
        m_styles.resolvePseudoElement(*found->second.host,
                                      found->second.after ? Selector::PseudoElement::After
                                                          : Selector::PseudoElement::Before,
                                      *parent.computed, computed, &m_ancestors);
    } else if (parent.computed) { // what the content shows (a picture) inherits everything
        computed.inheritFrom(*parent.computed);
        computed.finish();
    }
    return boxStyleFrom(computed, parent, m_fonts);
}

// Each ::before and ::after whose content is not none: its strings and attributes as one text,
// each url() as a picture (fetched as a background's is).
LaidOutChildren LayoutContext::generatedChildrenOf(const Element& element, const BoxStyle& style)
{
    auto [entry, made] = m_generated.try_emplace(&element);
    if (made) {
        for (bool after : {false, true}) {
            if (!(after ? style.computed->hasAfter() : style.computed->hasBefore()))
                continue;
            auto computed = m_pool.take();
            m_styles.resolvePseudoElement(
                element, after ? Selector::PseudoElement::After : Selector::PseudoElement::Before,
                *style.computed, *computed, &m_ancestors);
            const CssValue& content = computed->value(CssProperty::Content);
            if (content.kind == CssValue::Kind::Content &&
                !computed->value(CssProperty::Display).isKeyword("none")) {
                auto generated = std::make_shared<Element>(nullptr, after ? "::after" : "::before");
                std::string text;
                auto endText = [&] {
                    if (!text.empty())
                        generated->appendChild(std::make_shared<Text>(nullptr, std::exchange(text, {})));
                };
                for (const CssContentItem& item : contentItemsOf(content)) {
                    if (item.kind == CssContentItem::Kind::Text) {
                        text += item.text;
                    } else if (item.kind == CssContentItem::Kind::Attribute) {
                        if (const std::string* value = element.attributeValue(item.text))
                            text += *value;
                    } else {
                        endText();
                        auto picture = std::make_shared<Element>(nullptr, "::picture");
                        picture->setAttribute("src", item.text);
                        generated->appendChild(picture);
                    }
                }
                endText();
                m_generatedHosts[generated.get()] = {&element, after};
                (after ? entry->second.after : entry->second.before) = std::move(generated);
            }
            m_pool.give(std::move(computed));
        }
    }
    return {entry->second.before.get(), element.children(), entry->second.after.get()};
}

} // namespace WebKit::detail
