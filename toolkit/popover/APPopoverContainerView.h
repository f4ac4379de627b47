// The framed view of a popover: the content view inside a stretchable background with an
// arrow image pointing at an anchor rectangle. Made for a content size, an anchor and a
// display area (all in the anchor view's coordinates), it tries each permitted arrow direction
// (up, down, left, right), fits each candidate into the display area (moving it in, and
// shortening the background where it still sticks out) and keeps the one that shows the most
// of itself with the widest least margin; a later direction wins a tie. Its frame then holds
// the background and the arrow, in the anchor view's coordinates.
//
// Only the content takes touches: a touch on the frame's border or the arrow falls through
// to what lies below (the popover's touch catcher), and touches that reach the container
// itself go no further.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Image.h"
#include "platform/uikit/PopoverArrowDirection.h"
#include "platform/uikit/View.h"
#include "toolkit/popover/APPopoverContainerViewProperties.h"

#include <memory>

class APPopoverContainerView
    : public Foundation::Named<APPopoverContainerView, "APPopoverContainerView", UIKit::View> {
public:
    // initWithSize:anchorRect:displayArea:permittedArrowDirections:properties:. The size is
    // the content's; the background grows by the margins around it.
    static std::shared_ptr<APPopoverContainerView>
    create(Size contentSize, const Rect& anchorRect, const Rect& displayArea,
           UIKit::PopoverArrowDirection permittedArrowDirections,
           const APPopoverContainerViewProperties& properties);

    // Places the container again for another anchor (its frame in the anchor view's
    // coordinates).
    void updatePositionWithAnchorRect(const Rect& anchorRect, const Rect& displayArea,
                                      UIKit::PopoverArrowDirection permittedArrowDirections);

    // Unknown until placed, and when no direction was permitted.
    UIKit::PopoverArrowDirection arrowDirection() const { return m_arrowDirection; }
    const std::shared_ptr<UIKit::View>& contentView() const { return m_contentView; }
    // Keeps the view, gives it contentRect and adds it.
    void setContentView(std::shared_ptr<UIKit::View> view);
    // The body less the bg and content margins, in the container's coordinates.
    Rect contentRect() const;
    Size contentSize() const { return contentRect().size; }

    const Rect& arrowRect() const { return m_arrowRect; }
    const Rect& bgRect() const { return m_bgRect; }
    Point offset() const { return m_offset; }
    Point arrowOffset() const { return m_arrowOffset; }
    Size correctedSize() const { return m_correctedSize; }
    const APPopoverContainerViewProperties& properties() const { return m_properties; }
    const std::shared_ptr<UIKit::Image>& bgImage() const { return m_bgImage; }
    const std::shared_ptr<UIKit::Image>& arrowImage() const { return m_arrowImage; }

    // A copy of the image on a canvas 10 points wider and higher, drawn at 5, 5 over a black
    // shadow of blur 5.
    static std::shared_ptr<UIKit::Image> imageWithShadowForImage(const std::shared_ptr<UIKit::Image>& image);

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    bool pointInside(Point point, const UIKit::Event* event) const override;
    void touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event) override {}
    void touchesMoved(const UIKit::TouchSet& touches, const UIKit::Event* event) override {}
    void touchesEnded(const UIKit::TouchSet& touches, const UIKit::Event* event) override {}
    void touchesCancelled(const UIKit::TouchSet& touches, const UIKit::Event* event) override {}

private:
    void determineGeometry(Size size, const Rect& anchorRect, const Rect& displayArea,
                           UIKit::PopoverArrowDirection permittedArrowDirections);
    void initFrame();

    APPopoverContainerViewProperties m_properties;
    std::shared_ptr<UIKit::Image> m_bgImage;
    std::shared_ptr<UIKit::Image> m_arrowImage;
    std::shared_ptr<UIKit::View> m_contentView;
    UIKit::PopoverArrowDirection m_arrowDirection = UIKit::PopoverArrowDirectionUnknown;
    Rect m_arrowRect;
    Rect m_bgRect;
    Point m_offset;
    Point m_arrowOffset;
    Size m_correctedSize;
};
