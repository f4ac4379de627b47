// The tablet's news, the root screen of tab 2: the news feed of new episodes as a grid of news
// tiles (a NewsSection of the TV show news) under a header titled "News". Each time it is about
// to appear it zeroes the stored TV news counter (the news badges then show the movie and music
// counters alone) and rebuilds the grid from the news model; the news model's newsWasUpdated
// rebuilds it as well. A tile whose show is in the store opens that show in tab 0 (the section
// does it: the side menu and the tab controller select the catalogue, which shows the page).
//
// Made once at launch with its nib "NewsViewController_iPad" and kept for the whole run:
//     auto news = NewsViewController_iPad::create();   // the news model's delegate from now on
//
// Main-thread objects.
#pragma once

#include "app/NewsModelDelegate.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "toolkit/cells/NewsSection.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <memory>
#include <vector>

class NewsViewController_iPad
    : public Foundation::Named<NewsViewController_iPad, "NewsViewController_iPad", ViewControllerExtended>,
      public NewsModelDelegate {
public:
    Foundation::Outlet<UIKit::TableView> updatesTableView{this, "updatesTableView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    // The sections shown: the one news section once the screen has appeared.
    const std::vector<std::shared_ptr<NewsSection>>& sections() const { return m_sections; }

    // new: the screen, titled "News" (its header shows the title) and made the news model's
    // delegate (the model holds it weakly).
    static std::shared_ptr<NewsViewController_iPad> create();

    void viewDidLoad() override;
    // Zeroes the stored TV news counter, then rebuilds the grid.
    void viewWillAppear(bool animated) override;
    // Every tile row follows the new orientation.
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;

    // The news model recounted its badges after new news.
    void newsWasUpdated() override;
    // A new NewsSection of the TV show news over the grid table, and the table reloaded.
    void refreshTVShowNews();

private:
    std::vector<std::shared_ptr<NewsSection>> m_sections;
};
