#include "platform/uikit/Toolbar.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

using Float = CoreGraphics::Float;

constexpr Float ToolbarEdgeMargin = 6;
constexpr Float ItemGap = 10;

} // namespace

Toolbar::Toolbar() : Toolbar(Rect{}) {}

Toolbar::Toolbar(const Rect& frame) : Named(frame) {}

Toolbar::~Toolbar() = default;

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    Foundation::checkMainThread();
    detail::takeItems(self<Toolbar>(), m_items, items);
    m_items = std::move(items);
    rebuildItemViews();
}

void Toolbar::barItemChanged()
{
    rebuildItemViews();
}

void Toolbar::rebuildItemViews()
{
    std::vector<std::shared_ptr<View>> previous;
    for (const auto& view : m_itemViews)
        if (view)
            previous.push_back(view);
    m_itemViews.clear();
    std::vector<std::shared_ptr<View>> views;
    for (const auto& item : m_items) {
        std::shared_ptr<View> view = item->isSpace() ? nullptr : m_buttonViews.viewFor(item, m_look, false);
        m_itemViews.push_back(view);
        if (view)
            views.push_back(view);
    }
    m_buttonViews.keepOnly(m_items);
    detail::replaceItemViews(*this, previous, views);
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> Toolbar::viewForItem(const std::shared_ptr<BarButtonItem>& item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? nullptr : m_itemViews[size_t(it - m_items.begin())];
}

// Looks.

void Toolbar::setBarStyle(BarStyle style)
{
    m_look.style = style;
    rebuildItemViews();
}

void Toolbar::setTintColor(std::optional<Color> color)
{
    m_look.tint = color;
    rebuildItemViews();
}

std::shared_ptr<Image> Toolbar::backgroundImageForToolbarPosition(ToolbarPosition position,
                                                                  BarMetrics metrics) const
{
    auto it = m_backgroundImages.find({position, metrics});
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

void Toolbar::setBackgroundImage(std::shared_ptr<Image> image, ToolbarPosition position, BarMetrics metrics)
{
    m_backgroundImages[{position, metrics}] = std::move(image);
    setNeedsDisplay();
}

// Layout and drawing.

void Toolbar::layoutSubviews()
{
    if (m_items.empty())
        return;
    std::vector<Float> widths;
    Float used = ItemGap * Float(m_items.size() - 1);
    size_t flexible = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        const auto& view = m_itemViews[i];
        Float width = item->isFlexibleSpace() ? 0
                      : item->isFixedSpace()  ? item->width()
                      : item->customView()    ? view->frame().width()
                                              : view->sizeThatFits({}).width;
        flexible += item->isFlexibleSpace();
        widths.push_back(width);
        used += width;
    }
    Float height = bounds().height();
    Float share =
        flexible ? std::max<Float>(0, bounds().width() - 2 * ToolbarEdgeMargin - used) / Float(flexible) : 0;
    Float x = ToolbarEdgeMargin;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isFlexibleSpace())
            widths[i] = share;
        if (const auto& view = m_itemViews[i]) {
            Float itemHeight =
                m_items[i]->customView() ? view->frame().height() : view->sizeThatFits({}).height;
            view->setFrame({std::round(x), std::round((height - itemHeight) / 2), widths[i], itemHeight});
        }
        x += widths[i] + ItemGap;
    }
}

void Toolbar::drawRect(CoreGraphics::Context& context, const Rect&)
{
    if (auto image = backgroundImageForToolbarPosition(ToolbarPosition::Any, BarMetrics::Default))
        image->drawInRect(bounds());
    else
        detail::drawBarBackground(context, bounds(), m_look, detail::BarEdge::Top);
}

} // namespace UIKit
