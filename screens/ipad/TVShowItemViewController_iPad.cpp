#include "screens/ipad/TVShowItemViewController_iPad.h"

#include "app/Artwork.h"
#include "app/Category.h"
#include "app/DataModel.h"
#include "app/DeviceFamily.h"
#include "app/ServerModel.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PopoverArrowDirection.h"
#include "platform/uikit/StringDrawing.h"
#include "screens/ipad/SeasonPopoverContentVC.h"
#include "screens/ipad/WebViewPopupVC.h"
#include "toolkit/activity/ShadeBezelActivityView.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/controllers/FavouriteShows.h"
#include "toolkit/controllers/ShowPageLists.h"
#include "toolkit/controllers/WebPages.h"
#include "toolkit/images/RemoteImage.h"

#include <algorithm>
#include <cmath>

namespace {

bool isPortraitOrientation(UIKit::InterfaceOrientation orientation)
{
    return orientation == 1 || orientation == 2;
}

void showNoBanner(const std::shared_ptr<ArtworkHeaderViewController>& header)
{
    if (auto banner = header->bannerImageView())
        banner->setImage(UIKit::Image::imageNamed("BannerNoImg"));
    if (auto spinner = header->activityIndicatorView())
        spinner->stopAnimating();
}

// Width of a top-bar button for its title: the title in the buttons' font plus the padding.
CoreGraphics::Float titledButtonWidth(const UIKit::Button& button)
{
    std::optional<std::string> title = button.titleForState(UIKit::ControlStateNormal);
    if (!title || title->empty())
        return TVShowItemViewController_iPad::ButtonPadding;
    auto font = UIKit::Font::fontWithName("HelveticaNeue-Bold", 12);
    return UIKit::sizeWithFont(*title, *font, CoreGraphics::Size{500, 34}, UIKit::LineBreakMode::WordWrap)
               .width +
           TVShowItemViewController_iPad::ButtonPadding;
}

} // namespace

TVShowItemViewController_iPad::TVShowItemViewController_iPad()
    : m_headerDetailsVC(std::make_shared<ArtworkHeaderViewController>())
{
}

TVShowItemViewController_iPad::~TVShowItemViewController_iPad()
{
    if (m_episodesSection && m_episodesSection->fetchController())
        m_episodesSection->fetchController()->setDelegate({});
    m_episodesSection.reset();
    if (auto table = episodesTableView()) {
        table->setDelegate({});
        table->setDataSource({});
    }
}

void TVShowItemViewController_iPad::viewDidLoad()
{
    Foundation::checkMainThread();
    ViewControllerExtended::viewDidLoad();
    auto self = this->self<TVShowItemViewController_iPad>();
    auto table = episodesTableView();
    if (table) {
        // Pulling the grid down past its top shows the header's dark colour, not a gap.
        auto pullArea = std::make_shared<UIKit::View>(CoreGraphics::Rect{
            0, -table->frame().height(), view()->frame().width(), table->frame().height()});
        pullArea->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
        pullArea->setBackgroundColor(UIColorVelk::colorWithHexString("292c2e"));
        table->addSubview(pullArea);
        table->setTableHeaderView(m_headerDetailsVC->view());
        if (const auto& empty = table->emptyResultLabel()) {
            empty->setText(Foundation::localizedString("There are no videos yet."));
            auto frame = empty->frame();
            frame.origin.y += EmptyResultLabelOffset;
            empty->setFrame(frame);
        }
        table->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
    }
    m_headerDetailsVC->hideSelectorButton();
    if (auto model = dataModel())
        model->setTvShowDelegate(std::weak_ptr<DataModelTVShowDelegate>(self));
    showDetailsForTVShow(m_viewedShow);
    if (m_viewedShow)
        setViewedSeason(m_viewedShow->seasonNumberToView()
                            ? Foundation::Value(*m_viewedShow->seasonNumberToView())
                            : Foundation::Value());
    if (auto spinner = m_headerDetailsVC->activityIndicatorView())
        spinner->startAnimating();
    m_headerDetailsVC->addLatestEpisodeButtonTarget(self, "seasonSelectorButtonClicked:");
    if (auto back = std::dynamic_pointer_cast<UIKit::Button>(view()->viewWithTag(BackButtonTag)))
        back->setTitle(Foundation::localizedString("Back"), UIKit::ControlStateNormal);
}

void TVShowItemViewController_iPad::viewWillAppear(bool animated)
{
    ViewControllerExtended::viewWillAppear(animated);
    willRotateToInterfaceOrientation(orientation(), 0);
    if (!m_viewedShow)
        return;
    refreshFavoriteStatus();
    updateLibraryButtonStatus();
    if (m_memmoryWarningOccuared) {
        showDetailsForTVShow(m_viewedShow);
        reloadGrid();
        m_memmoryWarningOccuared = false;
    }
}

void TVShowItemViewController_iPad::viewDidUnload()
{
    navigationView.reset();
    reportButton.reset();
    episodesTableView.reset();
    libraryButton.reset();
    ViewControllerExtended::viewDidUnload();
}

void TVShowItemViewController_iPad::didReceiveMemoryWarning()
{
    ViewControllerExtended::didReceiveMemoryWarning();
    m_memmoryWarningOccuared = true;
}

void TVShowItemViewController_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                                     double duration)
{
    ViewControllerExtended::willRotateToInterfaceOrientation(orientation, duration);
    if (m_yellowPopoverController && m_yellowPopoverController->identifier() == SeasonPopoverIdentifier)
        m_yellowPopoverController->dismissPopoverAnimated(true);
    const bool portrait = isPortraitOrientation(orientation);
    const auto& header = m_headerDetailsVC;
    if (auto ribbon = header->ribbonImageView())
        ribbon->setAlpha(portrait ? 0 : 1);
    auto description = header->descriptionView();
    if (description)
        description->setAlpha(portrait ? 1 : 0);
    CoreGraphics::Size size = portrait ? PortraitHeaderSize : LandscapeHeaderSize;
    if (auto banner = header->bannerContainerView())
        banner->setFrame({0, 0, size.width, size.height});
    // Upright the description lies below the banner and belongs to the header's height.
    CoreGraphics::Float height = size.height;
    if (portrait && description)
        height = std::max(height, description->frame().maxY());
    // The details lie right of the banner, inside the header as wide as the grid.
    auto table = episodesTableView();
    header->view()->setFrame({0, 0, table ? table->frame().width() : size.width, height});
    if (auto details = header->detailsContainerView(); details && header->bannerImageView()) {
        auto frame = details->frame();
        frame.origin.x = header->bannerImageView()->frame().width();
        details->setFrame(frame);
    }
    if (table) {
        table->setTableHeaderView(header->view());
        table->reloadData();
        table->setContentOffset({0, 0}, false);
    }
    updateLibraryButtonStatus();
}

void TVShowItemViewController_iPad::showDetailsForTVShow(const std::shared_ptr<Artwork>& show)
{
    Foundation::checkMainThread();
    if (!show)
        return;
    m_viewedShow = show;
    const auto& header = m_headerDetailsVC;
    if (auto spinner = header->activityIndicatorView())
        spinner->startAnimating();
    std::string banner = show->bannerURL();
    if (!banner.empty()) {
        std::weak_ptr<ArtworkHeaderViewController> weakHeader = header;
        RemoteImage::setImageWithURL(
            header->bannerImageView(), banner, nullptr,
            [weakHeader](const std::shared_ptr<UIKit::Image>&) {
                if (auto shown = weakHeader.lock(); shown && shown->activityIndicatorView())
                    shown->activityIndicatorView()->stopAnimating();
            },
            [weakHeader](const Foundation::ErrorPtr&) {
                if (auto shown = weakHeader.lock())
                    showNoBanner(shown);
            });
    } else {
        showNoBanner(header);
    }
    for (const auto& label : {header->titleLabel(), header->titleLabel2()})
        if (label)
            label->setText(show->title());
    std::string genres = showGenreText(*show);
    for (const auto& label : {header->catsLabel(), header->catsLabel2()})
        if (label)
            label->setText(genres);
    if (auto text = header->descriptionTextView())
        text->setText(show->descr());
    updateLibraryButtonStatus();
    updateViewedSeason();
}

void TVShowItemViewController_iPad::updateViewedSeason()
{
    Foundation::checkMainThread();
    if (m_viewedSeason.isNull())
        m_viewedSeason = Foundation::Value(1);
    const auto& header = m_headerDetailsVC;
    std::string title = Foundation::format("%@ %@", Foundation::localizedString("Season"), m_viewedSeason);
    if (auto button = header->latestEpisodeButtonPortrait()) {
        button->setTitle(title, UIKit::ControlStateNormal);
        auto frame = button->frame();
        frame.origin.x = PortraitSeasonButtonRight - frame.width();
        button->setFrame(frame);
    }
    if (auto button = header->latestEpisodeButtonLandscape()) {
        button->setTitle(title, UIKit::ControlStateNormal);
        if (auto details = header->detailsContainerView()) {
            auto centre = button->center();
            centre.x = std::ceil(details->frame().width() * 0.5);
            button->setCenter(centre);
        }
    }
    if (m_episodesSection && m_episodesSection->fetchController())
        m_episodesSection->fetchController()->setDelegate({});
    auto table = episodesTableView();
    m_episodesSection =
        EpisodeSection::create(table, self<ViewControllerExtended>(), m_viewedShow, m_viewedSeason);
    reloadGrid();
}

void TVShowItemViewController_iPad::updateTVshowInfo()
{
    requestDetails(false);
}

void TVShowItemViewController_iPad::updateTVshowInfoForLatestEpisode()
{
    requestDetails(true);
}

void TVShowItemViewController_iPad::requestDetails(bool forLatestEpisode)
{
    Foundation::checkMainThread();
    auto model = dataModel();
    if (!m_viewedShow || !model)
        return;
    // The show and the season of this moment: the answer belongs to them, even when the user
    // has chosen another season (or the page has another show) by the time it arrives.
    const Foundation::Value showId(m_viewedShow->backendId());
    const Foundation::Value season = m_viewedSeason;
    if (!UpdateCacheModel::needUpdateForTVShowId(showId, season)) {
        if (forLatestEpisode && m_episodesSection)
            m_episodesSection->watchLatestEpisode();
        Foundation::log("TVShow info taken from cache");
        return;
    }
    m_loadingOverlay =
        ShadeBezelActivityView::activityViewForView(view(), Foundation::localizedString("Loading..."));
    if (auto bar = navigationView())
        view()->bringSubviewToFront(bar);
    for (const auto& button : {reportButton(), libraryButton()})
        if (button)
            button->setAlpha(0);
    const bool showErrors = !UpdateCacheModel::tvShowWasUpdated(showId, season);
    std::weak_ptr<TVShowItemViewController_iPad> weakPage = self<TVShowItemViewController_iPad>();
    std::weak_ptr<DataModel> weakModel = model;
    model->server()->requestTVshowDetailsForId(
        showId, season, showErrors,
        [weakPage, weakModel, showId, season,
         forLatestEpisode](const std::optional<Foundation::Dictionary>& response) {
            auto page = weakPage.lock();
            if (!page)
                return;
            if (!response) {
                page->unlock();
                return;
            }
            auto model = weakModel.lock();
            if (!model)
                return;
            // The model tells only its one delegate; this page learns of its own answer here
            // when another page has become that delegate meanwhile.
            auto stored = [weakPage, weakModel, forLatestEpisode] {
                auto page = weakPage.lock();
                auto model = weakModel.lock();
                if (!page || (model && model->tvShowDelegate() == page))
                    return;
                page->restoreAfterDetails();
                if (forLatestEpisode && page->m_episodesSection)
                    page->m_episodesSection->watchLatestEpisode();
            };
            if (forLatestEpisode)
                model->updateTVShowForLatestEpisodeWithId(showId, *response, season, stored);
            else
                model->updateTVShowWithId(showId, *response, season, stored);
        });
}

void TVShowItemViewController_iPad::unlock()
{
    // Overlays are one at a time: a later page's overlay may have replaced this page's, and it
    // stays until that page's own answer.
    if (auto overlay = m_loadingOverlay.lock();
        overlay && overlay == ShadeActivityView::currentActivityView())
        ShadeBezelActivityView::removeViewAnimated(true);
    m_loadingOverlay.reset();
    for (const auto& button : {reportButton(), libraryButton()})
        if (button)
            button->setAlpha(1);
}

void TVShowItemViewController_iPad::restoreAfterDetails()
{
    unlock();
    showDetailsForTVShow(m_viewedShow);
    reloadGrid();
}

void TVShowItemViewController_iPad::tvShowInfoUpdated(const Foundation::Value& tvShowId)
{
    if (!m_viewedShow || tvShowId.intValue() != m_viewedShow->backendId())
        return;
    restoreAfterDetails();
}

void TVShowItemViewController_iPad::tvShowInfoForLatestEpisodeUpdated(const Foundation::Value& tvShowId)
{
    if (!m_viewedShow || tvShowId.intValue() != m_viewedShow->backendId())
        return;
    restoreAfterDetails();
    if (m_episodesSection)
        m_episodesSection->watchLatestEpisode();
}

void TVShowItemViewController_iPad::latestEpisodeButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (!m_episodesSection || !m_viewedShow)
        return;
    m_viewedSeason = Foundation::Value(m_viewedShow->seasonsCount());
    updateViewedSeason();
    updateTVshowInfoForLatestEpisode();
    reloadGrid();
}

void TVShowItemViewController_iPad::seasonSelectorButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    Foundation::checkMainThread();
    if (!m_viewedShow)
        return;
    auto list = std::make_shared<SeasonPopoverContentVC>(m_viewedShow->seasonsCount(), m_viewedSeason,
                                                         m_viewedShow->hasZeroSeason());
    list->setDelegate(std::weak_ptr<SeasonPopoverDelegate>(self<TVShowItemViewController_iPad>()));
    m_yellowPopoverController = std::make_shared<APPopoverController>(list);
    m_yellowPopoverController->setIdentifier(SeasonPopoverIdentifier);
    const auto& anchorView = m_headerDetailsVC->selectorHeaderView();
    CoreGraphics::Rect anchor = anchorView && episodesTableView()
                                    ? episodesTableView()->convertRectToView(anchorView->frame(), view())
                                    : CoreGraphics::Rect{};
    const bool portrait = isPortraitOrientation(orientation());
    CoreGraphics::Float y =
        anchor.origin.y + anchor.height() - (portrait ? PortraitPopoverLift : LandscapePopoverLift);
    float arrowXOffset = portrait ? PortraitArrowXOffset : LandscapeArrowXOffset;
    // The arrow points at the middle of the season button the orientation shows, wherever its
    // title has made it end: the anchor line is placed so that its middle, moved by the
    // background's arrow offset, falls there.
    auto button = portrait ? m_headerDetailsVC->latestEpisodeButtonPortrait()
                           : m_headerDetailsVC->latestEpisodeButtonLandscape();
    CoreGraphics::Float x = portrait ? PortraitPopoverX : LandscapePopoverX;
    if (button && button->superview())
        x = button->convertRectToView(button->bounds(), view()).midX() - PopoverAnchorWidth / 2 -
            arrowXOffset;
    m_yellowPopoverController->setPopoverBgImage("Popover_SeasonBg_iPad", {332, 289}, arrowXOffset);
    m_yellowPopoverController->presentPopoverFromRect({x, y, PopoverAnchorWidth, 0}, view(),
                                                      UIKit::PopoverArrowDirectionUp, true);
}

void TVShowItemViewController_iPad::didSelectSeason(const Foundation::Value& season)
{
    Foundation::checkMainThread();
    m_viewedSeason = season;
    dismissPopover();
    updateViewedSeason();
    updateTVshowInfo();
    reloadGrid();
    if (!m_viewedShow)
        return;
    int32_t number = season.intValue();
    m_viewedShow->setLastViewedSeasonNumber(number == 0 ? -1 : number);
    saveShow();
}

void TVShowItemViewController_iPad::dismissPopover()
{
    if (m_yellowPopoverController)
        m_yellowPopoverController->dismissPopoverAnimated(true);
}

void TVShowItemViewController_iPad::updateLibraryButtonStatus()
{
    const CoreGraphics::Float right =
        isPortraitOrientation(orientation()) ? PortraitButtonsRight : LandscapeButtonsRight;
    auto report = reportButton();
    auto library = libraryButton();
    if (report)
        report->setTitle(Foundation::localizedString("Report a problem"), UIKit::ControlStateNormal);
    if (library)
        library->setTitle(tvShowInFavorite() ? Foundation::localizedString("Remove from library")
                                             : Foundation::localizedString("Add to library"),
                          UIKit::ControlStateNormal);
    CoreGraphics::Float reportX = right;
    if (report) {
        auto frame = report->frame();
        frame.size.width = titledButtonWidth(*report);
        frame.origin.x = right - frame.width();
        report->setFrame(frame);
        reportX = frame.origin.x;
    }
    if (library) {
        auto frame = library->frame();
        frame.size.width = titledButtonWidth(*library);
        frame.origin.x = reportX - 1 - frame.width();
        library->setFrame(frame);
    }
}

void TVShowItemViewController_iPad::refreshFavoriteStatus()
{
    if (!m_favMode || tvShowInFavorite())
        return;
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

bool TVShowItemViewController_iPad::tvShowInFavorite() const
{
    return m_viewedShow && m_viewedShow->inFavorite();
}

void TVShowItemViewController_iPad::libararyButtonClicked(const std::shared_ptr<Foundation::Object>& sender)
{
    if (tvShowInFavorite())
        removeFromFavButtonClicked(sender);
    else
        watchLaterButtonClicked(sender);
    updateLibraryButtonStatus();
}

void TVShowItemViewController_iPad::watchLaterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (m_viewedShow)
        FavouriteShows::setFavourite(*m_viewedShow, true, confirmationHost());
}

void TVShowItemViewController_iPad::removeFromFavButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (!m_viewedShow)
        return;
    FavouriteShows::setFavourite(*m_viewedShow, false, confirmationHost());
    if (m_favMode)
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
}

std::shared_ptr<UIKit::View> TVShowItemViewController_iPad::confirmationHost()
{
    if (auto family = DeviceFamily::current())
        if (auto container = family->rootViewController())
            return container->view();
    return view();
}

void TVShowItemViewController_iPad::hideAlert()
{
    ShadeBezelActivityView::removeViewAnimated(true);
}

void TVShowItemViewController_iPad::reportAProblemButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (!m_viewedShow)
        return;
    WebViewPopupVC::showWithTitle(Foundation::localizedString("Report a problem"),
                                  WebPages::reportProblemAddress(m_viewedShow->type() != 0 ? "tv" : "movie",
                                                                 m_viewedShow->backendId()));
}

void TVShowItemViewController_iPad::saveShow() const
{
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackThreading::DS_contextForCurrentThread());
}

void TVShowItemViewController_iPad::reloadGrid()
{
    if (auto table = episodesTableView())
        table->reloadData();
}

int TVShowItemViewController_iPad::numberOfRowsInSection(UIKit::TableView& tableView, int)
{
    return m_episodesSection ? m_episodesSection->numberOfRowsInSection(tableView, 0) : 0;
}

std::shared_ptr<UIKit::TableViewCell>
TVShowItemViewController_iPad::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                     const UIKit::IndexPath& indexPath)
{
    if (!m_episodesSection)
        return nullptr;
    return m_episodesSection->cellForRowAtIndexPath(tableView,
                                                    UIKit::IndexPath::indexPathForRow(indexPath.row, 0));
}

std::optional<UIKit::Float>
TVShowItemViewController_iPad::heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                       const UIKit::IndexPath& indexPath)
{
    if (!m_episodesSection)
        return std::nullopt;
    return m_episodesSection->heightForRowAtIndexPath(tableView,
                                                      UIKit::IndexPath::indexPathForRow(indexPath.row, 0));
}

std::optional<UIKit::Float> TVShowItemViewController_iPad::heightForHeaderInSection(UIKit::TableView&, int)
{
    return SectionHeaderHeight;
}

std::shared_ptr<UIKit::View> TVShowItemViewController_iPad::viewForHeaderInSection(UIKit::TableView&, int)
{
    return m_headerDetailsVC->selectorHeaderView();
}

void TVShowItemViewController_iPad::didSelectRowAtIndexPath(UIKit::TableView& tableView,
                                                            const UIKit::IndexPath& indexPath)
{
    if (m_episodesSection)
        m_episodesSection->didSelectRowAtIndexPath(tableView,
                                                   UIKit::IndexPath::indexPathForRow(indexPath.row, 0));
}

void TVShowItemViewController_iPad::registerNibBindings()
{
    Runtime::registerClass<TVShowItemViewController_iPad>();
    Runtime::registerAction<TVShowItemViewController_iPad>(
        "seasonSelectorButtonClicked:", &TVShowItemViewController_iPad::seasonSelectorButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPad>(
        "libararyButtonClicked:", &TVShowItemViewController_iPad::libararyButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPad>(
        "reportAProblemButtonClicked:", &TVShowItemViewController_iPad::reportAProblemButtonClicked);
    Runtime::registerAction<TVShowItemViewController_iPad>(
        "latestEpisodeButtonClicked:", &TVShowItemViewController_iPad::latestEpisodeButtonClicked);
}
