#include "screens/iphone/ScreensIPhoneClasses.h"

#include "screens/iphone/CommonTableVC_iPhone.h"
#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/FilteViewController_Iphone.h"
#include "screens/iphone/MyLibraryViewController_iPhone.h"
#include "screens/iphone/MyMoviesSection_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "screens/iphone/NewsViewController_iPhone.h"
#include "screens/iphone/QueueViewController_iPhone.h"
#include "screens/iphone/ReportProblemViewController_iPhone.h"
#include "screens/iphone/TVShowSection_IPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UIFilterCell.h"
#include "screens/iphone/UINavigationController_iPhone.h"
#include "screens/iphone/UpdateDBView_iPhone.h"
#include "screens/iphone/WebViewController_iPhone.h"
#include "screens/iphone/WideFilterViewController_iPhone.h"
#include "screens/iphone/detail/ShowPageIPhoneClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "toolkit/AlertsView.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/UITableViewWithNoDataHandler.h"

#include <mutex>

namespace Screens_iPhone {

namespace {

// The catalogue, its bar buttons' actions and its grid section (the row layouts' owner).
void registerCatalogue()
{
    using Screen = TVshowsViewController_iPhone;
    Runtime::registerClass<TVShowSection_IPhone>();
    Runtime::registerClass<Screen>();
    Runtime::registerAction(
        Screen::staticClassName(), "leftBarButtonClicked",
        Runtime::actionOf<Screen>(
            [](Screen& screen, std::shared_ptr<Foundation::Object>) { screen.leftBarButtonClicked(); }));
    Runtime::registerAction(
        Screen::staticClassName(), "rightBarButtonClicked",
        Runtime::actionOf<Screen>(
            [](Screen& screen, std::shared_ptr<Foundation::Object>) { screen.rightBarButtonClicked(); }));
    Runtime::registerMethod(
        Screen::staticClassName(), "refreshFilter",
        Runtime::methodOf<Screen>([](Screen& screen, const Foundation::Array&) { screen.refreshFilter(); }));
}

// The news screen's outlets (its row layout's among them) and filter actions.
void registerNews()
{
    using Screen = NewsViewController_iPhone;
    Runtime::registerClass<Screen>();
    Runtime::registerWeakOutlet("tableView", &Screen::setTableView);
    Runtime::registerWeakOutlet("showFilterButton", &Screen::setShowFilterButton);
    Runtime::registerWeakOutlet("moviesFilterButton", &Screen::setMoviesFilterButton);
    Runtime::registerWeakOutlet("headerView", &Screen::setHeaderView);
    Runtime::registerWeakOutlet("newsCell_iPhone", &Screen::setNewsCell);
    Runtime::registerAction(
        Screen::staticClassName(), "showFilterButtonClicked:",
        Runtime::actionOf<Screen>([](Screen& screen, std::shared_ptr<Foundation::Object> sender) {
            screen.showFilterButtonClicked(sender);
        }));
    Runtime::registerAction(
        Screen::staticClassName(), "moviesFilterButtonClicked:",
        Runtime::actionOf<Screen>([](Screen& screen, std::shared_ptr<Foundation::Object> sender) {
            screen.moviesFilterButtonClicked(sender);
        }));
}

// A web page screen: its class, the web view and spinner outlets and the bar button's action.
template <class Screen> void registerWebPageScreen()
{
    Runtime::registerClass<Screen>();
    WebPageScreen::registerOutlets<Screen>();
    Runtime::registerAction(
        Screen::staticClassName(), "leftBarButtonClicked",
        Runtime::actionOf<Screen>(
            [](Screen& screen, std::shared_ptr<Foundation::Object>) { screen.leftBarButtonClicked(); }));
}

// The queue screen's nib outlets (the list and the row cell a row nib hands over) and its back
// action.
void registerQueue()
{
    using Screen = QueueViewController_iPhone;
    Runtime::registerClass<Screen>();
    Runtime::registerWeakOutlet<Screen, UITableViewWithNoDataHandler>("queueTableView",
                                                                      &Screen::setQueueTableView);
    Runtime::registerOutlet(
        Screen::staticClassName(), "queueCell",
        Runtime::outletOf<Screen, QueueCell>(
            [](Screen& screen, std::shared_ptr<QueueCell> cell) { screen.setQueueCell(std::move(cell)); }));
    Runtime::registerAction(
        Screen::staticClassName(), "leftBarButtonClicked",
        Runtime::actionOf<Screen>(
            [](Screen& screen, std::shared_ptr<Foundation::Object>) { screen.leftBarButtonClicked(); }));
}

// The library's container with its mode buttons and bar buttons, and its two children.
void registerLibrary()
{
    using Library = MyLibraryViewController_iPhone;
    Runtime::registerClass<Library>();
    Runtime::registerWeakOutlet("tvShowsFilterButton", &Library::setTvShowsFilterButton);
    Runtime::registerWeakOutlet("filesFilterButton", &Library::setFilesFilterButton);
    Runtime::registerAction(
        Library::staticClassName(), "tvShowsFilterButtonClicked:",
        Runtime::actionOf<Library>([](Library& library, std::shared_ptr<Foundation::Object> sender) {
            library.tvShowsFilterButtonClicked(sender);
        }));
    Runtime::registerAction(
        Library::staticClassName(), "filesFilterButtonClicked:",
        Runtime::actionOf<Library>([](Library& library, std::shared_ptr<Foundation::Object> sender) {
            library.filesFilterButtonClicked(sender);
        }));
    Runtime::registerAction(
        Library::staticClassName(), "rightBarButtonClicked",
        Runtime::actionOf<Library>(
            [](Library& library, std::shared_ptr<Foundation::Object>) { library.rightBarButtonClicked(); }));
    Runtime::registerAction(
        Library::staticClassName(), "leftBarButtonClicked",
        Runtime::actionOf<Library>(
            [](Library& library, std::shared_ptr<Foundation::Object>) { library.leftBarButtonClicked(); }));
    Runtime::registerClass<MyMoviesSection_iPhone>();
    Runtime::registerClass<MyMoviesViewController_iPhone>();
    Runtime::registerClass<FilesViewController_iPhone>();
    Runtime::registerWeakOutlet("fileCell", &FilesViewController_iPhone::setFileCell);
}

} // namespace

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Toolkit::registerClasses();
        Runtime::registerClass<TabBarController_iPhone>();
        Runtime::registerClass<UINavigationController_iPhone>();
        Runtime::registerClass<UpdateDBView_iPhone>();
        Runtime::registerClass<CommonTableVC_iPhone>();
        Runtime::registerOutlet(CommonTableVC_iPhone::staticClassName(), "searchView",
                                Runtime::outletOf<CommonTableVC_iPhone, UIKit::View>(
                                    [](CommonTableVC_iPhone& screen, std::shared_ptr<UIKit::View> view) {
                                        screen.setSearchView(std::move(view));
                                    }));
        Runtime::registerWeakOutlet("tableView", &CommonTableVC_iPhone::setTableView);
        Runtime::registerWeakOutlet("alertsView", &CommonTableVC_iPhone::setAlertsView);
        Runtime::registerWeakOutlet("loadingView", &CommonTableVC_iPhone::setLoadingView);
        Runtime::registerWeakOutlet("loadingProgressIndicator",
                                    &CommonTableVC_iPhone::setLoadingProgressIndicator);
        Runtime::registerWeakOutlet("searchCancelButton", &CommonTableVC_iPhone::setSearchCancelButton);
        Runtime::registerWeakOutlet("searchTextField", &CommonTableVC_iPhone::setSearchTextField);
        Runtime::registerAction(
            CommonTableVC_iPhone::staticClassName(), "cancelSearchButtonClicked:",
            Runtime::actionOf<CommonTableVC_iPhone>(
                [](CommonTableVC_iPhone& screen, std::shared_ptr<Foundation::Object> sender) {
                    screen.cancelSearchButtonClicked(sender);
                }));
        Runtime::registerClass<UIFilterCell>();
        Runtime::registerClass<FilteViewController_Iphone>(
            {.factory = Runtime::factoryOf<FilteViewController_Iphone>()});
        Runtime::registerClass<WideFilterViewController_iPhone>();
        Runtime::registerAction(
            FilteViewController_Iphone::staticClassName(), "leftBarButtonClicked",
            Runtime::actionOf<FilteViewController_Iphone>(
                [](FilteViewController_Iphone& screen, std::shared_ptr<Foundation::Object>) {
                    screen.leftBarButtonClicked();
                }));
        Runtime::registerAction(
            WideFilterViewController_iPhone::staticClassName(), "leftBarButtonClicked",
            Runtime::actionOf<WideFilterViewController_iPhone>(
                [](WideFilterViewController_iPhone& screen, std::shared_ptr<Foundation::Object>) {
                    screen.leftBarButtonClicked();
                }));
        registerCatalogue();
        registerNews();
        registerWebPageScreen<ReportProblemViewController_iPhone>();
        registerWebPageScreen<WebViewController_iPhone>();
        registerQueue();
        detail::registerShowPageClasses();
        registerLibrary();
    });
}

} // namespace Screens_iPhone
