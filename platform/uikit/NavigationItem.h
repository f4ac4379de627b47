// What a navigation bar shows while a controller is on top of its stack (UINavigationItem):
// a title or a view in its place (titleView), a prompt line above them (the bar grows by 30
// points for it), the buttons on the left and the right, and how
// the controller above this one labels the way back (backBarButtonItem, or this item's title).
// The back button shows at the left unless the item hides it or has a left item of its own.
// Every view controller has one (ViewController::navigationItem), made with its title; the
// bar showing the item redraws when it changes.
//
// Items are main-thread objects.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/detail/BarItemOwner.h"

#include <memory>
#include <string>

namespace UIKit {

class BarButtonItem;
class View;

class NavigationItem : public Foundation::Named<NavigationItem, "UINavigationItem">,
                       public detail::BarItemOwner,
                       public detail::BarItemHolder {
public:
    explicit NavigationItem(std::string title = {});
    ~NavigationItem() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<View>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view);
    // One line of text above the title; empty: none.
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt);

    // Shown by the item above this one as its back button; none: a button with this title.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return m_backBarButtonItem; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);

    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return m_leftBarButtonItem; }
    // Animated or not, the bar shows the new item at once; only its timing differs.
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return m_rightBarButtonItem; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);

    // One of its buttons changed: the bar showing the item hears of it.
    void barItemChanged() override { changed(); }

private:
    void adopt(const std::shared_ptr<BarButtonItem>& item);

    std::string m_title;
    std::string m_prompt;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<BarButtonItem> m_backBarButtonItem;
    std::shared_ptr<BarButtonItem> m_leftBarButtonItem;
    std::shared_ptr<BarButtonItem> m_rightBarButtonItem;
    bool m_hidesBackButton = false;
};

} // namespace UIKit
