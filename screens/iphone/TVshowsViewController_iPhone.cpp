#include "screens/iphone/TVshowsViewController_iPhone.h"

#include "app/Artwork.h"
#include "app/DataModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "screens/iphone/FilteViewController_Iphone.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/AlertsView.h"
#include "toolkit/controls/ServerAlertBanner.h"

namespace {

const ServerAlertBanner::Slide PhoneBannerSlide{
    .shownY = TVshowsViewController_iPhone::BannerShownY,
    .width = TVshowsViewController_iPhone::BannerWidth,
    .duration = TVshowsViewController_iPhone::BannerDuration,
    .showCurve = UIKit::ViewAnimationOptionCurveEaseIn,
    .hideCurve = UIKit::ViewAnimationOptionCurveEaseInOut,
};

} // namespace

TVshowsViewController_iPhone::TVshowsViewController_iPhone() : Named(Style::Plain) {}

TVshowsViewController_iPhone::~TVshowsViewController_iPhone()
{
    if (auto field = searchTextField())
        field->setDelegate({});
}

void TVshowsViewController_iPhone::viewDidLoad()
{
    CommonTableVC_iPhone::viewDidLoad();
    auto self = this->self<TVshowsViewController_iPhone>();
    if (auto field = searchTextField())
        field->setDelegate(std::weak_ptr<UIKit::TextFieldDelegate>(self));
    if (auto panel = searchView()) {
        double screenHeight = UIKit::Screen::mainScreen()->bounds().size.height;
        panel->setFrame({0, screenHeight, 320, panel->frame().size.height});
        view()->addSubview(panel);
        setSearchPanelHidden(true, false);
    }
    auto banner = alertsView();
    if (banner && loadingView())
        view()->insertSubviewBelowSubview(banner, loadingView());
    bool alertExists = ServerAlertBanner::prepare(banner, std::weak_ptr<AlertsViewDelegate>(self));
    showAlertView(alertExists, false);

    std::weak_ptr<TVshowsViewController_iPhone> weakSelf = self;
    auto observe = [&](const char* name, void (TVshowsViewController_iPhone::*method)()) {
        m_observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
            name, {}, [weakSelf, method](const Foundation::Notification&) {
                if (auto screen = weakSelf.lock())
                    ((*screen).*method)();
            }));
    };
    m_observers.clear();
    observe(UIKit::KeyboardWillShowNotification, &TVshowsViewController_iPhone::keyBoardWillShow);
    observe(UIKit::KeyboardWillHideNotification, &TVshowsViewController_iPhone::keyBoardWillHide);
    observe(UIKit::TextFieldTextDidChangeNotification, &TVshowsViewController_iPhone::searchTextChanged);
    observe(kFirstBaseUpdateStartedNotification, &TVshowsViewController_iPhone::firstUpdateStarted);
    observe(kFirstBaseUpdateFailedNotification, &TVshowsViewController_iPhone::firstUpdateFinished);
    observe(kTVShowBaseUpdateFinishedNotification, &TVshowsViewController_iPhone::firstUpdateFinished);
    setTitle(Foundation::Bundle::mainBundle()->localizedString("TV shows", "", ""));

    m_TVShowSection = TVShowSection::create<TVShowSection_IPhone>(tableView(), navigationController());

    UIViewControllerAppearance::setLeftBarButtonItemWithImage(
        self, UIKit::Image::imageNamed("Nav_SearchButton_IPhone"), nullptr);
    UIViewControllerAppearance::setRightBarButtonItemWithImage(
        self, UIKit::Image::imageNamed("Nav_FilterButton_Iphone"), nullptr);
    if (auto table = tableView())
        table->reloadData();
}

void TVshowsViewController_iPhone::viewWillAppear(bool animated)
{
    CommonTableVC_iPhone::viewWillAppear(animated);
    if (auto field = searchTextField()) {
        field->setText("");
        field->resignFirstResponder();
    }
    searchTextChanged();
}

void TVshowsViewController_iPhone::showArtwork(const std::shared_ptr<Artwork>& artwork)
{
    if (m_TVShowSection)
        m_TVShowSection->showDetailsForArtwork(artwork);
}

void TVshowsViewController_iPhone::showCurrentServerAlert()
{
    std::weak_ptr<TVshowsViewController_iPhone> weakSelf = self<TVshowsViewController_iPhone>();
    ServerAlertBanner::showCurrentServerAlert(alertsView(), BannerShownY, [weakSelf](bool show) {
        if (auto screen = weakSelf.lock())
            screen->showAlertView(show, true);
    });
}

void TVshowsViewController_iPhone::showAlertView(bool show, bool animated)
{
    std::weak_ptr<TVshowsViewController_iPhone> weakSelf = self<TVshowsViewController_iPhone>();
    ServerAlertBanner::showAlertView(alertsView(), show, animated, PhoneBannerSlide, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->showCurrentServerAlert();
    });
}

void TVshowsViewController_iPhone::leftBarButtonClicked()
{
    if (auto field = searchTextField())
        field->becomeFirstResponder();
}

void TVshowsViewController_iPhone::rightBarButtonClicked()
{
    auto filter = std::make_shared<FilteViewController_Iphone>(ArtworkTypeTVShow);
    filter->setFilterOwner(self<Foundation::Object>());
    if (auto navigation = navigationController())
        navigation->pushViewController(filter, true);
}

void TVshowsViewController_iPhone::keyBoardWillShow()
{
    setSearchPanelHidden(false, true);
}

void TVshowsViewController_iPhone::keyBoardWillHide()
{
    setSearchPanelHidden(true, true);
}

void TVshowsViewController_iPhone::searchTextChanged()
{
    if (!m_TVShowSection)
        return;
    auto field = searchTextField();
    m_TVShowSection->updateFetchedResultsController(field ? field->text() : std::string());
}

void TVshowsViewController_iPhone::refreshFilter()
{
    searchTextChanged();
}

void TVshowsViewController_iPhone::firstUpdateStarted()
{
    showLoadingView(true);
}

void TVshowsViewController_iPhone::firstUpdateFinished()
{
    showLoadingView(false);
}

void TVshowsViewController_iPhone::openAlertURL(const std::string& link)
{
    if (auto url = Foundation::URL::fromString(link))
        UIKit::Application::sharedApplication()->openURL(*url);
}

void TVshowsViewController_iPhone::closeAlertView()
{
    showAlertView(false, true);
}

bool TVshowsViewController_iPhone::textFieldShouldClear(UIKit::TextField&)
{
    return true;
}

bool TVshowsViewController_iPhone::textFieldShouldReturn(UIKit::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}

void TVshowsViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<TVshowsViewController_iPhone>();
    Runtime::registerAction<TVshowsViewController_iPhone>(
        "leftBarButtonClicked", &TVshowsViewController_iPhone::leftBarButtonClicked);
    Runtime::registerAction<TVshowsViewController_iPhone>(
        "rightBarButtonClicked", &TVshowsViewController_iPhone::rightBarButtonClicked);
    Runtime::registerMethod(
        staticClassName(), "refreshFilter",
        Runtime::methodOf<TVshowsViewController_iPhone>(
            [](TVshowsViewController_iPhone& screen, const Foundation::Array&) { screen.refreshFilter(); }));
}
