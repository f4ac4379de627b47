#include "screens/ipad/ScreensIPadClasses.h"

#include "screens/ipad/CommonTableVC_iPad.h"
#include "screens/ipad/FilesViewController_iPad.h"
#include "screens/ipad/GenrePopoverContentVC.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/MenuButton_iPad.h"
#include "screens/ipad/MyLibraryViewController_iPad.h"
#include "screens/ipad/MyMoviesViewController_iPad.h"
#include "screens/ipad/NewsViewController_iPad.h"
#include "screens/ipad/PopoverListContentVC.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/SeasonPopoverContentVC.h"
#include "screens/ipad/SortPopoverContentVC.h"
#include "screens/ipad/TVShowItemViewController_iPad.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/ipad/WebViewPopupVC.h"
#include "screens/ipad/YearPopoverContentVC.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/NewsBadgeView.h"
#include "toolkit/QueueBadgeView.h"
#include "toolkit/ShowPage.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/UpdateDBView.h"

#include <mutex>

namespace Screens_iPad {

namespace {

// The catalogue's nib outlets and actions.
void registerCatalogue()
{
    using Screen = TVshowsViewController_iPad;
    Runtime::registerClass<Screen>();
    Runtime::registerWeakOutlet("TVShowsTableView", &Screen::setTVShowsTableView);
    Runtime::registerWeakOutlet("azFilterLabel", &Screen::setAzFilterLabel);
    Runtime::registerWeakOutlet("genreFilterLabel", &Screen::setGenreFilterLabel);
    Runtime::registerWeakOutlet("searchTextField", &Screen::setSearchTextField);
    Runtime::registerWeakOutlet("loadingIndicator", &Screen::setLoadingIndicator);
    Runtime::registerWeakOutlet("alertsView", &Screen::setAlertsView);
    Runtime::registerWeakOutlet("loadingView", &Screen::setLoadingView);
    Runtime::registerWeakOutlet("titleLabel", &Screen::setTitleLabel);
    Runtime::registerAction(
        Screen::staticClassName(), "sortFilterButtonClicked:",
        Runtime::actionOf<Screen>([](Screen& screen, std::shared_ptr<Foundation::Object> sender) {
            screen.sortFilterButtonClicked(sender);
        }));
    Runtime::registerAction(
        Screen::staticClassName(), "genreFilterButtonClicked:",
        Runtime::actionOf<Screen>([](Screen& screen, std::shared_ptr<Foundation::Object> sender) {
            screen.genreFilterButtonClicked(sender);
        }));
}

// The news screen and the web page popup: their nib outlets and the popup's close action.
void registerNewsAndWebPages()
{
    Runtime::registerClass<NewsViewController_iPad>();
    Runtime::registerWeakOutlet("updatesTableView", &NewsViewController_iPad::setUpdatesTableView);
    Runtime::registerWeakOutlet("titleLabel", &NewsViewController_iPad::setTitleLabel);
    using Popup = WebViewPopupVC;
    Runtime::registerClass<Popup>();
    Runtime::registerWeakOutlet("titleLabel", &Popup::setTitleLabel);
    WebPageScreen::registerOutlets<Popup>();
    Runtime::registerWeakOutlet("vignetteImageView", &Popup::setVignetteImageView);
    Runtime::registerAction(
        Popup::staticClassName(), "cancelButtonClicked:",
        Runtime::actionOf<Popup>([](Popup& popup, std::shared_ptr<Foundation::Object> sender) {
            popup.cancelButtonClicked(sender);
        }));
}

// The queue screen's nib outlets: the list, the title and the row cell a row nib hands over.
void registerQueue()
{
    using Screen = QueueViewController_iPad;
    Runtime::registerClass<Screen>();
    Runtime::registerWeakOutlet<Screen, UITableViewWithNoDataHandler>("queueTableView",
                                                                      &Screen::setQueueTableView);
    Runtime::registerWeakOutlet("titleLabel", &Screen::setTitleLabel);
    Runtime::registerOutlet(
        Screen::staticClassName(), "queueCell",
        Runtime::outletOf<Screen, QueueCell>(
            [](Screen& screen, std::shared_ptr<QueueCell> cell) { screen.setQueueCell(std::move(cell)); }));
}

// The library's container with its header buttons, and its two children on the shared table
// layout.
void registerLibrary()
{
    using Library = MyLibraryViewController_iPad;
    Runtime::registerClass<Library>();
    Runtime::registerWeakOutlet("titleLabel", &Library::setTitleLabel);
    Runtime::registerWeakOutlet("tvShowsFilterButton", &Library::setTvShowsFilterButton);
    Runtime::registerWeakOutlet("filesFilterButton", &Library::setFilesFilterButton);
    Runtime::registerWeakOutlet("editButton", &Library::setEditButton);
    Runtime::registerWeakOutlet("deleteButton", &Library::setDeleteButton);
    auto action = [](const char* name, void (Library::*method)(const std::shared_ptr<Foundation::Object>&)) {
        Runtime::registerAction(Library::staticClassName(), name,
                                Runtime::actionOf<Library>(
                                    [method](Library& library, std::shared_ptr<Foundation::Object> sender) {
                                        (library.*method)(sender);
                                    }));
    };
    action("tvShowsFilterButtonClicked:", &Library::tvShowsFilterButtonClicked);
    action("filesFilterButtonClicked:", &Library::filesFilterButtonClicked);
    action("editButtonClicked:", &Library::editButtonClicked);
    action("deleteButtonClicked:", &Library::deleteButtonClicked);
    Runtime::registerClass<CommonTableVC_iPad>();
    Runtime::registerWeakOutlet("tableView", &CommonTableVC_iPad::setTableView);
    Runtime::registerClass<MyMoviesViewController_iPad>();
    Runtime::registerClass<FilesViewController_iPad>();
    Runtime::registerWeakOutlet("fileCell_Portrait", &FilesViewController_iPad::setFileCell_Portrait);
    Runtime::registerWeakOutlet("fileCell_Landscape", &FilesViewController_iPad::setFileCell_Landscape);
}

// The show page: the page the toolkit's grid sections open, and its nib's outlets and actions.
void registerShowPage()
{
    using Page = TVShowItemViewController_iPad;
    Runtime::registerClass<Page>();
    ShowPage::setMaker(DeviceFamily::Kind::Tablet, [] { return std::make_shared<Page>(); });
    Runtime::registerClass<SeasonPopoverContentVC>();
    Runtime::registerWeakOutlet("reportButton", &Page::setReportButton);
    Runtime::registerWeakOutlet("navigationView", &Page::setNavigationView);
    Runtime::registerWeakOutlet("episodesTableView", &Page::setEpisodesTableView);
    Runtime::registerWeakOutlet("libraryButton", &Page::setLibraryButton);
    auto action = [](const char* name, void (Page::*method)(const std::shared_ptr<Foundation::Object>&)) {
        Runtime::registerAction(
            Page::staticClassName(), name,
            Runtime::actionOf<Page>([method](Page& page, std::shared_ptr<Foundation::Object> sender) {
                (page.*method)(sender);
            }));
    };
    action("seasonSelectorButtonClicked:", &Page::seasonSelectorButtonClicked);
    action("libararyButtonClicked:", &Page::libararyButtonClicked);
    action("reportAProblemButtonClicked:", &Page::reportAProblemButtonClicked);
    action("latestEpisodeButtonClicked:", &Page::latestEpisodeButtonClicked);
}

} // namespace

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Toolkit::registerClasses();
        UIKit::registerNibClass<MenuButton_iPad>();
        Runtime::registerClass<TabBarController_iPad>();
        Runtime::registerClass<MainContainerVC_iPad>();
        Runtime::registerWeakOutlet("moviesTabView", &MainContainerVC_iPad::setMoviesTabView);
        Runtime::registerWeakOutlet("buttonPlaceholderView", &MainContainerVC_iPad::setButtonPlaceholderView);
        Runtime::registerWeakOutlet("adsPlaceholderView", &MainContainerVC_iPad::setAdsPlaceholderView);
        Runtime::registerWeakOutlet("detailsView", &MainContainerVC_iPad::setDetailsView);
        Runtime::registerWeakOutlet("updateProgressView", &MainContainerVC_iPad::setUpdateProgressView);
        Runtime::registerWeakOutlet("queueBadgeView", &MainContainerVC_iPad::setQueueBadgeView);
        Runtime::registerWeakOutlet("newsBadgeView", &MainContainerVC_iPad::setNewsBadgeView);
        Runtime::registerAction(
            MainContainerVC_iPad::staticClassName(), "menuButtonSelected:",
            Runtime::actionOf<MainContainerVC_iPad>(
                [](MainContainerVC_iPad& container, std::shared_ptr<Foundation::Object> sender) {
                    container.menuButtonSelected(sender);
                }));
        Runtime::registerClass<PopoverListContentVC>();
        Runtime::registerWeakOutlet("contentTableView", &PopoverListContentVC::setContentTableView);
        Runtime::registerWeakOutlet("titleLabel", &PopoverListContentVC::setTitleLabel);
        Runtime::registerClass<GenrePopoverContentVC>(
            {.factory = Runtime::factoryOf<GenrePopoverContentVC>()});
        Runtime::registerClass<SortPopoverContentVC>({.factory = Runtime::factoryOf<SortPopoverContentVC>()});
        Runtime::registerClass<YearPopoverContentVC>({.factory = Runtime::factoryOf<YearPopoverContentVC>()});
        registerCatalogue();
        registerNewsAndWebPages();
        registerQueue();
        registerLibrary();
        registerShowPage();
    });
}

} // namespace Screens_iPad
