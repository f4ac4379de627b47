// The news list's data source and delegate: the news model's display rows of one type (only
// the TV list is ever filled) as a grid of news tiles on the tablet (2 a row in portrait, 3 in
// landscape, 161 points high, rows "NewsCellPortrait_iPad" / "NewsCellLandscape_iPad") and as
// a plain list on the phone (one row of 85 points each, "NewsCell_iPhone", reuse identifier
// "NewsCell"). It asks the news model for its rows when made and shows what the model last
// sent it; choosing an item (a tile on the tablet, a row on the phone) opens its show in the
// catalogue tab.
//
//     m_section = NewsSection::create(tableView, self<ViewControllerExtended>(), NewsTypeTV);
//
// Opening a show: the first TV show whose backendId is the item's "id" (an item of another
// type, or whose show has gone, opens nothing); through the device family, the tablet's side
// menu marks the catalogue, the catalogue tab goes back to its root without animation and its
// catalogue screen, made fully opaque, opens the show's page (showArtworkInCatalogue), and
// the catalogue tab is selected. Main-thread objects.
#pragma once

#include "app/NewsModelDelegate.h"
#include "app/NewsType.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "toolkit/cells/CommonSection.h"
#include "toolkit/cells/NewsCell.h"
#include "toolkit/cells/NewsCell_iPad.h"
#include "toolkit/cells/NewsViewDelegate.h"

#include <cstdint>
#include <memory>

class NewsSection : public Foundation::Named<NewsSection, "NewsSection", CommonSection>,
                    public NewsModelDelegate,
                    public NewsViewDelegate {
public:
    static constexpr float TabletRowHeight = 161;
    static constexpr float PhoneRowHeight = 85;
    static constexpr const char* PortraitLayout = "NewsCellPortrait_iPad";
    static constexpr const char* LandscapeLayout = "NewsCellLandscape_iPad";
    static constexpr const char* PhoneLayout = "NewsCell_iPhone";
    static constexpr const char* PhoneReuseIdentifier = "NewsCell";

    // initWithTableView:parentController:andType: keeps the table, the screen and the type;
    // made, the section of the TV type (or the movie type) becomes the news model's listener
    // of that type and asks for its rows; then it becomes the table's data source and delegate
    // and the table goes back to its top.
    static std::shared_ptr<NewsSection> create(const std::shared_ptr<UIKit::TableView>& tableView,
                                               const std::shared_ptr<ViewControllerExtended>& parent,
                                               int32_t type)
    {
        return Object::create<NewsSection>(tableView, parent, type);
    }
    explicit NewsSection(const std::shared_ptr<UIKit::TableView>& tableView = nullptr,
                         const std::shared_ptr<ViewControllerExtended>& parent = nullptr, int32_t type = 0);

    int32_t currentType() const { return m_currentType; }
    Foundation::Outlet<NewsCell> newsCell_iPhone{this, "newsCell_iPhone"};
    Foundation::Outlet<NewsCell_iPad> newsCell{this, "newsCell"};
    // The rows shown: the section's own copy of what the model sent.
    const Foundation::Array& newsArray() const { return m_newsArray; }

    // The model's answer; the type is not looked at.
    void latesNewsReceive(const Foundation::Array& news, NewsType type) override;
    // Takes the rows and reloads the table.
    void refreshNews(const Foundation::Array& news);

    std::shared_ptr<NewsCell_iPad> newsCellReuseOrCreateForTableView(UIKit::TableView& tableView);
    std::shared_ptr<NewsCell> iphoneNewsCellReuseOrCreateForTableView(UIKit::TableView& tableView);

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    // The phone's rows open their show; on the tablet nothing.
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;
    // The tablet's tiles open their show.
    void newsSelected(const Foundation::Value& news) override;

protected:
    void didCreate() override;

private:
    int itemsPerRow() const { return isPortrait() ? 2 : 3; }
    void openShowOfNews(const Foundation::Value& news, bool tablet);

    int32_t m_currentType = 0;
    Foundation::Array m_newsArray;
};
