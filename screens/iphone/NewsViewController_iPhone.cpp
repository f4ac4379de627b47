#include "screens/iphone/NewsViewController_iPhone.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "app/Artwork.h"
#include "app/NewsModel.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"

std::shared_ptr<NewsViewController_iPhone> NewsViewController_iPhone::create()
{
    auto screen = std::make_shared<NewsViewController_iPhone>();
    screen->setTitle(Foundation::Bundle::mainBundle()->localizedString("News", "", ""));
    return screen;
}

void NewsViewController_iPhone::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    setTitle(Foundation::Bundle::mainBundle()->localizedString("News", "", ""));
    m_presentedNews = NewsTypeTV;
    NewsModel::sharedModel()->setTvDelegate(self<NewsViewController_iPhone>());
    updateFilterButtons();
}

void NewsViewController_iPhone::viewWillAppear(bool animated)
{
    UIKit::ViewController::viewWillAppear(animated);
    NewsModel::sharedModel()->saveBadgeCounter(0, NewsTypeTV);
}

void NewsViewController_iPhone::viewDidAppear(bool animated)
{
    UIKit::ViewController::viewDidAppear(animated);
    NewsModel::sharedModel()->requestTVNews();
}

void NewsViewController_iPhone::latesNewsReceive(const Foundation::Array& news, NewsType type)
{
    if (type == NewsTypeMovie)
        m_movieNews = news;
    else
        m_tvNews = news;
    refreshNewsContent();
}

void NewsViewController_iPhone::refreshNewsContent()
{
    Foundation::checkMainThread();
    auto table = tableView();
    if (table)
        table->setContentOffset({0, 0}, false);
    m_viewedNews = m_presentedNews == NewsTypeTV ? m_tvNews : m_movieNews;
    if (table)
        table->reloadData();
}

void NewsViewController_iPhone::showFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    m_presentedNews = NewsTypeTV;
    updateFilterButtons();
    refreshNewsContent();
}

void NewsViewController_iPhone::moviesFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    m_presentedNews = NewsTypeMovie;
    updateFilterButtons();
    refreshNewsContent();
}

void NewsViewController_iPhone::updateFilterButtons()
{
    auto shows = showFilterButton();
    auto movies = moviesFilterButton();
    const bool tvShown = m_presentedNews == NewsTypeTV;
    if (movies) {
        movies->setEnabled(tvShown);
        movies->setHighlighted(false);
    }
    if (shows) {
        shows->setEnabled(!tvShown);
        shows->setHighlighted(false);
    }
}

std::shared_ptr<NewsCell>
NewsViewController_iPhone::newsCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    if (auto reused = std::dynamic_pointer_cast<NewsCell>(
            tableView.dequeueReusableCellWithIdentifier(CellReuseIdentifier)))
        return reused;
    // The layout's objects live until the cell is taken from the outlet.
    UIKit::Nib::Objects objects =
        UIKit::loadNibNamed(nullptr, CellNibName, self<NewsViewController_iPhone>());
    auto cell = newsCell();
    newsCell.reset();
    return cell;
}

int NewsViewController_iPhone::numberOfRowsInSection(UIKit::TableView&, int)
{
    return int(m_viewedNews.size());
}

std::optional<UIKit::TableViewDelegate::Float>
NewsViewController_iPhone::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return RowHeight;
}

std::shared_ptr<UIKit::TableViewCell>
NewsViewController_iPhone::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath)
{
    auto cell = newsCellReuseOrCreateForTableView(tableView);
    if (!cell || size_t(indexPath.row) >= m_viewedNews.size())
        return cell;
    cell->setNews(m_viewedNews[size_t(indexPath.row)]);
    return cell;
}

void NewsViewController_iPhone::didSelectRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    Foundation::checkMainThread();
    if (size_t(indexPath.row) >= m_viewedNews.size())
        return;
    const int32_t type =
        m_presentedNews == NewsTypeMovie || m_presentedNews == NewsTypeTV ? m_presentedNews : 1;
    auto show = JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(CoreData::Predicate::predicateWithFormat(
        "(backendId == %d) AND (type == %d)", m_viewedNews[size_t(indexPath.row)]["id"].intValue(), type));
    if (!show)
        return;
    auto family = DeviceFamily_iPhone::current();
    auto tabs = family ? family->tabBarController_iPhone() : nullptr;
    if (!tabs || tabs->viewControllers().empty())
        return;
    if (auto catalogueTab =
            std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front())) {
        catalogueTab->popToRootViewControllerAnimated(false);
        auto root = catalogueTab->viewControllers().front();
        root->view()->setAlpha(1);
        if (auto catalogue = std::dynamic_pointer_cast<TVshowsViewController_iPhone>(root))
            catalogue->showArtwork(show);
    }
    tabs->selectTab(0);
}

void NewsViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<NewsViewController_iPhone>();
    Runtime::registerAction<NewsViewController_iPhone>("showFilterButtonClicked:",
                                                       &NewsViewController_iPhone::showFilterButtonClicked);
    Runtime::registerAction<NewsViewController_iPhone>("moviesFilterButtonClicked:",
                                                       &NewsViewController_iPhone::moviesFilterButtonClicked);
}
