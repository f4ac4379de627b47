#include "platform/uikit/TabBar.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/BarButtonView.h"
#include "platform/uikit/detail/BarDrawing.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

using Float = CoreGraphics::Float;

constexpr Float IconSize = 30;
constexpr Float IconTop = 4;
constexpr Float TabTitleFontSize = 10;
constexpr Float TitleTop = 36;
const Color UnselectedColor = Color::colorWithRed(0x95 / 255.0, 0x96 / 255.0, 0x98 / 255.0, 1);

// One tab: the item's icon over its title, lit when selected, with the badge.
class TabBarButton : public Foundation::Named<TabBarButton, "UITabBarButton", View> {
public:
    TabBarButton(std::shared_ptr<TabBarItem> item, std::weak_ptr<TabBar> bar)
        : m_item(std::move(item)), m_bar(std::move(bar))
    {
    }

    const std::shared_ptr<TabBarItem>& item() const { return m_item; }

    void refresh(bool selected)
    {
        m_selected = selected;
        setAccessibilityLabel(m_item->accessibilityLabel().empty() ? m_item->title()
                                                                   : m_item->accessibilityLabel());
        setNeedsDisplay();
    }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        Rect bounds = this->bounds();
        context.saveGState();
        if (!m_item->isEnabled())
            context.setAlpha(0.4);
        if (m_selected) {
            context.setFillColor(Color::colorWithRed(0x3D / 255.0, 0x8B / 255.0, 1, 0.25).cgColor());
            context.addPath(CoreGraphics::Path::withRoundedRect(bounds.insetBy(3, 2), 5, 5));
            context.fillPath();
        }
        Rect icon{bounds.midX() - IconSize / 2, IconTop, IconSize, IconSize};
        if (const auto& image = m_item->image()) {
            Size size = image->size();
            Float scale = std::min<Float>({1, IconSize / size.width, IconSize / size.height});
            Size shown{size.width * scale, size.height * scale};
            image->drawInRect({std::round(icon.midX() - shown.width / 2),
                               std::round(icon.midY() - shown.height / 2), shown.width, shown.height},
                              CoreGraphics::BlendMode::Normal, m_selected ? 1 : 0.55);
        }
        detail::drawBarText(context, m_item->title(), {bounds.minX() + 2, TitleTop, bounds.width() - 4, 12},
                            TabTitleFontSize, m_selected ? Color::whiteColor() : UnselectedColor);
        context.restoreGState();
        if (!m_item->badgeValue().empty())
            detail::drawBadge(context, m_item->badgeValue(),
                              {std::min(bounds.maxX() - 2, icon.maxX() + 10), 1});
    }

    // The tab takes the whole touch; only its end counts.
    void touchesBegan(const TouchSet&, const Event*) override {}
    void touchesMoved(const TouchSet&, const Event*) override {}
    void touchesCancelled(const TouchSet&, const Event*) override {}
    void touchesEnded(const TouchSet& touches, const Event*) override
    {
        auto self = this->self<TabBarButton>();
        if (touches.empty() || !bounds().contains(touches.front()->locationInView(self)))
            return;
        if (auto bar = m_bar.lock(); bar && m_item->isEnabled())
            bar->itemTapped(m_item);
    }

private:
    std::shared_ptr<TabBarItem> m_item;
    std::weak_ptr<TabBar> m_bar;
    bool m_selected = false;
};

} // namespace

TabBar::TabBar() : TabBar(Rect{}) {}

TabBar::TabBar(const Rect& frame) : Named(frame) {}

TabBar::~TabBar() = default;

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool)
{
    Foundation::checkMainThread();
    detail::takeItems(self<TabBar>(), m_items, items);
    m_items = std::move(items);
    if (std::find(m_items.begin(), m_items.end(), m_selectedItem) == m_items.end())
        m_selectedItem = nullptr;
    rebuildItemViews();
}

void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item)
{
    Foundation::checkMainThread();
    if (item && std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        return;
    if (item == m_selectedItem)
        return;
    m_selectedItem = std::move(item);
    rebuildItemViews();
}

void TabBar::itemTapped(const std::shared_ptr<TabBarItem>& item)
{
    Foundation::checkMainThread();
    if (!item || !item->isEnabled() || std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        return;
    auto keep = self<TabBar>();
    setSelectedItem(item);
    if (auto delegate = this->delegate())
        delegate->tabBarDidSelectItem(keep, item);
}

void TabBar::barItemChanged()
{
    rebuildItemViews();
}

void TabBar::rebuildItemViews()
{
    std::vector<std::shared_ptr<View>> views;
    for (const auto& item : m_items) {
        auto it = std::find_if(m_itemViews.begin(), m_itemViews.end(), [&](const auto& view) {
            return std::static_pointer_cast<TabBarButton>(view)->item() == item;
        });
        auto button = it != m_itemViews.end() ? std::static_pointer_cast<TabBarButton>(*it)
                                              : std::make_shared<TabBarButton>(item, weakSelf<TabBar>());
        button->refresh(item == m_selectedItem);
        views.push_back(button);
    }
    detail::replaceItemViews(*this, m_itemViews, views);
    m_itemViews = std::move(views);
    setNeedsLayout();
    setNeedsDisplay();
}

void TabBar::layoutSubviews()
{
    if (m_itemViews.empty())
        return;
    Float width = bounds().width() / Float(m_itemViews.size());
    for (size_t i = 0; i < m_itemViews.size(); ++i) {
        Float x = std::round(width * Float(i));
        m_itemViews[i]->setFrame({x, 0, std::round(width * Float(i + 1)) - x, bounds().height()});
    }
}

void TabBar::drawRect(CoreGraphics::Context& context, const Rect&)
{
    detail::drawBarBackground(context, bounds(), {}, detail::BarEdge::Top);
}

} // namespace UIKit
