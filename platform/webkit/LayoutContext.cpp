#include "platform/webkit/detail/LayoutContext.h"

#include "platform/webkit/Element.h"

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
    const std::string* src = element.attributeValue("src");
    return src && !src->empty() ? picture(*src) : nullptr;
}

int LayoutContext::addBox(const Element& element, int parent, int depth, bool block, const BoxStyle& style,
                          bool styled)
{
    int index = int(m_tree.boxes.size());
    LaidOut::Box box{.element = &element, .parent = parent, .depth = depth, .block = block};
    box.visible = style.visible;
    box.clipParent = parent;
    if (!styled) {
        m_tree.boxes.push_back(std::move(box));
        return index;
    }
    const ComputedStyle& computed = *style.computed;
    LaidOut::Look look = lookOf(style);
    if (look.background || look.backgroundImage || look.border.horizontal() > 0 ||
        look.border.vertical() > 0) {
        box.look = int(m_tree.looks.size());
        m_tree.looks.push_back(std::move(look));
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

// The box's background and border; its colours and radius only when it paints something.
LaidOut::Look LayoutContext::lookOf(const BoxStyle& style) const
{
    const ComputedStyle& computed = *style.computed;
    LaidOut::Look look;
    const CssValue& background = computed.value(CssProperty::BackgroundColor);
    if (background.kind == CssValue::Kind::Color && !background.color.isClear())
        look.background = background.color;
    const CssValue& image = computed.value(CssProperty::BackgroundImage);
    if (image.kind == CssValue::Kind::Url && !image.text.empty())
        look.backgroundImage = picture(image.text);
    look.border = borderOf(style);
    if (look.background || look.backgroundImage || look.border.horizontal() > 0 ||
        look.border.vertical() > 0) {
        for (size_t side = 0; side < 4; ++side)
            look.borderColor[side] = computed.color(CssProperty(size_t(CssProperty::BorderTopColor) + side));
        look.radius =
            std::max<Float>(0, lengthOf(style, CssProperty::BorderRadius, std::nullopt).value_or(0));
    }
    return look;
}

} // namespace WebKit::detail
