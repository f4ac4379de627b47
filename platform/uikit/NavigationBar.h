// The bar at the top of a navigation stack (UINavigationBar), 44 points tall. It keeps a stack
// of navigation items and shows the top one: at the left its left button, or else a back
// button titled after the item below (unless the top item hides it), its title centred in the
// bar (moved aside or cut short where the buttons leave too little room) or its title view,
// and its right button at the right. Custom views keep their size and sit centred in height.
//
// Tapping the back button pops the top item when the delegate agrees; a navigation controller
// is its bar's delegate and pops its stack instead. Pushing and popping through the bar ask
// the delegate first; setItems does not.
//
// The bar draws the application's dark-blue band (black for the black styles, shaded from the
// tint colour when one is set) unless a background image is set for the default metrics. It
// lays out its items in the layout pass; a change to an item rebuilds the item views at once
// (so a button's view is in the bar as soon as it is set) and asks for layout and display.
#pragma once

#include "platform/uikit/BarStyle.h"
#include "platform/uikit/View.h"
#include "platform/uikit/detail/BarButtonView.h"
#include "platform/uikit/detail/BarItemOwner.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace UIKit {

class BarButtonItem;
class Image;
class NavigationBar;
class NavigationItem;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(const std::shared_ptr<NavigationBar>& bar,
                                             const std::shared_ptr<NavigationItem>& item)
    {
        return true;
    }
    virtual void navigationBarDidPushItem(const std::shared_ptr<NavigationBar>& bar,
                                          const std::shared_ptr<NavigationItem>& item)
    {
    }
    virtual bool navigationBarShouldPopItem(const std::shared_ptr<NavigationBar>& bar,
                                            const std::shared_ptr<NavigationItem>& item)
    {
        return true;
    }
    virtual void navigationBarDidPopItem(const std::shared_ptr<NavigationBar>& bar,
                                         const std::shared_ptr<NavigationItem>& item)
    {
    }
};

class NavigationBar : public Foundation::Named<NavigationBar, "UINavigationBar", View>,
                      public detail::BarItemOwner {
public:
    static constexpr CoreGraphics::Float Height = 44;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated);
    // Nothing when the bar holds no item or the delegate refuses.
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated);
    std::shared_ptr<NavigationItem> topItem() const;
    // The item below the top one.
    std::shared_ptr<NavigationItem> backItem() const;

    std::shared_ptr<NavigationBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> delegate) { m_delegate = std::move(delegate); }

    BarStyle barStyle() const { return m_look.style; }
    void setBarStyle(BarStyle style);
    const std::optional<Color>& tintColor() const { return m_look.tint; }
    void setTintColor(std::optional<Color> color);
    std::shared_ptr<Image> backgroundImageForBarMetrics(BarMetrics metrics) const;
    void setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics);

    // Where layout put the title (empty when a title view or no title shows).
    const Rect& titleRect() const { return m_titleRect; }
    // Where the view showing a left or right button of the top item is, in the bar's
    // coordinates, after any pending layout; nothing when the bar does not show the item. What
    // anchors a popover to a bar button asks here.
    std::optional<Rect> frameOfItem(const std::shared_ptr<BarButtonItem>& item);

    // Taller by PromptHeight while the top item has a prompt.
    static constexpr CoreGraphics::Float PromptHeight = 30;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void barItemChanged() override;

private:
    void rebuildItemViews();
    void backButtonTapped();
    std::string backTitle() const;

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::weak_ptr<NavigationBarDelegate> m_delegate;
    detail::BarLook m_look;
    std::map<BarMetrics, std::shared_ptr<Image>> m_backgroundImages;
    detail::BarButtonViews m_buttonViews;
    std::shared_ptr<detail::BarButtonView> m_backButton;
    // The item views shown now: left (or back), title view, right; null where none.
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<View> m_rightView;
    Rect m_titleRect;
};

} // namespace UIKit
