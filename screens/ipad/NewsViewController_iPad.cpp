#include "screens/ipad/NewsViewController_iPad.h"

#include "app/NewsModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"

std::shared_ptr<NewsViewController_iPad> NewsViewController_iPad::create()
{
    auto screen = std::make_shared<NewsViewController_iPad>();
    screen->setTitle(Foundation::Bundle::mainBundle()->localizedString("News", "", ""));
    NewsModel::sharedModel()->setDelegate(screen);
    return screen;
}

void NewsViewController_iPad::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    if (auto label = titleLabel())
        label->setText(title());
}

void NewsViewController_iPad::viewWillAppear(bool animated)
{
    ViewControllerExtended::viewWillAppear(animated);
    NewsModel::sharedModel()->saveBadgeCounter(0, NewsTypeTV);
    refreshTVShowNews();
}

void NewsViewController_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                               double duration)
{
    ViewControllerExtended::willRotateToInterfaceOrientation(orientation, duration);
    if (auto table = updatesTableView())
        table->reloadData();
}

void NewsViewController_iPad::newsWasUpdated()
{
    refreshTVShowNews();
}

void NewsViewController_iPad::refreshTVShowNews()
{
    Foundation::checkMainThread();
    auto table = updatesTableView();
    m_sections = {NewsSection::create(table, self<ViewControllerExtended>(), NewsTypeTV)};
    if (table)
        table->reloadData();
}
