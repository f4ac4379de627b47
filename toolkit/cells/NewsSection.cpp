#include "toolkit/cells/NewsSection.h"

#include "app/Artwork.h"
#include "app/DeviceFamily.h"
#include "app/NewsModel.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/cells/GridRows.h"
#include "toolkit/cells/detail/TilePicture.h"

NewsSection::NewsSection(const std::shared_ptr<UIKit::TableView>& tableView,
                         const std::shared_ptr<ViewControllerExtended>& parent, int32_t type)
    : Named(tableView, std::weak_ptr<UIKit::NavigationController>(), parent), m_currentType(type)
{
}

void NewsSection::didCreate()
{
    Named::didCreate();
    Foundation::checkMainThread();
    auto model = NewsModel::sharedModel();
    auto self = this->self<NewsSection>();
    if (m_currentType == NewsTypeTV) {
        model->setTvDelegate(self);
        model->requestTVNews();
    } else if (m_currentType == NewsTypeMovie) {
        model->setMovieDelegate(self);
        model->requestMovieNews();
    }
    if (auto tableView = this->tableView()) {
        tableView->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
        tableView->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
        tableView->setContentOffset({0, 0}, false);
    }
}

void NewsSection::latesNewsReceive(const Foundation::Array& news, NewsType)
{
    refreshNews(news);
}

void NewsSection::refreshNews(const Foundation::Array& news)
{
    Foundation::checkMainThread();
    m_newsArray = news;
    reloadTable();
}

std::shared_ptr<NewsCell_iPad> NewsSection::newsCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    const std::string layout = isPortrait() ? PortraitLayout : LandscapeLayout;
    auto cell = Toolkit::GridRows::reuseOrLoadRowCell(tableView, layout, layout, self<NewsSection>(),
                                                      [this]() -> std::shared_ptr<UIKit::TableViewCell> {
                                                          auto loaded = newsCell();
                                                          newsCell.reset();
                                                          return loaded;
                                                      });
    return std::dynamic_pointer_cast<NewsCell_iPad>(cell);
}

std::shared_ptr<NewsCell> NewsSection::iphoneNewsCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    auto cell = Toolkit::GridRows::reuseOrLoadRowCell(tableView, PhoneReuseIdentifier, PhoneLayout,
                                                      self<NewsSection>(),
                                                      [this]() -> std::shared_ptr<UIKit::TableViewCell> {
                                                          auto loaded = newsCell_iPhone();
                                                          newsCell_iPhone.reset();
                                                          return loaded;
                                                      });
    return std::dynamic_pointer_cast<NewsCell>(cell);
}

int NewsSection::numberOfRowsInSection(UIKit::TableView&, int)
{
    if (!Toolkit::detail::isTablet())
        return int(m_newsArray.size());
    return Toolkit::GridRows::rowCount(m_newsArray.size(), itemsPerRow());
}

std::optional<UIKit::TableViewDelegate::Float> NewsSection::heightForRowAtIndexPath(UIKit::TableView&,
                                                                                    const UIKit::IndexPath&)
{
    return Toolkit::detail::isTablet() ? TabletRowHeight : PhoneRowHeight;
}

std::shared_ptr<UIKit::TableViewCell> NewsSection::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                         const UIKit::IndexPath& indexPath)
{
    if (!Toolkit::detail::isTablet()) {
        auto cell = iphoneNewsCellReuseOrCreateForTableView(tableView);
        if (!cell || size_t(indexPath.row) >= m_newsArray.size())
            return cell;
        cell->setNews(m_newsArray[size_t(indexPath.row)]);
        return cell;
    }
    auto cell = newsCellReuseOrCreateForTableView(tableView);
    if (!cell)
        return nullptr;
    Foundation::Value slots[3];
    const int perRow = itemsPerRow();
    for (int k = 0; k < perRow; ++k) {
        size_t index = size_t(indexPath.row) * size_t(perRow) + size_t(k);
        if (index < m_newsArray.size())
            slots[k] = m_newsArray[index];
    }
    cell->setFirstNews(slots[0], slots[1], slots[2], std::weak_ptr<NewsViewDelegate>(self<NewsSection>()));
    return cell;
}

void NewsSection::didSelectRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    if (Toolkit::detail::isTablet() || size_t(indexPath.row) >= m_newsArray.size())
        return;
    openShowOfNews(m_newsArray[size_t(indexPath.row)], false);
}

void NewsSection::newsSelected(const Foundation::Value& news)
{
    openShowOfNews(news, true);
}

void NewsSection::openShowOfNews(const Foundation::Value& news, bool tablet)
{
    Foundation::checkMainThread();
    auto show = JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(CoreData::Predicate::predicateWithFormat(
        "(backendId == %d) AND (type == %d)", news["id"].intValue(), m_currentType));
    if (!show || show->type() != 1)
        return;
    auto family = DeviceFamily::current();
    if (tablet)
        family->selectMenuWithIndex(0);
    family->showArtworkInCatalogue(show);
    family->selectTabWithIndex(0);
}
