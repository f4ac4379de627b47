#include "screens/iphone/MyMoviesViewController_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"

MyMoviesViewController_iPhone::MyMoviesViewController_iPhone() : Named(Style::Plain) {}

void MyMoviesViewController_iPhone::viewDidLoad()
{
    CommonTableVC_iPhone::viewDidLoad();
    auto table = tableView();
    if (table && table->emptyResultLabel())
        table->emptyResultLabel()->setText(Foundation::localizedString("Movie collection empty"));
    auto tabs = tabsViewController();
    m_myMoviesSection =
        MyMoviesSection::create<MyMoviesSection_iPhone>(table, tabs ? tabs->navigationController() : nullptr);
    if (table)
        table->reloadData();
}

void MyMoviesViewController_iPhone::reloadMoviesSection()
{
    if (m_myMoviesSection)
        m_myMoviesSection->updateFetchedResultsController();
}
