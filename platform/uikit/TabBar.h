// The bar of tabs at the bottom of a tab bar controller (UITabBar), 49 points tall. Its items
// share its width equally, each shown as its icon over its title with its badge at the icon's
// top right; the selected one is lit. A tap on an enabled item selects it and tells the
// delegate (didSelectItem), which for a tab bar controller's bar is the controller.
//
// The bar draws the application's dark-blue band. Item views are rebuilt at once when the items
// change and laid out in the layout pass.
#pragma once

#include "platform/uikit/View.h"
#include "platform/uikit/detail/BarItemOwner.h"

#include <memory>
#include <vector>

namespace UIKit {

class TabBar;
class TabBarItem;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void tabBarDidSelectItem(const std::shared_ptr<TabBar>& tabBar,
                                     const std::shared_ptr<TabBarItem>& item)
    {
    }
};

class TabBar : public Foundation::Named<TabBar, "UITabBar", View>, public detail::BarItemOwner {
public:
    static constexpr CoreGraphics::Float Height = 49;

    TabBar();
    explicit TabBar(const Rect& frame);
    ~TabBar() override;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    // A selected item that is not among the new ones is no longer selected.
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return m_selectedItem; }
    // Only an item of the bar (or none); the delegate hears nothing.
    void setSelectedItem(std::shared_ptr<TabBarItem> item);

    std::shared_ptr<TabBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarDelegate> delegate) { m_delegate = std::move(delegate); }

    // What a tap on the item's view does.
    void itemTapped(const std::shared_ptr<TabBarItem>& item);

    Size sizeThatFits(Size size) const override { return {size.width, Height}; }
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void barItemChanged() override;

private:
    void rebuildItemViews();

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::shared_ptr<TabBarItem> m_selectedItem;
    std::weak_ptr<TabBarDelegate> m_delegate;
    std::vector<std::shared_ptr<View>> m_itemViews;
};

} // namespace UIKit
