// The favourites mode of the tablet's library: the shows the user follows as a grid of posters
// (MyMoviesSection, four a row upright and five lying, latest favourite first), "Movie
// collection empty" while there are none. A poster opens the show page in favourites mode on
// the library tab's navigation controller. Child 0 of MyLibraryViewController_iPad.
//
// Main-thread objects.
#pragma once

#include "screens/ipad/CommonTableVC_iPad.h"
#include "toolkit/cells/MyMoviesSection.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <memory>

class MyMoviesViewController_iPad
    : public Foundation::Named<MyMoviesViewController_iPad, "MyMoviesViewController_iPad",
                               CommonTableVC_iPad>,
      public UITabsViewControllerChild {
public:
    using Named::Named;

    std::shared_ptr<UIKit::View> filtersView() const { return m_filtersView.lock(); }
    void setFiltersView(std::weak_ptr<UIKit::View> view) { m_filtersView = std::move(view); }
    const std::shared_ptr<MyMoviesSection>& myMoviesSection() const { return m_myMoviesSection; }
    std::shared_ptr<UITabsViewController> tabsViewController() const { return m_tabsViewController.lock(); }
    void setTabsViewController(std::weak_ptr<UITabsViewController> tabs) override
    {
        m_tabsViewController = std::move(tabs);
    }

    // The section over the table, with the container's navigation controller and the container
    // (whose orientation sets the posters a row) as its screen; then the table reloads.
    void viewDidLoad() override;
    // The empty text, then a fresh fetch with the library filter's predicate and a reload.
    void reloadMoviesSection();

private:
    std::weak_ptr<UIKit::View> m_filtersView;
    std::shared_ptr<MyMoviesSection> m_myMoviesSection;
    std::weak_ptr<UITabsViewController> m_tabsViewController;
};
