// The view a toolbar or a navigation bar shows for an item without a view of its own (and for
// the navigation bar's back button): it draws the item's title, image or system symbol, in a
// bordered body unless it is a plain item on a toolbar, follows a finger that stays on it
// with a highlight, and runs `tapped` when a touch ends inside it while the item is enabled.
// The bars keep one per item (BarButtonViews) and hand it their look.
#pragma once

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"
#include "platform/uikit/detail/BarDrawing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UIKit::detail {

class BarButtonView : public Foundation::Named<BarButtonView, "UIBarButtonItemView", View> {
public:
    // An item's view; `onNavigationBar` draws every item bordered, as that bar does.
    void showItem(const std::shared_ptr<BarButtonItem>& item, const BarLook& look, bool onNavigationBar);
    // The navigation bar's back button with the title of the item it goes back to.
    void showBackButton(std::string title, const BarLook& look);
    void setTapped(std::function<void()> tapped) { m_tapped = std::move(tapped); }

    std::shared_ptr<BarButtonItem> item() const { return m_item.lock(); }
    bool isBackButton() const { return m_back; }
    const std::string& title() const { return m_title; }
    bool isHighlighted() const { return m_highlighted; }

    // The width the content needs (the item's own width when it sets one) and the body's height.
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    bool isEnabled() const;
    bool isBordered() const;
    bool touchIsInside(const TouchSet& touches) const;
    void setHighlighted(bool highlighted);

    std::weak_ptr<BarButtonItem> m_item;
    std::function<void()> m_tapped;
    std::string m_title;
    BarLook m_look;
    bool m_back = false;
    bool m_onNavigationBar = false;
    bool m_highlighted = false;
};

// The item views of one bar: an item's custom view, or one BarButtonView per item kept from
// one rebuild to the next, so a held finger or a highlight survives a change to another item.
class BarButtonViews {
public:
    // The view for the item, made on first use; `tapped` runs the item's action.
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item, const BarLook& look,
                                  bool onNavigationBar);
    // Forgets the views of items no longer shown.
    void keepOnly(const std::vector<std::shared_ptr<BarButtonItem>>& items);

private:
    std::vector<std::pair<std::weak_ptr<BarButtonItem>, std::shared_ptr<BarButtonView>>> m_views;
};

// Takes the views of `previous` that are not among `views` out of `bar` and puts `views` on
// top of its other subviews, in this order.
void replaceItemViews(View& bar, const std::vector<std::shared_ptr<View>>& previous,
                      const std::vector<std::shared_ptr<View>>& views);

} // namespace UIKit::detail
