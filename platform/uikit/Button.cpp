#include "platform/uikit/Button.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/detail/ControlChrome.h"
#include "platform/uikit/detail/ViewFacts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace UIKit {

namespace {

using CoreGraphics::EdgeInsetsInsetRect;

constexpr Float kButtonTitleFontSize = 15;
// How much darker an image shows while its button is highlighted.
constexpr Float kHighlightDarkening = 0.4;
constexpr Float kGlowRadius = 20;

Color colorOf(CoreGraphics::Color color)
{
    return Color::colorWithRed(color.red, color.green, color.blue, color.alpha);
}

bool drawsGlyph(ButtonType type)
{
    return type != ButtonType::Custom && type != ButtonType::RoundedRect;
}

View::Size glyphButtonSize(ButtonType type)
{
    switch (type) {
    case ButtonType::InfoLight:
    case ButtonType::InfoDark:
        return {18, 19};
    case ButtonType::ContactAdd:
        return {29, 29};
    case ButtonType::DetailDisclosure:
        return {29, 31};
    default:
        return {};
    }
}

// The white glow a button that shows touches wears at its centre while highlighted.
class TouchGlow : public View {
public:
    TouchGlow() : View(Rect{0, 0, 2 * kGlowRadius, 2 * kGlowRadius})
    {
        setOpaque(false);
        setUserInteractionEnabled(false);
        setHidden(true);
    }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        CoreGraphics::Gradient glow({Chrome::white.withAlpha(0.9), Chrome::white.withAlpha(0)});
        Point centre = bounds().center();
        context.drawRadialGradient(glow, centre, 0, centre, kGlowRadius, 0);
    }
};

// A copy of the image drawn darker, with the same caps.
std::shared_ptr<Image> darkerCopy(const Image& image)
{
    View::Size size = image.size();
    GraphicsBeginImageContextWithOptions(size, false, image.scale());
    auto context = GraphicsGetCurrentContext();
    if (!context) {
        GraphicsEndImageContext();
        return nullptr;
    }
    Image::imageWithCGImage(image.CGImage(), image.scale(), image.imageOrientation())->drawInRect({{}, size});
    context->setBlendMode(CoreGraphics::BlendMode::SourceAtop);
    context->setFillColor({0, 0, 0, kHighlightDarkening});
    context->fillRect({{}, size});
    auto darker = GraphicsGetImageFromCurrentImageContext();
    GraphicsEndImageContext();
    if (darker && image.capInsets() != EdgeInsets{})
        darker = darker->resizableImageWithCapInsets(image.capInsets());
    return darker;
}

// The image as shown now: its darker copy while the button darkens it, kept in `cache` (the
// last source and its copy) so a highlight does not redraw it on every pass.
std::shared_ptr<Image> shown(const std::shared_ptr<Image>& image, bool darken,
                             std::pair<std::shared_ptr<Image>, std::shared_ptr<Image>>& cache)
{
    if (!image || !darken)
        return image;
    if (cache.first != image)
        cache = {image, darkerCopy(*image)};
    return cache.second ? cache.second : image;
}

} // namespace

std::shared_ptr<Button> Button::buttonWithType(ButtonType type)
{
    return create<Button>(type);
}

Button::Button() : Button(ButtonType::Custom) {}

Button::Button(const Rect& frame) : Button(ButtonType::Custom)
{
    setFrame(frame);
}

Button::Button(ButtonType type)
    : Named(Rect{{}, glyphButtonSize(type)}), m_type(type), m_imageView(std::make_shared<ImageView>()),
      m_titleLabel(std::make_shared<Label>())
{
    requireCreate();
    setOpaque(false);
    m_titleLabel->setBackgroundColor(Color::clearColor());
    m_titleLabel->setFont(Font::boldSystemFontOfSize(kButtonTitleFontSize));
    m_titleLabel->setTextAlignment(TextAlignment::Left);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_titleLabel->setHidden(true);
    m_imageView->setHidden(true);
    // The platform fills the title colours in when a button is made.
    if (type == ButtonType::RoundedRect) {
        m_contents[ControlStateNormal].titleColor = colorOf(Chrome::ink);
        m_contents[ControlStateHighlighted].titleColor = Color::whiteColor();
    } else {
        m_contents[ControlStateNormal].titleColor = Color::whiteColor();
    }
}

void Button::didCreate()
{
    Named::didCreate();
    // Below any subview added later.
    insertSubviewAtIndex(m_imageView, 0);
    insertSubviewAboveSubview(m_titleLabel, m_imageView);
}

// Contents per state.

template <class T> T Button::lookUp(T Contents::*field, ControlState state) const
{
    for (ControlState candidate : {state, ControlStateNormal}) {
        auto it = m_contents.find(candidate);
        if (it != m_contents.end() && it->second.*field)
            return it->second.*field;
    }
    return T{};
}

template <class T> bool Button::hasOwnValue(T Contents::*field) const
{
    auto it = m_contents.find(state());
    return it != m_contents.end() && it->second.*field;
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    m_contents[state].title = std::move(title);
    contentsChanged();
}

void Button::setTitleColor(std::optional<Color> color, ControlState state)
{
    m_contents[state].titleColor = color;
    contentsChanged();
}

void Button::setTitleShadowColor(std::optional<Color> color, ControlState state)
{
    m_contents[state].titleShadowColor = color;
    contentsChanged();
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state)
{
    m_contents[state].image = std::move(image);
    contentsChanged();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state)
{
    m_contents[state].backgroundImage = std::move(image);
    contentsChanged();
}

std::optional<std::string> Button::titleForState(ControlState state) const
{
    return lookUp(&Contents::title, state);
}

std::optional<Color> Button::titleColorForState(ControlState state) const
{
    return lookUp(&Contents::titleColor, state);
}

std::optional<Color> Button::titleShadowColorForState(ControlState state) const
{
    return lookUp(&Contents::titleShadowColor, state);
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const
{
    return lookUp(&Contents::image, state);
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const
{
    return lookUp(&Contents::backgroundImage, state);
}

void Button::contentsChanged()
{
    Foundation::checkMainThread();
    auto title = currentTitle();
    m_titleLabel->setText(title.value_or(""));
    m_titleLabel->setHidden(!title || title->empty());
    m_titleLabel->setTextColor(currentTitleColor().value_or(Color::whiteColor()));
    m_titleLabel->setShadowColor(currentTitleShadowColor());
    m_titleLabel->setHighlighted(isHighlighted());
    bool darken = isHighlighted() && m_adjustsImageWhenHighlighted && !hasOwnValue(&Contents::image);
    auto image = shown(currentImage(), darken, m_darkenedImage);
    m_imageView->setImage(image);
    m_imageView->setHidden(!image);
    if (m_touchGlow)
        m_touchGlow->setHidden(!(m_showsTouchWhenHighlighted && isHighlighted()));
    setNeedsLayout();
    setNeedsDisplay();
}

// State.

void Button::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    contentsChanged();
}

void Button::setSelected(bool selected)
{
    Control::setSelected(selected);
    contentsChanged();
}

void Button::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    contentsChanged();
}

// Insets and looks.

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    m_adjustsImageWhenHighlighted = adjusts;
    contentsChanged();
}

void Button::setShowsTouchWhenHighlighted(bool shows)
{
    m_showsTouchWhenHighlighted = shows;
    if (shows && !m_touchGlow) {
        m_touchGlow = std::make_shared<TouchGlow>();
        // On top of what the button holds now.
        addSubview(m_touchGlow);
    }
    contentsChanged();
}

// Layout.

View::Rect Button::backgroundRectForBounds(const Rect& bounds) const
{
    return bounds;
}

View::Rect Button::contentRectForBounds(const Rect& bounds) const
{
    return EdgeInsetsInsetRect(bounds, m_contentEdgeInsets);
}

View::Size Button::imageSizeWithin(const Rect& contentRect) const
{
    auto image = currentImage();
    if (!image)
        return {};
    Size size = image->size();
    return {std::min(size.width, std::max(Float(0), contentRect.width())),
            std::min(size.height, std::max(Float(0), contentRect.height()))};
}

View::Size Button::titleSizeWithin(const Rect& contentRect) const
{
    auto title = currentTitle();
    if (!title || title->empty())
        return {};
    Size size = m_titleLabel->sizeThatFits({});
    Float room = std::max(Float(0), contentRect.width() - imageSizeWithin(contentRect).width);
    return {std::min(size.width, room), size.height};
}

Float Button::pairOrigin(const Rect& area, Float pairWidth) const
{
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left:
    case ControlContentHorizontalAlignment::Fill:
        return area.minX();
    case ControlContentHorizontalAlignment::Right:
        return area.maxX() - pairWidth;
    case ControlContentHorizontalAlignment::Center:
        break;
    }
    return area.minX() + (area.width() - pairWidth) / 2;
}

View::Rect Button::alignedVertically(const Rect& area, Float x, Size size) const
{
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Top:
        return {x, area.minY(), size.width, size.height};
    case ControlContentVerticalAlignment::Bottom:
        return {x, area.maxY() - size.height, size.width, size.height};
    case ControlContentVerticalAlignment::Fill:
        return {x, area.minY(), size.width, area.height()};
    case ControlContentVerticalAlignment::Center:
        break;
    }
    return {x, area.minY() + (area.height() - size.height) / 2, size.width, size.height};
}

View::Rect Button::titleRectForContentRect(const Rect& contentRect) const
{
    Rect area = EdgeInsetsInsetRect(contentRect, m_titleEdgeInsets);
    Float imageWidth = imageSizeWithin(contentRect).width;
    Size title = titleSizeWithin(contentRect);
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Fill)
        title.width = std::max(Float(0), area.width() - imageWidth);
    return alignedVertically(area, pairOrigin(area, imageWidth + title.width) + imageWidth, title);
}

View::Rect Button::imageRectForContentRect(const Rect& contentRect) const
{
    Rect area = EdgeInsetsInsetRect(contentRect, m_imageEdgeInsets);
    Size image = imageSizeWithin(contentRect);
    Float titleWidth = titleSizeWithin(contentRect).width;
    return alignedVertically(area, pairOrigin(area, image.width + titleWidth), image);
}

void Button::layoutSubviews()
{
    Rect content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
    if (m_touchGlow)
        m_touchGlow->setCenter(bounds().center());
}

View::Size Button::sizeThatFits(Size) const
{
    if (drawsGlyph(m_type))
        return glyphButtonSize(m_type);
    Size title;
    if (auto text = currentTitle(); text && !text->empty())
        title = m_titleLabel->sizeThatFits({});
    Size image = currentImage() ? currentImage()->size() : Size{};
    Size size{title.width + image.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
              std::max(title.height, image.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom};
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

// Drawing.

void Button::describe(Foundation::Dictionary& facts) const
{
    Control::describe(facts);
    if (auto title = currentTitle())
        facts.set("text", *title);
    facts.set("font", ViewFacts::font(*m_titleLabel->font()));
    if (auto color = currentTitleColor())
        facts.set("textColor", color->description());
    if (auto image = currentImage())
        facts.set("image", ViewFacts::image(*image));
    if (auto background = currentBackgroundImage())
        facts.set("backgroundImage", ViewFacts::image(*background));
}

void Button::drawRect(CoreGraphics::Context& context, const Rect&)
{
    if (auto background = currentBackgroundImage()) {
        bool darken =
            isHighlighted() && m_adjustsImageWhenHighlighted && !hasOwnValue(&Contents::backgroundImage);
        shown(background, darken, m_darkenedBackground)->drawInRect(backgroundRectForBounds(bounds()));
        return;
    }
    drawChrome(context);
}

void Button::drawChrome(CoreGraphics::Context& context)
{
    Rect area = bounds();
    if (m_type == ButtonType::RoundedRect) {
        Rect body = area.insetBy(0.5, 0.5);
        auto outline = CoreGraphics::Path::withRoundedRect(body, 8, 8);
        context.saveGState();
        context.addPath(outline);
        context.clip();
        CoreGraphics::Gradient fill = isHighlighted()
                                          ? CoreGraphics::Gradient({Chrome::accent, Chrome::accentDark})
                                          : CoreGraphics::Gradient({Chrome::silverTop, Chrome::silverBottom});
        context.drawLinearGradient(fill, {0, body.minY()}, {0, body.maxY()}, 0);
        context.restoreGState();
        context.setStrokeColor(isHighlighted() ? Chrome::accentDark : Chrome::silverEdge);
        context.setLineWidth(1);
        context.addPath(outline);
        context.strokePath();
        return;
    }
    if (!drawsGlyph(m_type) || currentImage())
        return;
    // A round glyph centred in the button.
    Float side = m_type == ButtonType::InfoLight || m_type == ButtonType::InfoDark ? 17 : 22;
    Rect circle{area.midX() - side / 2, area.midY() - side / 2, side, side};
    Point c = circle.center();
    CoreGraphics::Color mark = Chrome::white;
    context.saveGState();
    if (m_type == ButtonType::InfoLight || m_type == ButtonType::InfoDark) {
        CoreGraphics::Color ring = m_type == ButtonType::InfoLight ? Chrome::white : Chrome::ink;
        mark = ring;
        context.setStrokeColor(ring);
        context.setLineWidth(1.5);
        context.strokeEllipseInRect(circle.insetBy(0.75, 0.75));
        context.setFillColor(mark);
        context.fillEllipseInRect({c.x - 1.25, c.y - 5.5, 2.5, 2.5});
        context.fillRect({c.x - 1, c.y - 1.5, 2, 7});
    } else {
        context.setFillColor(isHighlighted() ? Chrome::accentDark : Chrome::accent);
        context.fillEllipseInRect(circle);
        context.setStrokeColor(mark);
        context.setLineWidth(2.5);
        context.setLineCap(CoreGraphics::LineCap::Round);
        if (m_type == ButtonType::ContactAdd) {
            context.strokeLineSegments({{c.x - 5, c.y}, {c.x + 5, c.y}, {c.x, c.y - 5}, {c.x, c.y + 5}});
        } else {
            context.moveToPoint(c.x - 2, c.y - 5);
            context.addLineToPoint(c.x + 3, c.y);
            context.addLineToPoint(c.x - 2, c.y + 5);
            context.strokePath();
        }
    }
    context.restoreGState();
}

} // namespace UIKit
