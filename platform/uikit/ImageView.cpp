#include "platform/uikit/ImageView.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/detail/ViewFacts.h"

#include <algorithm>

namespace UIKit {

namespace {

using Float = CoreGraphics::Float;

} // namespace

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : Named(frame)
{
    setOpaque(false);
    View::setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage)
    : ImageView(Rect{{}, image ? image->size() : Size{}})
{
    m_image = std::move(image);
    m_highlightedImage = std::move(highlightedImage);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    Foundation::checkMainThread();
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image)
{
    Foundation::checkMainThread();
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    Foundation::checkMainThread();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::shownImage() const
{
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

View::Rect ImageView::contentRect(ViewContentMode mode, Size size, const Rect& bounds)
{
    Rect area = bounds.standardized();
    Float width = size.width;
    Float height = size.height;
    if (mode == ViewContentMode::ScaleAspectFit || mode == ViewContentMode::ScaleAspectFill) {
        if (width <= 0 || height <= 0)
            return {area.center(), {}};
        Float sx = area.width() / width;
        Float sy = area.height() / height;
        Float scale = mode == ViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        width *= scale;
        height *= scale;
    }
    Float left = area.minX();
    Float centreX = area.midX() - width / 2;
    Float right = area.maxX() - width;
    Float top = area.minY();
    Float centreY = area.midY() - height / 2;
    Float bottom = area.maxY() - height;
    switch (mode) {
    case ViewContentMode::ScaleToFill:
    case ViewContentMode::Redraw:
        return area;
    case ViewContentMode::ScaleAspectFit:
    case ViewContentMode::ScaleAspectFill:
    case ViewContentMode::Center:
        return {centreX, centreY, width, height};
    case ViewContentMode::Top:
        return {centreX, top, width, height};
    case ViewContentMode::Bottom:
        return {centreX, bottom, width, height};
    case ViewContentMode::Left:
        return {left, centreY, width, height};
    case ViewContentMode::Right:
        return {right, centreY, width, height};
    case ViewContentMode::TopLeft:
        return {left, top, width, height};
    case ViewContentMode::TopRight:
        return {right, top, width, height};
    case ViewContentMode::BottomLeft:
        return {left, bottom, width, height};
    case ViewContentMode::BottomRight:
        return {right, bottom, width, height};
    }
    return area;
}

View::Size ImageView::sizeThatFits(Size) const
{
    return m_image ? m_image->size() : Size{};
}

void ImageView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    if (auto image = shownImage())
        facts.set("image", ViewFacts::image(*image));
}

void ImageView::drawRect(CoreGraphics::Context&, const Rect&)
{
    if (auto image = shownImage())
        image->drawInRect(contentRect(contentMode(), image->size(), bounds()));
}

} // namespace UIKit
