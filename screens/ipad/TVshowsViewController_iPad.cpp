#include "screens/ipad/TVshowsViewController_iPad.h"

#include "app/Artwork.h"
#include "app/DataModel.h"
#include "app/TVShowFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PopoverArrowDirection.h"
#include "platform/uikit/ViewAnimationOptions.h"
#include "screens/ipad/GenrePopoverContentVC.h"
#include "screens/ipad/SortPopoverContentVC.h"
#include "toolkit/activity/LoadingOverlay.h"
#include "toolkit/controls/ServerAlertBanner.h"

namespace {

const ServerAlertBanner::Slide TabletBannerSlide{
    .shownY = TVshowsViewController_iPad::BannerShownY,
    .width = std::nullopt,
    .duration = TVshowsViewController_iPad::BannerDuration,
    .showCurve = UIKit::ViewAnimationOptionCurveEaseIn,
    .hideCurve = UIKit::ViewAnimationOptionCurveEaseOut,
};

} // namespace

void TVshowsViewController_iPad::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    if (auto field = searchTextField()) {
        field->setPlaceholder(Foundation::Bundle::mainBundle()->localizedString("Search", "", ""));
        field->setDelegate(std::weak_ptr<UIKit::TextFieldDelegate>(self<TVshowsViewController_iPad>()));
    }
    if (auto title = titleLabel())
        title->setText(Foundation::Bundle::mainBundle()->localizedString("TV shows", "", ""));

    std::weak_ptr<TVshowsViewController_iPad> weakSelf = self<TVshowsViewController_iPad>();
    auto observe = [&](const char* name, void (TVshowsViewController_iPad::*method)()) {
        m_observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
            name, {}, [weakSelf, method](const Foundation::Notification&) {
                if (auto screen = weakSelf.lock())
                    ((*screen).*method)();
            }));
    };
    m_observers.clear();
    observe(UIKit::TextFieldTextDidChangeNotification, &TVshowsViewController_iPad::searchTextChanged);
    observe(kFirstBaseUpdateStartedNotification, &TVshowsViewController_iPad::firstUpdateStarted);
    observe(kFirstBaseUpdateFailedNotification, &TVshowsViewController_iPad::firstUpdateFinished);
    observe(kTVShowBaseUpdateFinishedNotification, &TVshowsViewController_iPad::firstUpdateFinished);

    updateFilterLabels();
    m_TVShowSection =
        TVShowSection::create(TVShowsTableView(), navigationController(), self<ViewControllerExtended>());
    if (auto table = TVShowsTableView())
        table->reloadData();

    bool alertExists = ServerAlertBanner::prepare(
        alertsView(), std::weak_ptr<AlertsViewDelegate>(self<TVshowsViewController_iPad>()));
    showAlertView(alertExists, false);
}

void TVshowsViewController_iPad::viewWillAppear(bool animated)
{
    ViewControllerExtended::viewWillAppear(animated);
    willRotateToInterfaceOrientation(orientation(), AppearRotationDuration);
    if (auto field = searchTextField()) {
        field->setText("");
        field->resignFirstResponder();
    }
    searchTextChanged();
}

void TVshowsViewController_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                                  double duration)
{
    ViewControllerExtended::willRotateToInterfaceOrientation(orientation, duration);
    if (auto table = TVShowsTableView())
        table->reloadData();
}

void TVshowsViewController_iPad::didReceiveMemoryWarning()
{
    ViewControllerExtended::didReceiveMemoryWarning();
    if (m_TVShowSection && m_TVShowSection->fetchController())
        m_TVShowSection->fetchController()->setDelegate({});
}

void TVshowsViewController_iPad::showArtwork(const std::shared_ptr<Artwork>& artwork)
{
    if (m_TVShowSection)
        m_TVShowSection->showDetailsForArtwork(artwork);
}

void TVshowsViewController_iPad::showCurrentServerAlert()
{
    std::weak_ptr<TVshowsViewController_iPad> weakSelf = self<TVshowsViewController_iPad>();
    ServerAlertBanner::showCurrentServerAlert(alertsView(), BannerShownY, [weakSelf](bool show) {
        if (auto screen = weakSelf.lock())
            screen->showAlertView(show, true);
    });
}

void TVshowsViewController_iPad::showAlertView(bool show, bool animated)
{
    std::weak_ptr<TVshowsViewController_iPad> weakSelf = self<TVshowsViewController_iPad>();
    ServerAlertBanner::showAlertView(alertsView(), show, animated, TabletBannerSlide, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->showCurrentServerAlert();
    });
}

void TVshowsViewController_iPad::showLoadingView(bool show)
{
    LoadingOverlay::fade(loadingView.weak(), loadingIndicator(), show, LoadingFadeInDuration);
}

void TVshowsViewController_iPad::updateFilterLabels()
{
    auto filter = TVShowFilterModel::sharedInstance();
    if (auto label = azFilterLabel()) {
        const std::string& sort = filter->selectedSortFilter();
        if (sort == Foundation::Bundle::mainBundle()->localizedString("Rating", "", ""))
            label->setText(Foundation::Bundle::mainBundle()->localizedString("RatingEx", "", ""));
        else if (sort == Foundation::Bundle::mainBundle()->localizedString("Added", "", ""))
            label->setText(Foundation::Bundle::mainBundle()->localizedString("AddedEx", "", ""));
        else
            label->setText(sort);
    }
    if (auto label = genreFilterLabel())
        label->setText(filter->selectedGenreFilter());
}

void TVshowsViewController_iPad::searchTextChanged()
{
    if (!m_TVShowSection)
        return;
    auto field = searchTextField();
    m_TVShowSection->updateFetchedResultsController(field ? field->text() : std::string());
}

void TVshowsViewController_iPad::firstUpdateStarted()
{
    showLoadingView(true);
}

void TVshowsViewController_iPad::firstUpdateFinished()
{
    showLoadingView(false);
}

void TVshowsViewController_iPad::sortFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    auto filter = TVShowFilterModel::sharedInstance();
    auto list = std::make_shared<SortPopoverContentVC>(filter->currentSortFilterDataSet(),
                                                       filter->selectedSortFilter());
    list->setDelegate(std::static_pointer_cast<SortPopoverDelegate>(self<TVshowsViewController_iPad>()));
    presentFilterPopover(list, "Popover_SortBg_iPad", 70);
}

void TVshowsViewController_iPad::genreFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    auto filter = TVShowFilterModel::sharedInstance();
    auto list = std::make_shared<GenrePopoverContentVC>(filter->currentGenreFilterDataSet(),
                                                        filter->selectedGenreFilter());
    list->setDelegate(std::static_pointer_cast<GenrePopoverDelegate>(self<TVshowsViewController_iPad>()));
    presentFilterPopover(list, "Popover_YearBg_iPad", 115);
}

void TVshowsViewController_iPad::presentFilterPopover(const std::shared_ptr<UIKit::ViewController>& content,
                                                      const char* background, double arrowXOffset)
{
    Foundation::checkMainThread();
    m_yellowPopoverController = std::make_shared<APPopoverController>(content);
    m_yellowPopoverController->setPopoverBgImage(background, {332, 289}, arrowXOffset);
    bool portrait = orientation() == 1 || orientation() == 2;
    double x = portrait ? PortraitPopoverX : LandscapePopoverX;
    m_yellowPopoverController->presentPopoverFromRect({x, PopoverAnchorY, PopoverAnchorWidth, 0}, view(),
                                                      UIKit::PopoverArrowDirectionUp, true);
}

void TVshowsViewController_iPad::didSelectedSortFilter(const std::string& choice)
{
    TVShowFilterModel::sharedInstance()->updateSelectedSortFilter(choice);
    updateFilterLabels();
    if (m_TVShowSection)
        m_TVShowSection->updateFetchedResultsController(m_TVShowSection->searchedStr());
    if (m_yellowPopoverController)
        m_yellowPopoverController->dismissPopoverAnimated(true);
}

void TVshowsViewController_iPad::didSelectedGenreFilter(const std::string& choice)
{
    TVShowFilterModel::sharedInstance()->updateSelectedGenreFilter(choice);
    updateFilterLabels();
    if (m_TVShowSection)
        m_TVShowSection->updateFetchedResultsController(m_TVShowSection->searchedStr());
    if (m_yellowPopoverController)
        m_yellowPopoverController->dismissPopoverAnimated(true);
}

void TVshowsViewController_iPad::openAlertURL(const std::string& link)
{
    if (auto url = Foundation::URL::fromString(link))
        UIKit::Application::sharedApplication()->openURL(*url);
}

void TVshowsViewController_iPad::closeAlertView()
{
    showAlertView(false, true);
}

bool TVshowsViewController_iPad::textFieldShouldClear(UIKit::TextField&)
{
    return true;
}

bool TVshowsViewController_iPad::textFieldShouldReturn(UIKit::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}

void TVshowsViewController_iPad::registerNibBindings()
{
    Runtime::registerClass<TVshowsViewController_iPad>();
    Runtime::registerAction<TVshowsViewController_iPad>("sortFilterButtonClicked:",
                                                        &TVshowsViewController_iPad::sortFilterButtonClicked);
    Runtime::registerAction<TVshowsViewController_iPad>(
        "genreFilterButtonClicked:", &TVshowsViewController_iPad::genreFilterButtonClicked);
}
