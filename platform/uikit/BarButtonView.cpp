#include "platform/uikit/detail/BarButtonView.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

namespace UIKit::detail {

using CoreGraphics::Float;

namespace {

constexpr Float BarButtonTitleFontSize = 12;
constexpr Float BodyHeight = 30;
constexpr Float TitlePadding = 10;
constexpr Float MinimumBorderedWidth = 48;
constexpr Float SymbolSize = 20;

// The symbols of the system items that show no word.
void drawSymbol(CoreGraphics::Context& context, BarButtonSystemItem item, const CoreGraphics::Rect& box)
{
    Float x = box.minX(), y = box.minY(), s = box.width();
    context.saveGState();
    context.setStrokeColor({1, 1, 1, 1});
    context.setFillColor({1, 1, 1, 1});
    context.setLineWidth(2);
    context.setLineCap(CoreGraphics::LineCap::Round);
    context.setLineJoin(CoreGraphics::LineJoin::Round);
    switch (item) {
    case BarButtonSystemItem::Action: // a tray with an arrow leaving it
        context.moveToPoint(x + s * 0.3, y + s * 0.45);
        context.addLineToPoint(x + s * 0.15, y + s * 0.45);
        context.addLineToPoint(x + s * 0.15, y + s * 0.95);
        context.addLineToPoint(x + s * 0.85, y + s * 0.95);
        context.addLineToPoint(x + s * 0.85, y + s * 0.45);
        context.addLineToPoint(x + s * 0.7, y + s * 0.45);
        context.moveToPoint(x + s * 0.5, y + s * 0.65);
        context.addLineToPoint(x + s * 0.5, y + s * 0.05);
        context.moveToPoint(x + s * 0.3, y + s * 0.25);
        context.addLineToPoint(x + s * 0.5, y + s * 0.05);
        context.addLineToPoint(x + s * 0.7, y + s * 0.25);
        context.strokePath();
        break;
    case BarButtonSystemItem::Refresh: // three quarters of a circle ending in an arrow head
        context.addArc(x + s / 2, y + s / 2, s * 0.38, -M_PI / 4, M_PI * 1.25, false);
        context.strokePath();
        context.moveToPoint(x + s * 0.72, y + s * 0.02);
        context.addLineToPoint(x + s * 0.8, y + s * 0.3);
        context.addLineToPoint(x + s * 0.52, y + s * 0.32);
        context.closePath();
        context.fillPath();
        break;
    case BarButtonSystemItem::Reply: // an arrow turning back to the left
        context.moveToPoint(x + s * 0.9, y + s * 0.85);
        context.addCurveToPoint(x + s * 0.85, y + s * 0.45, x + s * 0.6, y + s * 0.4, x + s * 0.2,
                                y + s * 0.4);
        context.strokePath();
        context.moveToPoint(x + s * 0.05, y + s * 0.4);
        context.addLineToPoint(x + s * 0.4, y + s * 0.1);
        context.addLineToPoint(x + s * 0.4, y + s * 0.7);
        context.closePath();
        context.fillPath();
        break;
    default: // the others show as a plus
        context.moveToPoint(x + s / 2, y + s * 0.15);
        context.addLineToPoint(x + s / 2, y + s * 0.85);
        context.moveToPoint(x + s * 0.15, y + s / 2);
        context.addLineToPoint(x + s * 0.85, y + s / 2);
        context.strokePath();
        break;
    }
    context.restoreGState();
}

bool showsSymbol(const BarButtonItem& item)
{
    return item.systemItem() && item.title().empty() && !item.isSpace();
}

} // namespace

void BarButtonView::showItem(const std::shared_ptr<BarButtonItem>& item, const BarLook& look,
                             bool onNavigationBar)
{
    m_item = item;
    m_back = false;
    m_title = item->title();
    m_look = look;
    m_onNavigationBar = onNavigationBar;
    setAccessibilityLabel(item->accessibilityLabel().empty() ? item->title() : item->accessibilityLabel());
    setNeedsDisplay();
}

void BarButtonView::showBackButton(std::string title, const BarLook& look)
{
    m_item.reset();
    m_back = true;
    m_title = std::move(title);
    m_look = look;
    m_onNavigationBar = true;
    setAccessibilityLabel(m_title);
    setNeedsDisplay();
}

bool BarButtonView::isEnabled() const
{
    auto item = m_item.lock();
    return m_back || (item && item->isEnabled());
}

bool BarButtonView::isBordered() const
{
    auto item = m_item.lock();
    return m_back || m_onNavigationBar || (item && item->style() != BarButtonItemStyle::Plain);
}

View::Size BarButtonView::sizeThatFits(Size) const
{
    auto item = m_item.lock();
    Float width = 0;
    Float height = BodyHeight;
    if (item && item->image()) {
        Size image = item->image()->size();
        width = image.width + (isBordered() ? 2 * TitlePadding : 0);
        height = std::max(isBordered() ? BodyHeight : 0, image.height);
    } else if (item && showsSymbol(*item)) {
        width = SymbolSize + (isBordered() ? 2 * TitlePadding : 0);
        height = isBordered() ? BodyHeight : SymbolSize;
    } else {
        width = barTextSize(m_title, BarButtonTitleFontSize).width + 2 * TitlePadding + (m_back ? 6 : 0);
        if (isBordered())
            width = std::max(width, MinimumBorderedWidth);
    }
    if (item && item->width() > 0)
        width = item->width();
    return {std::ceil(width), height};
}

void BarButtonView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    auto item = m_item.lock();
    Rect bounds = this->bounds();
    context.saveGState();
    if (!isEnabled())
        context.setAlpha(0.4);
    if (isBordered()) {
        ButtonShape shape = m_back                                              ? ButtonShape::Back
                            : item && item->style() == BarButtonItemStyle::Done ? ButtonShape::Done
                                                                                : ButtonShape::Bordered;
        Rect body{bounds.minX(), bounds.midY() - BodyHeight / 2, bounds.width(), BodyHeight};
        drawButtonBody(context, body, m_look, shape, m_highlighted);
    } else if (m_highlighted) {
        // A plain item glows under the finger.
        context.setFillColor({1, 1, 1, 0.25});
        context.fillEllipseInRect(bounds.insetBy(bounds.width() / 2 - 14, bounds.height() / 2 - 14));
    }
    if (item && item->image()) {
        Size size = item->image()->size();
        item->image()->drawInRect({std::round(bounds.midX() - size.width / 2),
                                   std::round(bounds.midY() - size.height / 2), size.width, size.height});
    } else if (item && showsSymbol(*item)) {
        drawSymbol(context, *item->systemItem(),
                   {bounds.midX() - SymbolSize / 2, bounds.midY() - SymbolSize / 2, SymbolSize, SymbolSize});
    } else {
        Rect text = bounds.insetBy(TitlePadding / 2, 0);
        if (m_back)
            text = {text.minX() + 6, text.minY(), text.width() - 6, text.height()};
        drawBarText(context, m_title, text, BarButtonTitleFontSize, Color::whiteColor());
    }
    context.restoreGState();
}

// Touches.

bool BarButtonView::touchIsInside(const TouchSet& touches) const
{
    if (touches.empty())
        return false;
    auto self = std::const_pointer_cast<BarButtonView>(this->self<BarButtonView>());
    return bounds().contains(touches.front()->locationInView(self));
}

void BarButtonView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void BarButtonView::touchesBegan(const TouchSet& touches, const Event*)
{
    setHighlighted(isEnabled());
}

void BarButtonView::touchesMoved(const TouchSet& touches, const Event*)
{
    setHighlighted(isEnabled() && touchIsInside(touches));
}

void BarButtonView::touchesEnded(const TouchSet& touches, const Event*)
{
    Foundation::checkMainThread();
    setHighlighted(false);
    if (isEnabled() && touchIsInside(touches) && m_tapped) {
        auto keep = self<BarButtonView>();
        auto tapped = m_tapped;
        tapped();
    }
}

void BarButtonView::touchesCancelled(const TouchSet&, const Event*)
{
    setHighlighted(false);
}

// The views of one bar.

std::shared_ptr<View> BarButtonViews::viewFor(const std::shared_ptr<BarButtonItem>& item, const BarLook& look,
                                              bool onNavigationBar)
{
    if (item->customView())
        return item->customView();
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [&](const auto& entry) { return entry.first.lock() == item; });
    std::shared_ptr<BarButtonView> view;
    if (it != m_views.end()) {
        view = it->second;
    } else {
        view = std::make_shared<BarButtonView>();
        std::weak_ptr<BarButtonItem> weak = item;
        view->setTapped([weak] {
            if (auto item = weak.lock())
                item->sendAction();
        });
        m_views.emplace_back(item, view);
    }
    view->showItem(item, look, onNavigationBar);
    return view;
}

void BarButtonViews::keepOnly(const std::vector<std::shared_ptr<BarButtonItem>>& items)
{
    std::erase_if(m_views, [&](const auto& entry) {
        auto item = entry.first.lock();
        return !item || std::find(items.begin(), items.end(), item) == items.end();
    });
}

void replaceItemViews(View& bar, const std::vector<std::shared_ptr<View>>& previous,
                      const std::vector<std::shared_ptr<View>>& views)
{
    auto self = bar.self<View>();
    for (const auto& view : previous)
        if (view->superview() == self && std::find(views.begin(), views.end(), view) == views.end())
            view->removeFromSuperview();
    for (const auto& view : views)
        bar.addSubview(view);
}

} // namespace UIKit::detail
