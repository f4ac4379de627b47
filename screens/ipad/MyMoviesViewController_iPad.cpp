#include "screens/ipad/MyMoviesViewController_iPad.h"

#include "platform/foundation/Bundle.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"

void MyMoviesViewController_iPad::viewDidLoad()
{
    CommonTableVC_iPad::viewDidLoad();
    auto tabs = tabsViewController();
    m_myMoviesSection =
        MyMoviesSection::create(tableView(), tabs ? tabs->navigationController() : nullptr, tabs);
    if (auto table = tableView())
        table->reloadData();
}

void MyMoviesViewController_iPad::reloadMoviesSection()
{
    if (auto table = tableView(); table && table->emptyResultLabel())
        table->emptyResultLabel()->setText(Foundation::localizedString("Movie collection empty"));
    if (m_myMoviesSection)
        m_myMoviesSection->updateFetchedResultsController();
}
