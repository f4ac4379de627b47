// The base of the library screens of both families (favourite shows, downloaded files): a
// controller that keeps several child controllers and shows the view of one of them in a
// container below the strip of buttons its subclass lays out at the top of its view. The
// subclass sets containerTopOffset (the strip's height) before the view loads and chooses a
// child with setSelectedIndex; no child is shown until it does.
//
//     tabs->setViewControllers({favourites, downloads});
//     tabs->setSelectedIndex(0);
//
// Main-thread objects.
#pragma once

#include "toolkit/controllers/ViewControllerExtended.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UITabsViewController;

// A child that talks back to its container (to show the edit or delete buttons of the strip).
class UITabsViewControllerChild {
public:
    virtual ~UITabsViewControllerChild() = default;
    virtual void setTabsViewController(std::weak_ptr<UITabsViewController> tabsViewController) = 0;
};

class UITabsViewController
    : public Foundation::Named<UITabsViewController, "UITabsViewController", ViewControllerExtended> {
public:
    using Named::Named;

    // Puts the container below the strip: x 0, y containerTopOffset, the view's width and the
    // rest of its height, resizing with it, above the view's first subview and below the rest.
    void viewDidLoad() override;

    const std::vector<std::shared_ptr<UIKit::ViewController>>& viewControllers() const
    {
        return m_viewControllers;
    }
    // Keeps the children, in tab order; each that is a UITabsViewControllerChild learns its
    // container.
    void setViewControllers(std::vector<std::shared_ptr<UIKit::ViewController>> viewControllers);

    int32_t selectedIndex() const { return m_selectedIndex; }
    // Shows that child's view alone in the container, filling it (its origin kept); -1 shows
    // nothing new and leaves what is shown. An index outside the children is ignored.
    void setSelectedIndex(int32_t index);

    const std::shared_ptr<UIKit::View>& containerView() const { return m_containerView; }
    void setContainerView(std::shared_ptr<UIKit::View> view) { m_containerView = std::move(view); }
    float containerTopOffset() const { return m_containerTopOffset; }
    void setContainerTopOffset(float offset) { m_containerTopOffset = offset; }

    // Hooks a subclass with edit and delete buttons overrides; a child calls them on its
    // container. Here they do nothing.
    virtual void showEditButtonWithTitle(const std::string& title) {}
    virtual void showDeleteButton(bool show) {}

private:
    std::vector<std::shared_ptr<UIKit::ViewController>> m_viewControllers;
    std::shared_ptr<UIKit::View> m_containerView;
    int32_t m_selectedIndex = -1;
    float m_containerTopOffset = 0;
};
