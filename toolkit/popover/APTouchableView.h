// The popover's touch catcher: a transparent view over the whole key view, below the
// popover, that tells its delegate when a touch begins on it (a touch outside the popover).
// Touches on its passthrough views (or their subviews) go to them instead, unless forwarding
// is off, when the catcher takes every touch it covers.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/View.h"

#include <memory>
#include <vector>

class APTouchableView;

class APTouchableViewDelegate {
public:
    virtual ~APTouchableViewDelegate() = default;
    virtual void viewWasTouched(const std::shared_ptr<APTouchableView>& view) = 0;
};

class APTouchableView : public Foundation::Named<APTouchableView, "APTouchableView", UIKit::View> {
public:
    using Named::Named;

    bool touchForwardingDisabled() const { return m_touchForwardingDisabled; }
    void setTouchForwardingDisabled(bool disabled) { m_touchForwardingDisabled = disabled; }
    std::shared_ptr<APTouchableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<APTouchableViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::shared_ptr<UIKit::View>>& passthroughViews() const { return m_passthroughViews; }
    void setPassthroughViews(std::vector<std::shared_ptr<UIKit::View>> views)
    {
        m_passthroughViews = std::move(views);
    }

    // A view among the passthrough views, or inside one of them.
    bool isPassthroughView(const std::shared_ptr<UIKit::View>& view) const;

    // What the platform finds; where that is the catcher itself, the view below it at the
    // point when that is a passthrough view: what the superview's own hit test finds among the
    // catcher's siblings behind it, else the superview. It only looks (View.h): the superview's
    // hit test is not asked again.
    std::shared_ptr<UIKit::View> hitTest(Point point, const UIKit::Event* event) override;
    void touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event) override;

private:
    // What `parent` (at `point`, in its coordinates) answers without this view.
    std::shared_ptr<UIKit::View> hitBelow(UIKit::View& parent, Point point, const UIKit::Event* event) const;

    std::weak_ptr<APTouchableViewDelegate> m_delegate;
    std::vector<std::shared_ptr<UIKit::View>> m_passthroughViews;
    bool m_touchForwardingDisabled = false;
};
