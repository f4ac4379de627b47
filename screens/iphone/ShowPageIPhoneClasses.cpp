#include "screens/iphone/detail/ShowPageIPhoneClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "screens/iphone/EpisodeSection_iPhone.h"
#include "screens/iphone/FullDescriptionViewController_iPhone.h"
#include "screens/iphone/SeasonsPickerView_iPhone.h"
#include "screens/iphone/TVShowItemViewController_iPhone.h"
#include "toolkit/ActivityIndicatorView.h"
#include "toolkit/SeasonSelectorButton.h"
#include "toolkit/UITableViewWithNoDataHandler.h"

namespace Screens_iPhone::detail {

namespace {

using Page = TVShowItemViewController_iPhone;
using Sender = std::shared_ptr<Foundation::Object>;

void registerPageAction(std::string_view name, void (*send)(Page&, const Sender&))
{
    Runtime::registerAction(
        Page::staticClassName(), name,
        Runtime::actionOf<Page>([send](Page& page, Sender sender) { send(page, sender); }));
}

void registerPage()
{
    Runtime::registerClass<Page>();
    ShowPage::setMaker(DeviceFamily::Kind::Phone, [] { return std::make_shared<Page>(); });
    Runtime::registerWeakOutlet("moreButton", &Page::setMoreButton);
    Runtime::registerWeakOutlet("showTableView", &Page::setShowTableView);
    Runtime::registerWeakOutlet("headerView", &Page::setHeaderView);
    Runtime::registerWeakOutlet("indicatorView", &Page::setIndicatorView);
    Runtime::registerWeakOutlet("selectSeasonButton", &Page::setSelectSeasonButton);
    Runtime::registerWeakOutlet("fakeSeasonTextField", &Page::setFakeSeasonTextField);
    Runtime::registerWeakOutlet("bannerImageView", &Page::setBannerImageView);
    Runtime::registerWeakOutlet("showCatsLabel", &Page::setShowCatsLabel);
    Runtime::registerWeakOutlet("showTitleLabel", &Page::setShowTitleLabel);
    registerPageAction("selectSeasonButtonClicked:",
                       [](Page& page, const Sender& sender) { page.selectSeasonButtonClicked(sender); });
    registerPageAction("moreDescriptionButtonClicked:",
                       [](Page& page, const Sender& sender) { page.moreDescriptionButtonClicked(sender); });
    registerPageAction("watchLaterButtonClicked:",
                       [](Page& page, const Sender& sender) { page.watchLaterButtonClicked(sender); });
    registerPageAction("removeFromFavButtonClicked:",
                       [](Page& page, const Sender& sender) { page.removeFromFavButtonClicked(sender); });
    registerPageAction("seasonSelectedButtonClicked",
                       [](Page& page, const Sender&) { page.seasonSelectedButtonClicked(); });
    registerPageAction("reportProblemButtonClicked",
                       [](Page& page, const Sender&) { page.reportProblemButtonClicked(); });
    registerPageAction("leftBarButtonClicked",
                       [](Page& page, const Sender&) { page.leftBarButtonClicked(); });
    registerPageAction("hideAlert", [](Page& page, const Sender&) { page.hideAlert(); });
}

void registerFullDescription()
{
    using Screen = FullDescriptionViewController_iPhone;
    Runtime::registerClass<Screen>();
    Runtime::registerWeakOutlet("textView", &Screen::setTextView);
    Runtime::registerAction(
        Screen::staticClassName(), "leftBarButtonClicked",
        Runtime::actionOf<Screen>([](Screen& screen, Sender) { screen.leftBarButtonClicked(); }));
}

} // namespace

void registerShowPageClasses()
{
    Runtime::registerClass<EpisodeSection_iPhone>();
    Runtime::registerClass<SeasonsPickerView_iPhone>();
    registerPage();
    registerFullDescription();
}

} // namespace Screens_iPhone::detail
