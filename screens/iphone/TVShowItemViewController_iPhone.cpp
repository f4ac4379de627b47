#include "screens/iphone/TVShowItemViewController_iPhone.h"

#include "app/AppDelegate.h"
#include "app/Artwork.h"
#include "app/Category.h"
#include "app/DataModel.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/EpisodeSection_iPhone.h"
#include "screens/iphone/FullDescriptionViewController_iPhone.h"
#include "screens/iphone/ReportProblemViewController_iPhone.h"
#include "screens/iphone/SeasonsPickerView_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UINavigationController_iPhone.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/activity/ShadeBezelActivityView.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/FavouriteShows.h"
#include "toolkit/controllers/ShowPageLists.h"
#include "toolkit/controllers/WebPages.h"
#include "toolkit/controls/SeasonSelectorButton.h"
#include "toolkit/images/ImageResizer.h"
#include "toolkit/images/RemoteImage.h"

#include <algorithm>

namespace {

using Foundation::localizedString;

// The default context of the main thread, written through to the store file.
void saveShowToStore()
{
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackThreading::DS_contextForCurrentThread());
}

} // namespace

TVShowItemViewController_iPhone::TVShowItemViewController_iPhone() = default;

TVShowItemViewController_iPhone::~TVShowItemViewController_iPhone()
{
    m_episodesSection.reset();
    if (auto table = showTableView()) {
        table->setDelegate({});
        table->setDataSource({});
    }
}

void TVShowItemViewController_iPhone::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    auto self = this->self<TVShowItemViewController_iPhone>();
    setTitle(localizedString("TV show"));
    UIViewControllerAppearance::setLeftBarButtonItemWithTitle(self, localizedString("Back"));

    if (auto table = showTableView()) {
        table->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
        if (const auto& label = table->emptyResultLabel()) {
            label->setText(localizedString("There are no videos yet."));
            CoreGraphics::Rect frame = label->frame();
            frame.origin.y += EmptyLabelDrop;
            label->setFrame(frame);
        }
        table->setTableHeaderView(headerView());
    }

    m_updateOperationQueue = Foundation::OperationQueue::create();
    if (m_viewedShow) {
        std::optional<int32_t> season = m_viewedShow->seasonNumberToView();
        m_viewedSeason = season ? Foundation::Value(*season) : Foundation::Value();
    } else {
        m_viewedSeason = Foundation::Value();
    }
    if (auto model = dataModel())
        model->setTvShowDelegate(std::weak_ptr<DataModelTVShowDelegate>(self));

    std::weak_ptr<TVShowItemViewController_iPhone> weakSelf = self;
    auto toolbar = std::make_shared<UIKit::Toolbar>(CoreGraphics::Rect{0, 0, 320, UIKit::Toolbar::Height});
    toolbar->setTintColor(UIKit::Color::blackColor());
    auto space = std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::FixedSpace);
    space->setWidth(DoneSpaceWidth);
    auto done = std::make_shared<UIKit::BarButtonItem>(
        localizedString("Done"), UIKit::BarButtonItemStyle::Done, [weakSelf](const auto&) {
            if (auto page = weakSelf.lock())
                page->seasonSelectedButtonClicked();
        });
    toolbar->setItems({space, done});
    // The space puts "Done" at the bar's right end; a title longer than the English one would
    // be pushed past it, so the space gives way (the bar keeps 6 points at each edge and 10
    // between items).
    toolbar->layoutIfNeeded();
    if (auto doneView = toolbar->viewForItem(done)) {
        const CoreGraphics::Float room =
            toolbar->bounds().size.width - 2 * 6 - 10 - doneView->frame().size.width;
        space->setWidth(std::min(DoneSpaceWidth, room));
    }

    const Artwork* show = m_viewedShow.get();
    m_selectionPickerView = SeasonsPickerView_iPhone::create(
        {0, 0, 320, PickerHeight}, show ? show->seasonsCount() : 0, show ? show->lastViewedSeasonNumber() : 0,
        show && show->hasZeroSeason(), [weakSelf](const std::string&, int32_t season) {
            auto page = weakSelf.lock();
            if (!page)
                return;
            page->m_viewedSeason = Foundation::Value(season);
            if (page->m_viewedShow) {
                page->m_viewedShow->setLastViewedSeasonNumber(season == 0 ? -1 : season);
                saveShowToStore();
            }
        });
    if (auto field = fakeSeasonTextField()) {
        field->setInputView(m_selectionPickerView);
        field->setInputAccessoryView(toolbar);
    }
}

void TVShowItemViewController_iPhone::viewWillAppear(bool animated)
{
    ViewControllerExtended::viewWillAppear(animated);
    if (!m_viewedShow)
        return;
    reloadGrid();
    refreshNavigationButtons();
    if (m_memmoryWarningOccuared) {
        showDetailsForTVShow(m_viewedShow);
        reloadGrid();
        m_memmoryWarningOccuared = false;
    }
}

void TVShowItemViewController_iPhone::viewDidUnload()
{
    headerView.reset();
    showTitleLabel.reset();
    showCatsLabel.reset();
    showTableView.reset();
    fakeSeasonTextField.reset();
    selectSeasonButton.reset();
}

void TVShowItemViewController_iPhone::didReceiveMemoryWarning()
{
    ViewControllerExtended::didReceiveMemoryWarning();
    m_memmoryWarningOccuared = true;
}

void TVShowItemViewController_iPhone::showDetailsForTVShow(const std::shared_ptr<Artwork>& show)
{
    Foundation::checkMainThread();
    if (!show)
        return;
    m_viewedShow = show;
    refreshNavigationButtons();
    auto indicator = indicatorView();
    if (indicator)
        indicator->startAnimating();

    auto banner = bannerImageView();
    std::weak_ptr<ActivityIndicatorView> weakIndicator = indicator;
    auto stopIndicator = [weakIndicator] {
        if (auto spinner = weakIndicator.lock())
            spinner->stopAnimating();
    };
    const std::string address = show->bannerURL();
    if (banner && !address.empty()) {
        std::weak_ptr<UIKit::ImageView> weakBanner = banner;
        RemoteImage::setImageWithURL(
            banner, address, nullptr,
            [weakBanner, stopIndicator](const std::shared_ptr<UIKit::Image>& image) {
                if (auto view = weakBanner.lock())
                    view->setImage(ImageResizer::resizeImage(image, BannerLength));
                stopIndicator();
            },
            [weakBanner, stopIndicator](const Foundation::ErrorPtr&) {
                if (auto view = weakBanner.lock())
                    view->setImage(UIKit::Image::imageNamed("BannerNoImg"));
                stopIndicator();
            });
    } else {
        if (banner)
            banner->setImage(UIKit::Image::imageNamed("BannerNoImg"));
        stopIndicator();
    }

    if (auto label = showTitleLabel())
        label->setText(show->title());
    if (auto label = showCatsLabel())
        label->setText(showGenreText(*show));
    updateViewedSeason();
}

void TVShowItemViewController_iPhone::updateViewedSeason()
{
    Foundation::checkMainThread();
    if (m_viewedSeason.isNull())
        m_viewedSeason = Foundation::Value(1);
    auto table = showTableView();
    m_episodesSection = EpisodeSection::create<EpisodeSection_iPhone>(table, self<ViewControllerExtended>(),
                                                                      m_viewedShow, m_viewedSeason);
    reloadGrid();

    auto seasonButton = selectSeasonButton();
    if (!seasonButton)
        return;
    seasonButton->setTitle(Foundation::format("%@ %@", localizedString("Season"), m_viewedSeason),
                           UIKit::ControlStateNormal);
    CoreGraphics::Rect frame = seasonButton->frame();
    frame.origin.x = SeasonButtonRight - frame.size.width;
    seasonButton->setFrame(frame);

    auto more = moreButton();
    if (!more)
        return;
    CoreGraphics::Rect moreFrame = more->frame();
    moreFrame.origin.x = frame.origin.x - MoreButtonGap;
    more->setFrame(moreFrame);
    for (const auto& label : {showTitleLabel(), showCatsLabel()}) {
        if (!label)
            continue;
        CoreGraphics::Rect labelFrame = label->frame();
        labelFrame.size.width = moreFrame.origin.x - TitleGap - labelFrame.origin.x;
        label->setFrame(labelFrame);
    }
}

void TVShowItemViewController_iPhone::updateTVshowInfo()
{
    Foundation::checkMainThread();
    auto model = dataModel();
    if (!m_viewedShow || !model)
        return;
    // The request remembers what it was sent for: the answer is stored under these, whatever
    // the page shows by the time it arrives.
    const Foundation::Value showId(m_viewedShow->backendId());
    const Foundation::Value season = m_viewedSeason.isNull() ? Foundation::Value(1) : m_viewedSeason;
    if (!UpdateCacheModel::needUpdateForTVShowId(showId, season)) {
        Foundation::log("TVShow info taken from cache!");
        return;
    }
    ShadeBezelActivityView::activityViewForView(view(), localizedString("Loading..."));
    ++m_requestsInFlight;
    navigationItem()->setRightBarButtonItem(nullptr);
    const bool showErrors = !UpdateCacheModel::tvShowWasUpdated(showId, season);
    std::weak_ptr<TVShowItemViewController_iPhone> weakSelf = self<TVShowItemViewController_iPhone>();
    model->server()->requestTVshowDetailsForId(
        showId, season, showErrors, [weakSelf, showId, season](std::optional<Foundation::Dictionary> answer) {
            auto page = weakSelf.lock();
            if (!page)
                return;
            --page->m_requestsInFlight;
            if (answer)
                page->storeDetails(showId, *answer, season);
            else
                page->detailsRequestEnded();
        });
}

void TVShowItemViewController_iPhone::storeDetails(const Foundation::Value& showId,
                                                   const Foundation::Dictionary& details,
                                                   const Foundation::Value& season)
{
    auto model = dataModel();
    if (!model) {
        detailsRequestEnded();
        return;
    }
    // The catalogue model has one show delegate, the page that loaded last; this page may no
    // longer be it, so the save's own completion tells the page that asked.
    std::weak_ptr<TVShowItemViewController_iPhone> weakSelf = self<TVShowItemViewController_iPhone>();
    DataStack::saveWithBlock(
        [model, showId, details, season](const DataStack::Context& context) {
            model->updateTVShowWithId(showId, details, season, context);
        },
        [weakSelf, showId](bool, const Foundation::ErrorPtr&) {
            if (auto page = weakSelf.lock())
                page->tvShowInfoUpdated(showId);
        });
}

void TVShowItemViewController_iPhone::detailsRequestEnded()
{
    // One overlay exists at a time: a later page's own overlay is not this page's to remove.
    auto overlay = ShadeActivityView::currentActivityView();
    if (overlay && overlay->originalView() == view())
        ShadeBezelActivityView::removeViewAnimated(true);
    refreshNavigationButtons();
}

void TVShowItemViewController_iPhone::tvShowInfoUpdated(const Foundation::Value& tvShowId)
{
    if (!m_viewedShow || tvShowId.intValue() != m_viewedShow->backendId())
        return;
    detailsRequestEnded();
    showDetailsForTVShow(m_viewedShow);
    reloadGrid();
}

void TVShowItemViewController_iPhone::refreshNavigationButtons()
{
    if (!m_viewedShow)
        return;
    const bool favorite = m_viewedShow->inFavorite();
    // The icons stay away while a details request of this page runs (an appearance during the
    // push would bring them back over the loading overlay).
    if (m_requestsInFlight == 0)
        UIViewControllerAppearance::setRightButtonsWithImages(
            self<UIKit::ViewController>(),
            {UIKit::Image::imageNamed(favorite ? "navigationRemoveFromFavButton"
                                               : "navigationAddToFavButton"),
             UIKit::Image::imageNamed("Nav_ShareButton")},
            {favorite ? "removeFromFavButtonClicked:" : "watchLaterButtonClicked:",
             "reportProblemButtonClicked"});
    if (m_favMode && !favorite)
        if (auto navigation = navigationController())
            navigation->popToRootViewControllerAnimated(true);
}

void TVShowItemViewController_iPhone::selectSeasonButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (m_selectionPickerView && m_viewedShow)
        m_selectionPickerView->updateDataSource(m_viewedShow->seasonsCount(), m_viewedShow->hasZeroSeason(),
                                                m_viewedShow->lastViewedSeasonNumber());
    if (auto field = fakeSeasonTextField())
        field->becomeFirstResponder();
}

void TVShowItemViewController_iPhone::seasonSelectedButtonClicked()
{
    updateViewedSeason();
    updateTVshowInfo();
    if (auto field = fakeSeasonTextField())
        field->resignFirstResponder();
    reloadGrid();
}

void TVShowItemViewController_iPhone::moreDescriptionButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (!m_viewedShow)
        return;
    auto screen = std::make_shared<FullDescriptionViewController_iPhone>();
    screen->setArtworkTitle(m_viewedShow->title());
    screen->setArtworkDescription(m_viewedShow->descr());
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void TVShowItemViewController_iPhone::watchLaterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    changeFavorite(true);
}

void TVShowItemViewController_iPhone::removeFromFavButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    changeFavorite(false);
}

void TVShowItemViewController_iPhone::changeFavorite(bool favorite)
{
    if (!m_viewedShow)
        return;
    std::shared_ptr<UIKit::View> window = AppDelegate::sharedDelegate()->window();
    FavouriteShows::setFavourite(*m_viewedShow, favorite, window ? window : view()->window());
    refreshNavigationButtons();
}

void TVShowItemViewController_iPhone::hideAlert()
{
    ShadeBezelActivityView::removeViewAnimated(true);
}

void TVShowItemViewController_iPhone::reportProblemButtonClicked()
{
    if (!m_viewedShow)
        return;
    auto family = DeviceFamily_iPhone::current();
    if (!family || !family->tabBarController_iPhone())
        return;
    auto report = std::make_shared<ReportProblemViewController_iPhone>();
    report->setWebURL(WebPages::reportProblemAddress("tv", m_viewedShow->backendId()));
    auto navigation =
        UIKit::NavigationController::withRootViewController<UINavigationController_iPhone>(report);
    family->tabBarController_iPhone()->presentViewController(navigation, true);
}

void TVShowItemViewController_iPhone::leftBarButtonClicked()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void TVShowItemViewController_iPhone::reloadGrid()
{
    if (auto table = showTableView())
        table->reloadData();
}

int TVShowItemViewController_iPhone::numberOfRowsInSection(UIKit::TableView& tableView, int)
{
    return m_episodesSection ? m_episodesSection->numberOfRowsInSection(tableView, 0) : 0;
}

std::shared_ptr<UIKit::TableViewCell>
TVShowItemViewController_iPhone::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                       const UIKit::IndexPath& indexPath)
{
    return m_episodesSection ? m_episodesSection->cellForRowAtIndexPath(tableView, {0, indexPath.row})
                             : nullptr;
}

std::optional<UIKit::TableViewDelegate::Float>
TVShowItemViewController_iPhone::heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                         const UIKit::IndexPath& indexPath)
{
    if (!m_episodesSection)
        return std::nullopt;
    return m_episodesSection->heightForRowAtIndexPath(tableView, {0, indexPath.row});
}

void TVShowItemViewController_iPhone::didSelectRowAtIndexPath(UIKit::TableView& tableView,
                                                              const UIKit::IndexPath& indexPath)
{
    if (m_episodesSection)
        m_episodesSection->didSelectRowAtIndexPath(tableView, {0, indexPath.row});
}

void TVShowItemViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<TVShowItemViewController_iPhone>();
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "selectSeasonButtonClicked:", &TVShowItemViewController_iPhone::selectSeasonButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "moreDescriptionButtonClicked:", &TVShowItemViewController_iPhone::moreDescriptionButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "watchLaterButtonClicked:", &TVShowItemViewController_iPhone::watchLaterButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "removeFromFavButtonClicked:", &TVShowItemViewController_iPhone::removeFromFavButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "seasonSelectedButtonClicked", &TVShowItemViewController_iPhone::seasonSelectedButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "reportProblemButtonClicked", &TVShowItemViewController_iPhone::reportProblemButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>(
        "leftBarButtonClicked", &TVShowItemViewController_iPhone::leftBarButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPhone>("hideAlert",
                                                             &TVShowItemViewController_iPhone::hideAlert);
}
