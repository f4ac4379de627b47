#include "toolkit/popover/APPopoverContainerView.h"

#include "platform/uikit/GraphicsContext.h"

#include <algorithm>

namespace {

using UIKit::PopoverArrowDirection;
using Rect = CoreGraphics::Rect;

// Positions are worked out in 32-bit floats, as the frame's drawing code does.
struct FloatRect {
    float x = 0, y = 0, width = 0, height = 0;
    float maxX() const { return x + width; }
    float maxY() const { return y + height; }
    Rect rect() const { return {x, y, width, height}; }
};

struct ArrowSize {
    float width = 0, height = 0;
};

// A missing name or image counts as no size.
std::shared_ptr<UIKit::Image> arrowImageNamed(const std::string& name)
{
    return name.empty() ? nullptr : UIKit::Image::imageNamed(name);
}

ArrowSize sizeOf(const std::shared_ptr<UIKit::Image>& image)
{
    if (!image)
        return {};
    return {float(image->size().width), float(image->size().height)};
}

// Keeps the arrow's start within [low, high] of the background edge it sits on.
float clampArrow(float start, float low, float high)
{
    return std::min(std::max(start, low), high);
}

} // namespace

std::shared_ptr<APPopoverContainerView>
APPopoverContainerView::create(Size contentSize, const Rect& anchorRect, const Rect& displayArea,
                               PopoverArrowDirection permittedArrowDirections,
                               const APPopoverContainerViewProperties& properties)
{
    auto view = std::make_shared<APPopoverContainerView>();
    view->m_properties = properties;
    const auto& p = properties;
    view->m_correctedSize = {float(contentSize.width) + p.leftBgMargin + p.rightBgMargin +
                                 p.leftContentMargin + p.rightContentMargin,
                             float(contentSize.height) + p.topBgMargin + p.bottomBgMargin +
                                 p.topContentMargin + p.bottomContentMargin};
    view->determineGeometry(view->m_correctedSize, anchorRect, displayArea, permittedArrowDirections);
    view->initFrame();
    view->setBackgroundColor(UIKit::Color::clearColor());
    view->setOpaque(false);
    if (auto bg = p.bgImageName.empty() ? nullptr : UIKit::Image::imageNamed(p.bgImageName))
        view->m_bgImage = bg->stretchableImageWithLeftCapWidth(p.leftBgCapSize, p.topBgCapSize);
    view->setClipsToBounds(true);
    view->setUserInteractionEnabled(true);
    return view;
}

void APPopoverContainerView::updatePositionWithAnchorRect(const Rect& anchorRect, const Rect& displayArea,
                                                          PopoverArrowDirection permittedArrowDirections)
{
    determineGeometry(m_correctedSize, anchorRect, displayArea, permittedArrowDirections);
    initFrame();
    setNeedsDisplay();
}

void APPopoverContainerView::determineGeometry(Size size, const Rect& anchorRect, const Rect& displayArea,
                                               PopoverArrowDirection permittedArrowDirections)
{
    const auto& p = m_properties;
    m_offset = {};
    m_bgRect = {};
    m_arrowRect = {};
    m_arrowDirection = UIKit::PopoverArrowDirectionUnknown;

    auto upImage = arrowImageNamed(p.upArrowImageName);
    auto downImage = arrowImageNamed(p.downArrowImageName);
    auto leftImage = arrowImageNamed(p.leftArrowImageName);
    auto rightImage = arrowImageNamed(p.rightArrowImageName);
    const ArrowSize up = sizeOf(upImage), down = sizeOf(downImage), left = sizeOf(leftImage),
                    right = sizeOf(rightImage);
    const float W = float(size.width), H = float(size.height);
    const FloatRect D{float(displayArea.minX()), float(displayArea.minY()), float(displayArea.width()),
                      float(displayArea.height())};
    const FloatRect A{float(anchorRect.minX()), float(anchorRect.minY()), float(anchorRect.width()),
                      float(anchorRect.height())};
    const float anchorMidX = A.x + A.width / 2, anchorMidY = A.y + A.height / 2;

    float bestArea = 0, bestMinMargin = 0;
    std::shared_ptr<UIKit::Image> chosenImage;

    // Moves the popover sideways into the display area and the arrow with the anchor, within
    // the body's corners (up and down arrows). The area's edges count, not its size: an anchor
    // view away from the display's origin (a screen beside the side menu) has its area at
    // other coordinates than 0.
    auto placeHorizontally = [&](float& xa, float& ox, float arrowWidth) {
        if (ox < D.x) {
            xa += ox - D.x;
            ox = D.x;
        } else if (ox + W > D.maxX()) {
            xa += ox + W - D.maxX();
            ox = D.maxX() - W;
        }
        xa = clampArrow(xa, p.leftBgMargin + p.arrowMargin, W - p.rightBgMargin - p.arrowMargin - arrowWidth);
    };
    // The same up and down (left and right arrows).
    auto placeVertically = [&](float& ya, float& oy, float arrowHeight) {
        if (oy < D.y) {
            ya += oy - D.y;
            oy = D.y;
        } else if (oy + H > D.maxY()) {
            ya += oy + H - D.maxY();
            oy = D.maxY() - H;
        }
        ya =
            clampArrow(ya, p.topBgMargin + p.arrowMargin, H - p.bottomBgMargin - p.arrowMargin - arrowHeight);
    };

    for (PopoverArrowDirection direction :
         {UIKit::PopoverArrowDirectionUp, UIKit::PopoverArrowDirectionDown, UIKit::PopoverArrowDirectionLeft,
          UIKit::PopoverArrowDirectionRight}) {
        if (!(permittedArrowDirections & direction))
            continue;
        FloatRect bg{0, 0, W, H};
        FloatRect arrow;
        float ox = 0, oy = 0;
        std::shared_ptr<UIKit::Image> image;
        if (direction == UIKit::PopoverArrowDirectionUp) {
            float xa = W / 2 - up.width / 2;
            float ya = p.topBgMargin - up.height + p.arrowTopOffset;
            ox = anchorMidX - xa - up.width / 2;
            oy = A.maxY() - ya;
            placeHorizontally(xa, ox, up.width);
            arrow = {xa + p.arrowXOffset, ya, up.width, up.height};
            image = upImage;
        } else if (direction == UIKit::PopoverArrowDirectionDown) {
            float xa = W / 2 - down.width / 2;
            float ya = H - p.bottomBgMargin - p.arrowBottomOffset;
            ox = anchorMidX - xa - down.width / 2;
            oy = A.y - ya - down.height;
            placeHorizontally(xa, ox, down.width);
            arrow = {xa, ya, down.width, down.height};
            image = downImage;
        } else if (direction == UIKit::PopoverArrowDirectionLeft) {
            float xa = p.leftBgMargin - left.width;
            float ya = H / 2 - left.height / 2;
            ox = A.maxX() - xa;
            oy = anchorMidY - ya - left.height / 2;
            placeVertically(ya, oy, left.height);
            arrow = {xa, ya, left.width, left.height};
            image = leftImage;
        } else {
            float xa = W - p.rightBgMargin;
            // Centred by the image's width, as the frame has always placed it.
            float ya = H / 2 - right.width / 2;
            ox = A.x - xa - right.width;
            oy = anchorMidY - ya - right.height / 2;
            placeVertically(ya, oy, right.height);
            arrow = {xa, ya, right.width, right.height};
            image = rightImage;
        }

        // Fit into the display area; every margin is measured before any change.
        const FloatRect frame{bg.x + ox, bg.y + oy, bg.width, bg.height};
        float marginLeft = frame.x - D.x;
        float marginRight = D.maxX() - frame.maxX();
        float marginTop = frame.y - D.y;
        float marginBottom = D.maxY() - frame.maxY();
        if (marginLeft < 0) {
            ox -= marginLeft;
            bg.width += marginLeft;
            if (direction == UIKit::PopoverArrowDirectionRight)
                arrow.x = bg.maxX() - p.rightBgMargin;
            marginLeft = 0;
        }
        if (marginRight < 0) {
            bg.width += marginRight;
            if (direction == UIKit::PopoverArrowDirectionLeft)
                arrow.x = bg.x - left.width + p.leftBgMargin;
            marginRight = 0;
        }
        if (marginTop < 0) {
            bg.height += marginTop;
            oy -= marginTop;
            if (direction == UIKit::PopoverArrowDirectionDown)
                arrow.y = bg.maxY() - p.bottomBgMargin;
            marginTop = 0;
        }
        if (marginBottom < 0) {
            bg.height += marginBottom;
            if (direction == UIKit::PopoverArrowDirectionUp)
                arrow.y = bg.y - up.height + p.topBgMargin;
            marginBottom = 0;
        }

        Rect shown = displayArea.intersection(Rect{bg.x + ox, bg.y + oy, bg.width, bg.height});
        float area = shown.isNull() ? 0 : float(shown.width()) * float(shown.height());
        float minMargin = std::min({marginLeft, marginRight, marginTop, marginBottom});
        if (area >= bestArea && minMargin >= bestMinMargin) {
            bestArea = area;
            bestMinMargin = minMargin;
            m_offset = {ox, oy};
            m_arrowRect = arrow.rect();
            m_bgRect = bg.rect();
            m_arrowDirection = direction;
            chosenImage = image;
        }
    }
    m_arrowImage = chosenImage;
}

void APPopoverContainerView::initFrame()
{
    Rect frame = m_bgRect.unionWith(m_arrowRect).offsetBy(m_offset.x, m_offset.y);
    m_arrowOffset = {m_arrowRect.origin.x < 0 ? -m_arrowRect.origin.x : 0,
                     m_arrowRect.origin.y < 0 ? -m_arrowRect.origin.y : 0};
    m_bgRect = m_bgRect.offsetBy(m_arrowOffset.x, m_arrowOffset.y);
    m_arrowRect = m_arrowRect.offsetBy(m_arrowOffset.x, m_arrowOffset.y);
    setFrame(frame);
}

CoreGraphics::Rect APPopoverContainerView::contentRect() const
{
    const auto& p = m_properties;
    return {float(m_arrowOffset.x) + p.leftBgMargin + p.leftContentMargin,
            float(m_arrowOffset.y) + p.topBgMargin + p.topContentMargin,
            float(m_bgRect.width()) - p.leftBgMargin - p.rightBgMargin - p.leftContentMargin -
                p.rightContentMargin,
            float(m_bgRect.height()) - p.topBgMargin - p.bottomBgMargin - p.topContentMargin -
                p.bottomContentMargin};
}

void APPopoverContainerView::setContentView(std::shared_ptr<UIKit::View> view)
{
    if (view == m_contentView)
        return;
    m_contentView = std::move(view);
    if (!m_contentView)
        return;
    m_contentView->setFrame(contentRect());
    addSubview(m_contentView);
}

void APPopoverContainerView::drawRect(CoreGraphics::Context& context, const Rect& rect)
{
    if (m_bgImage)
        m_bgImage->drawInRect(m_bgRect, CoreGraphics::BlendMode::Normal, 1);
    if (m_arrowImage)
        m_arrowImage->drawInRect(m_arrowRect, CoreGraphics::BlendMode::Normal, 1);
}

bool APPopoverContainerView::pointInside(Point point, const UIKit::Event* event) const
{
    return contentRect().contains(point);
}

std::shared_ptr<UIKit::Image>
APPopoverContainerView::imageWithShadowForImage(const std::shared_ptr<UIKit::Image>& image)
{
    if (!image)
        return nullptr;
    Size size = image->size();
    UIKit::GraphicsBeginImageContextWithOptions({size.width + 10, size.height + 10}, false, image->scale());
    if (auto context = UIKit::GraphicsGetCurrentContext())
        context->setShadowWithColor({0, 0}, 5, UIKit::Color::blackColor().cgColor());
    image->drawAtPoint({5, 5});
    auto shadowed = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    return shadowed;
}
