#include "toolkit/popover/APTouchableView.h"

#include <algorithm>

bool APTouchableView::isPassthroughView(const std::shared_ptr<UIKit::View>& view) const
{
    for (auto v = view; v; v = v->superview())
        if (std::find(m_passthroughViews.begin(), m_passthroughViews.end(), v) != m_passthroughViews.end())
            return true;
    return false;
}

std::shared_ptr<UIKit::View> APTouchableView::hitTest(Point point, const UIKit::Event* event)
{
    auto self = this->self<UIKit::View>();
    if (m_touchForwardingDisabled)
        return self;
    auto hit = View::hitTest(point, event);
    if (hit != self)
        return hit;
    auto parent = superview();
    if (!parent)
        return hit;
    auto below = hitBelow(*parent, convertPointToView(point, parent), event);
    return below && isPassthroughView(below) ? below : hit;
}

std::shared_ptr<UIKit::View> APTouchableView::hitBelow(UIKit::View& parent, Point point,
                                                       const UIKit::Event* event) const
{
    auto siblings = parent.subviews();
    auto at =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    for (auto it = std::make_reverse_iterator(at); it != siblings.rend(); ++it) {
        auto sibling = *it;
        if (auto hit =
                sibling->hitTest(sibling->convertPointFromView(point, parent.self<UIKit::View>()), event))
            return hit;
    }
    // The superview itself, when it takes touches there (as its own hit test would answer).
    bool takes = !parent.isHidden() && parent.isUserInteractionEnabled() &&
                 parent.layer()->opacity() >= 0.01f && parent.pointInside(point, event);
    return takes ? parent.self<UIKit::View>() : nullptr;
}

void APTouchableView::touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event)
{
    if (auto delegate = this->delegate())
        delegate->viewWasTouched(self<APTouchableView>());
}
