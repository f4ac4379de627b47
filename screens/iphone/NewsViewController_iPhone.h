// The phone's news, the root screen of tab 2: a list of news rows (the show's poster, title,
// date and note, 85 points each, from the row layout "NewsCell_iPhone") under a header with
// two filter buttons, TV shows and movies; the disabled button marks the list on display. Each
// time it is about to appear it zeroes the stored TV news counter behind the news badges; each
// time it has appeared it asks the news model for the TV show news, which arrive at once.
// Only TV show news are ever requested, so the movie list stays empty unless the model sends
// movie news.
//
// Choosing a row whose show is in the store opens it in tab 0: tab 0 goes back to the catalogue
// without animation, the catalogue opens the show page and the phone's bar selects tab 0. A
// row whose show has gone does nothing.
//
// Made once at launch with its nib "NewsViewController_iPhone" (the table's data source and
// delegate, the buttons' actions) and kept for the whole run:
//     auto news = NewsViewController_iPhone::create();
//
// Main-thread objects.
#pragma once

#include "app/NewsModelDelegate.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/cells/NewsCell.h"
#include "toolkit/cells/UITableViewWithEmptyNews.h"

#include <memory>

class NewsViewController_iPhone
    : public Foundation::Named<NewsViewController_iPhone, "NewsViewController_iPhone", UIKit::ViewController>,
      public NewsModelDelegate,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr float RowHeight = 85;
    static constexpr const char* CellReuseIdentifier = "NewsCell";
    static constexpr const char* CellNibName = "NewsCell_iPhone";

    // new, titled "News" from the start (the tab's title before its view loads).
    static std::shared_ptr<NewsViewController_iPhone> create();

    // The list on display: 1 the TV show news, 0 the movie news.
    int presentedNews() const { return m_presentedNews; }
    Foundation::Outlet<UITableViewWithEmptyNews> tableView{this, "tableView"};
    const Foundation::Array& tvNews() const { return m_tvNews; }
    const Foundation::Array& movieNews() const { return m_movieNews; }
    const Foundation::Array& viewedNews() const { return m_viewedNews; }
    Foundation::Outlet<UIKit::Button> showFilterButton{this, "showFilterButton"};
    Foundation::Outlet<UIKit::Button> moviesFilterButton{this, "moviesFilterButton"};
    Foundation::Outlet<NewsCell> newsCell{this, "newsCell_iPhone"};
    Foundation::Outlet<UIKit::View> headerView{this, "headerView"};

    // Titled "News", shows the TV show news, listens to the news model's TV show news.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The news model's rows: type 0 are the movie news, any other type the TV show news.
    void latesNewsReceive(const Foundation::Array& news, NewsType type) override;
    // The list back at its top, showing the rows of the presented type.
    void refreshNewsContent();
    void showFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void moviesFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    // The button of the list on display disabled, the other enabled; neither highlighted.
    void updateFilterButtons();
    // A reused row, or one loaded from the row layout with this screen as its owner.
    std::shared_ptr<NewsCell> newsCellReuseOrCreateForTableView(UIKit::TableView& tableView);

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

private:
    int m_presentedNews = 1;
    Foundation::Array m_tvNews;
    Foundation::Array m_movieNews;
    Foundation::Array m_viewedNews;
};
