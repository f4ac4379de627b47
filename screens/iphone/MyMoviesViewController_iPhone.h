// The favourites mode of the phone's library: the shows the user follows, three posters a row
// (MyMoviesSection_iPhone), "Movie collection empty" while there are none; a poster opens the
// phone's show page in favourites mode on the library tab's navigation controller. Child 0 of
// MyLibraryViewController_iPhone, on the plain table layout.
//
// Main-thread objects.
#pragma once

#include "screens/iphone/CommonTableVC_iPhone.h"
#include "screens/iphone/MyMoviesSection_iPhone.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <memory>

class MyMoviesViewController_iPhone
    : public Foundation::Named<MyMoviesViewController_iPhone, "MyMoviesViewController_iPhone",
                               CommonTableVC_iPhone>,
      public UITabsViewControllerChild {
public:
    // initWithPlainStyle.
    MyMoviesViewController_iPhone();

    std::shared_ptr<UITabsViewController> tabsViewController() const { return m_tabsViewController.lock(); }
    void setTabsViewController(std::weak_ptr<UITabsViewController> tabs) override
    {
        m_tabsViewController = std::move(tabs);
    }
    const std::shared_ptr<MyMoviesSection>& myMoviesSection() const { return m_myMoviesSection; }

    // The empty text, the section with the container's navigation controller, a reload.
    void viewDidLoad() override;
    // A fresh fetch with the library filter's predicate and a reload.
    void reloadMoviesSection();

private:
    std::weak_ptr<UITabsViewController> m_tabsViewController;
    std::shared_ptr<MyMoviesSection> m_myMoviesSection;
};
