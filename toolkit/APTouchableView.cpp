#include "toolkit/APTouchableView.h"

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
    if (m_testingHitTest)
        return nullptr;
    auto self = this->self<UIKit::View>();
    if (m_touchForwardingDisabled)
        return self;
    auto hit = View::hitTest(point, event);
    if (hit != self)
        return hit;
    auto parent = superview();
    if (!parent)
        return hit;
    m_testingHitTest = true;
    auto below = parent->hitTest(convertPointToView(point, parent), event);
    m_testingHitTest = false;
    return below && isPassthroughView(below) ? below : hit;
}

void APTouchableView::touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event)
{
    if (auto delegate = this->delegate())
        delegate->viewWasTouched(self<APTouchableView>());
}
