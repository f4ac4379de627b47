#include "platform/uikit/View.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/MotionEffect.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UIKit {

using CoreGraphics::AffineTransform;

namespace {

constexpr size_t OnTop = std::numeric_limits<size_t>::max();

// One axis of autoresizing: the superview's extent changed by `delta`; the flexible portions
// (leading margin, size, trailing margin) share it in proportion to their current lengths, or
// evenly when those give no proportion.
void resizeAxis(double& origin, double& length, double oldExtent, double delta, bool flexLead, bool flexSize,
                bool flexTrail)
{
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0)
        return;
    double lead = origin;
    double size = length;
    double trail = oldExtent - origin - length;
    double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    bool proportional = count > 1 && total > 0 && (!flexLead || lead >= 0) && (!flexTrail || trail >= 0);
    auto share = [&](bool flexible, double portion) {
        if (!flexible)
            return 0.0;
        return proportional ? delta * portion / total : delta / count;
    };
    origin += share(flexLead, lead);
    length += share(flexSize, size);
}

} // namespace

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : m_layer(std::make_shared<QuartzCore::Layer>())
{
    m_layer->setFrame(frame);
}

View::~View() = default;

// Geometry.

void View::setFrame(const Rect& frame)
{
    Foundation::checkMainThread();
    Rect old = this->frame();
    Size oldSize = bounds().size;
    m_layer->setFrame(frame);
    if (this->frame() != old && !isHidden())
        displayChanged();
    boundsSizeChanged(oldSize);
}

void View::setBounds(const Rect& bounds)
{
    Foundation::checkMainThread();
    Rect old = this->bounds();
    m_layer->setBounds(bounds);
    if (this->bounds() != old && !isHidden())
        displayChanged();
    boundsSizeChanged(old.size);
}

void View::setCenter(Point center)
{
    Foundation::checkMainThread();
    if (center == this->center())
        return;
    m_layer->setPosition(center);
    if (!isHidden())
        displayChanged();
}

void View::setTransform(const AffineTransform& transform)
{
    Foundation::checkMainThread();
    if (transform == this->transform())
        return;
    m_layer->setAffineTransform(transform);
    if (!isHidden())
        displayChanged();
}

void View::boundsSizeChanged(Size oldSize)
{
    Size newSize = bounds().size;
    if (newSize == oldSize)
        return;
    if (m_autoresizesSubviews) {
        auto subviews = m_subviews;
        for (const auto& subview : subviews)
            subview->resizeWithOldSuperviewSize(oldSize, newSize);
    }
    setNeedsLayout();
    if (auto superview = this->superview(); superview && !superview->m_inLayoutSubviews)
        superview->setNeedsLayout();
    if (m_contentMode == ViewContentMode::Redraw)
        setNeedsDisplay();
}

void View::resizeWithOldSuperviewSize(Size oldSize, Size newSize)
{
    ViewAutoresizing mask = m_autoresizingMask;
    if (mask == ViewAutoresizingNone)
        return;
    Rect f = frame();
    resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width - oldSize.width,
               mask & ViewAutoresizingFlexibleLeftMargin, mask & ViewAutoresizingFlexibleWidth,
               mask & ViewAutoresizingFlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height - oldSize.height,
               mask & ViewAutoresizingFlexibleTopMargin, mask & ViewAutoresizingFlexibleHeight,
               mask & ViewAutoresizingFlexibleBottomMargin);
    setFrame(f);
}

// Looks.

void View::setAlpha(double alpha)
{
    if (std::isnan(alpha))
        return;
    float opacity = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    if (opacity == m_layer->opacity())
        return;
    m_layer->setOpacity(opacity);
    if (!isHidden())
        displayChanged();
}

void View::setHidden(bool hidden)
{
    Foundation::checkMainThread();
    if (hidden == isHidden())
        return;
    m_layer->setHidden(hidden);
    displayChanged();
}

void View::setBackgroundColor(std::optional<Color> color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    m_layer->setBackgroundColor(color ? color->cgColor() : CoreGraphics::Color{});
    if (!isHidden())
        displayChanged();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == clipsToBounds())
        return;
    m_layer->setMasksToBounds(clips);
    if (!isHidden())
        displayChanged();
}

void View::setContentMode(ViewContentMode mode)
{
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    if (!isHidden())
        displayChanged();
}

// The tree.

std::shared_ptr<Window> View::window() const
{
    auto top = std::static_pointer_cast<View>(std::const_pointer_cast<Object>(weak_from_this().lock()));
    if (!top)
        return nullptr;
    while (auto up = top->m_superview.lock())
        top = std::move(up);
    return std::dynamic_pointer_cast<Window>(top);
}

std::optional<size_t> View::indexOfSubview(const View* view) const
{
    for (size_t i = 0; i < m_subviews.size(); ++i)
        if (m_subviews[i].get() == view)
            return i;
    return std::nullopt;
}

bool View::isDescendantOfView(const std::shared_ptr<View>& view) const
{
    if (!view)
        return false;
    if (view.get() == this)
        return true;
    for (auto up = superview(); up; up = up->superview())
        if (up == view)
            return true;
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    attach(view, OnTop);
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index)
{
    attach(view, index);
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    insertSubviewNextTo(view, sibling, 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    insertSubviewNextTo(view, sibling, 0);
}

void View::insertSubviewNextTo(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling,
                               size_t above)
{
    auto at = indexOfSubview(sibling.get());
    if (!view || view == sibling)
        return;
    if (!at)
        return attach(view, OnTop);
    // The index among the siblings once the view has left its current place.
    auto current = indexOfSubview(view.get());
    attach(view, *at + above - (current && *current < *at ? 1 : 0));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    if (view && indexOfSubview(view.get()))
        attach(view, OnTop);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    if (view && indexOfSubview(view.get()))
        attach(view, 0);
}

void View::exchangeSubviewAtIndex(size_t index1, size_t index2)
{
    Foundation::checkMainThread();
    if (index1 < m_subviews.size() && index2 < m_subviews.size() && index1 != index2) {
        std::swap(m_subviews[index1], m_subviews[index2]);
        displayChanged();
    }
}

void View::attach(const std::shared_ptr<View>& view, size_t index)
{
    Foundation::checkMainThread();
    if (!view || isDescendantOfView(view))
        return;
    auto self = this->self<View>();
    auto old = view->superview();
    if (old == self) {
        // Only a new place among the siblings: no moves to tell.
        size_t from = *indexOfSubview(view.get());
        m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(from));
        size_t to = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(to), view);
        if (to != from)
            displayChanged();
        return;
    }
    auto oldWindow = view->window();
    auto newWindow = window();
    view->willMoveToSuperview(self);
    if (oldWindow != newWindow)
        view->tellWillMoveToWindow(newWindow);
    if (old)
        old->detachSubview(view);
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(std::min(index, m_subviews.size())), view);
    view->m_superview = self;
    if (oldWindow != newWindow) {
        if (oldWindow)
            oldWindow->subtreeLeft(*view);
        view->tellDidMoveToWindow();
    }
    view->didMoveToSuperview();
    didAddSubview(view);
    view->setNeedsLayout();
    setNeedsLayout();
    if (oldWindow && oldWindow != newWindow)
        oldWindow->setNeedsDisplayPass();
    displayChanged();
}

void View::detachSubview(const std::shared_ptr<View>& view)
{
    willRemoveSubview(view);
    if (auto at = indexOfSubview(view.get()))
        m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(*at));
    view->m_superview.reset();
}

void View::removeFromSuperview()
{
    Foundation::checkMainThread();
    auto old = superview();
    if (!old)
        return;
    auto self = this->self<View>();
    auto oldWindow = window();
    old->willRemoveSubview(self);
    willMoveToSuperview(nullptr);
    if (oldWindow)
        tellWillMoveToWindow(nullptr);
    if (auto at = old->indexOfSubview(this))
        old->m_subviews.erase(old->m_subviews.begin() + std::ptrdiff_t(*at));
    m_superview.reset();
    if (oldWindow) {
        oldWindow->subtreeLeft(*this);
        tellDidMoveToWindow();
    }
    didMoveToSuperview();
    old->setNeedsLayout();
    old->displayChanged();
}

void View::tellWillMoveToWindow(const std::shared_ptr<Window>& window)
{
    willMoveToWindow(window);
    auto subviews = m_subviews;
    for (const auto& subview : subviews)
        subview->tellWillMoveToWindow(window);
}

void View::tellDidMoveToWindow()
{
    didMoveToWindow();
    auto subviews = m_subviews;
    for (const auto& subview : subviews)
        subview->tellDidMoveToWindow();
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return self<View>();
    for (const auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

// Layout and display.

void View::setNeedsLayout()
{
    Foundation::checkMainThread();
    m_needsLayout = true;
    markDescendantNeedsLayout();
    if (auto window = this->window())
        window->setNeedsLayoutPass();
}

void View::markDescendantNeedsLayout()
{
    // Every ancestor is marked, even above one already marked: a pass in progress may have
    // cleared the ones above it.
    for (auto up = superview(); up; up = up->superview())
        up->m_descendantNeedsLayout = true;
}

void View::layoutIfNeeded()
{
    Foundation::checkMainThread();
    if (!m_needsLayout && !m_descendantNeedsLayout)
        return;
    auto self = this->self<View>();
    m_descendantNeedsLayout = false;
    if (m_needsLayout) {
        checkCreated();
        m_needsLayout = false;
        m_inLayoutSubviews = true;
        layoutSubviews();
        m_inLayoutSubviews = false;
    }
    auto subviews = m_subviews;
    for (const auto& subview : subviews)
        if (subview->m_superview.lock() == self)
            subview->layoutIfNeeded();
    // What is marked now was marked by a later layout, for the next pass.
    m_descendantNeedsLayout = std::any_of(m_subviews.begin(), m_subviews.end(), [](const auto& subview) {
        return subview->m_needsLayout || subview->m_descendantNeedsLayout;
    });
}

View::Size View::sizeThatFits(Size) const
{
    return bounds().size;
}

void View::sizeToFit()
{
    Size size = sizeThatFits(bounds().size);
    if (transform().isIdentity())
        setFrame({frame().origin, size});
    else
        setBounds({bounds().origin, size});
}

void View::setNeedsDisplay()
{
    Foundation::checkMainThread();
    m_layer->setNeedsDisplay();
    displayChanged();
}

void View::setNeedsDisplayInRect(const Rect& rect)
{
    Foundation::checkMainThread();
    m_layer->setNeedsDisplayInRect(rect);
    displayChanged();
}

void View::displayChanged()
{
    if (auto window = this->window())
        window->setNeedsDisplayPass();
}

// Coordinates.

AffineTransform View::toSuperview() const
{
    Rect b = bounds();
    Point c = center();
    return AffineTransform::translation(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2)
        .concat(transform())
        .concat(AffineTransform::translation(c.x, c.y));
}

AffineTransform View::toScreen() const
{
    AffineTransform m = toSuperview();
    for (auto up = superview(); up; up = up->superview())
        m = m.concat(up->toSuperview());
    return m;
}

std::shared_ptr<const View> View::conversionTarget(const std::shared_ptr<View>& view) const
{
    if (view)
        return view;
    if (auto window = this->window())
        return window;
    std::shared_ptr<const View> top = self<View>();
    while (auto up = top->superview())
        top = up;
    return top;
}

View::Point View::convertPointToView(Point point, const std::shared_ptr<View>& view) const
{
    auto target = conversionTarget(view);
    if (target.get() == this)
        return point;
    return toScreen().concat(target->toScreen().inverted()).apply(point);
}

View::Point View::convertPointFromView(Point point, const std::shared_ptr<View>& view) const
{
    auto source = conversionTarget(view);
    if (source.get() == this)
        return point;
    return source->toScreen().concat(toScreen().inverted()).apply(point);
}

View::Rect View::convertRectToView(const Rect& rect, const std::shared_ptr<View>& view) const
{
    auto target = conversionTarget(view);
    if (target.get() == this)
        return rect;
    return toScreen().concat(target->toScreen().inverted()).apply(rect);
}

View::Rect View::convertRectFromView(const Rect& rect, const std::shared_ptr<View>& view) const
{
    auto source = conversionTarget(view);
    if (source.get() == this)
        return rect;
    return source->toScreen().concat(toScreen().inverted()).apply(rect);
}

// Events.

bool View::pointInside(Point point, const Event*) const
{
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    // Compared as the layer keeps opacity, in single precision: 0.01 itself still takes touches.
    if (isHidden() || !m_userInteractionEnabled || m_layer->opacity() < 0.01f || !pointInside(point, event))
        return nullptr;
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        Point inSubview = (*it)->toSuperview().inverted().apply(point);
        if (auto hit = (*it)->hitTest(inSubview, event))
            return hit;
    }
    return self<View>();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    Foundation::checkMainThread();
    if (!recognizer)
        return;
    if (auto owner = recognizer->view())
        owner->removeGestureRecognizer(recognizer);
    m_gestureRecognizers.push_back(recognizer);
    recognizer->m_view = self<View>();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    Foundation::checkMainThread();
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.erase(it);
    recognizer->m_view.reset();
}

void View::addMotionEffect(const std::shared_ptr<MotionEffect>& effect)
{
    Foundation::checkMainThread();
    if (effect && std::find(m_motionEffects.begin(), m_motionEffects.end(), effect) == m_motionEffects.end())
        m_motionEffects.push_back(effect);
}

void View::removeMotionEffect(const std::shared_ptr<MotionEffect>& effect)
{
    Foundation::checkMainThread();
    std::erase(m_motionEffects, effect);
}

std::shared_ptr<Responder> View::nextResponder() const
{
    if (auto controller = m_viewController.lock())
        return controller;
    return superview();
}

} // namespace UIKit
