// The tablet's catalogue at the root of tab 0: the grid over the store's shows in both
// orientations, search, a sort choice, and the server-alert banner's slide chain below the
// header.
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/tests/TabletFamilyTestSupport.h"

#include "app/AlertsModel.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "app/TVShowFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/TreeDump.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/popover/APPopoverContainerView.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

size_t countShownTiles(const Foundation::Dictionary& entry)
{
    size_t count = entry["class"].stringValue() == "ArtworkView" && !entry["hidden"].boolValue() ? 1 : 0;
    if (const Foundation::Value* subviews = entry.find("subviews"))
        for (const Foundation::Value& subview : subviews->array())
            count += countShownTiles(subview.dictionary());
    return count;
}

class TabletCatalogueTest : public TabletTesting::TabletFamilyTest {
protected:
    void launchWithShows(const std::vector<std::string>& titles)
    {
        int32_t id = 1;
        for (const std::string& title : titles) {
            addArtwork(id, 1, title)->setRating(99 - id);
            ++id;
        }
        showTablet();
    }
    std::shared_ptr<TVshowsViewController_iPad> catalogue() const
    {
        return std::dynamic_pointer_cast<TVshowsViewController_iPad>(tab(0)->viewControllers().front());
    }
    size_t shownTiles() const
    {
        window->layoutIfNeeded();
        return countShownTiles(UIKit::TreeDump::describeView(*window));
    }
};

TEST_F(TabletCatalogueTest, TheGridHoldsFourAShowRowInPortraitAndFiveInLandscape)
{
    launchWithShows({"Альфа", "Бета", "Вега", "Гамма", "Дельта"});
    auto table = catalogue()->TVShowsTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(shownTiles(), 5u);
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    driver.rotate(UIKit::DeviceOrientationPortrait);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(TabletCatalogueTest, TypedSearchNarrowsTheGridAndASortChosenInThePopoverIsStoredAndShown)
{
    launchWithShows({"Ёлки", "Зелёная миля", "Белый воротничок", "Дом"});
    ASSERT_TRUE(driver.tapLabel("search field").ok);
    ASSERT_TRUE(driver.typeText("ЁЛ").ok);
    driver.runUntilIdle();
    EXPECT_EQ(shownTiles(), 3u);

    auto bundle = Foundation::Bundle::mainBundle();
    EXPECT_EQ(catalogue()->azFilterLabel()->text(), bundle->localizedString("RatingEx", "", ""));
    // The sort button opens the sort list in a popover; a row's tap is the choice.
    ASSERT_TRUE(driver.tapLabel("sort filter").ok);
    driver.runUntilIdle();
    auto chosen = driver.tapText(bundle->localizedString("A-Z", "", ""));
    ASSERT_TRUE(chosen.ok) << chosen.message;
    driver.runUntilIdle();
    EXPECT_EQ(catalogue()->azFilterLabel()->text(), bundle->localizedString("A-Z", "", ""));
    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->stringForKey(kShowSortSelectedKey),
              bundle->localizedString("A-Z", "", ""));
    EXPECT_EQ(shownTiles(), 3u) << "the search text stays in force";
}

TEST_F(TabletCatalogueTest, TheBannerRestsBelowTheHeaderAndSlidesOutWhenClosed)
{
    Testing::ManualClock clock;
    AlertsModel::sharedModel()->addAlert(std::make_shared<Alert>(1, "http://127.0.0.1/a", "Первое"));
    launchWithShows({"Альфа"});
    auto banner = catalogue()->alertsView();
    ASSERT_NE(banner, nullptr);
    double h = banner->frame().size.height;
    EXPECT_EQ(banner->frame().origin.y, TVshowsViewController_iPad::BannerShownY)
        << "an alert at load: shown at once";

    ASSERT_TRUE(driver.tapLabel("close alert").ok);
    for (int i = 0; i < 3; ++i)
        clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame().origin.y, -h);

    AlertsModel::sharedModel()->addAlert(std::make_shared<Alert>(2, "http://127.0.0.1/b", "Второе"));
    tablet->showCurrentServerAlert();
    for (int i = 0; i < 3; ++i)
        clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame().origin.y, 88);
    EXPECT_EQ(banner->alertTextLabel()->text(), "Второе");
}

TEST_F(TabletCatalogueTest, AMemoryWarningKeepsTheTabRoots)
{
    launchWithShows({"Альфа"});
    auto before = catalogue();
    driver.postMemoryWarning();
    driver.runUntilIdle();
    EXPECT_EQ(catalogue(), before);
    EXPECT_EQ(before->section()->fetchController()->delegate(), nullptr);
}

} // namespace

namespace {

std::shared_ptr<UIKit::View> findLabelled(const std::shared_ptr<UIKit::View>& view, const std::string& label)
{
    if (view->accessibilityLabel() == label)
        return view;
    for (const auto& subview : view->subviews())
        if (auto found = findLabelled(subview, label))
            return found;
    return nullptr;
}

std::shared_ptr<APPopoverContainerView> findPopoverContainer(const std::shared_ptr<UIKit::View>& view)
{
    if (auto container = std::dynamic_pointer_cast<APPopoverContainerView>(view))
        return container;
    for (const auto& subview : view->subviews())
        if (auto found = findPopoverContainer(subview))
            return found;
    return nullptr;
}

TEST_F(TabletCatalogueTest, TheFilterPopoversPointAtTheirAnchorInBothOrientations)
{
    // The anchor is a line 310 points wide at y 45, from x 370 upright and 627 lying; each list's
    // background moves the upward arrow along it by its own offset.
    struct Anchor {
        UIKit::DeviceOrientation orientation;
        double x;
    };
    struct List {
        const char* button;
        double arrowOffset;
    };
    launchWithShows({"Альфа"});
    for (Anchor anchor : {Anchor{UIKit::DeviceOrientationPortrait, 370},
                          Anchor{UIKit::DeviceOrientationLandscapeLeft, 627}}) {
        driver.rotate(anchor.orientation);
        for (List list : {List{"sort filter", 70}, List{"genre filter", 115}}) {
            SCOPED_TRACE(std::string(list.button) + " in orientation " + std::to_string(anchor.orientation));
            auto tapped = driver.tapLabel(list.button);
            ASSERT_TRUE(tapped.ok) << tapped.message;
            driver.wait(0.5);
            auto container = findPopoverContainer(window);
            ASSERT_NE(container, nullptr);
            auto arrow = container->convertRectToView(container->arrowRect(), catalogue()->view());
            EXPECT_EQ(arrow.origin.y, 45);
            EXPECT_EQ(arrow.midX(), anchor.x + 310 / 2 + list.arrowOffset);
            EXPECT_EQ(container->bgRect().size, (CoreGraphics::Size{332, 289})) << "whole";
            // The arrow's tip stands over the button that opened the popover, and over no other.
            for (List other : {List{"sort filter", 70}, List{"genre filter", 115}}) {
                auto button = findLabelled(catalogue()->view(), other.button);
                ASSERT_NE(button, nullptr);
                auto frame = button->convertRectToView(button->bounds(), catalogue()->view());
                bool under = frame.minX() <= arrow.midX() && arrow.midX() <= frame.maxX();
                EXPECT_EQ(under, other.button == list.button) << other.button;
            }

            ASSERT_TRUE(driver.tapPoint({5, 1000}).ok) << "a tap beside the popover closes it";
            driver.wait(0.5);
            ASSERT_EQ(findPopoverContainer(window), nullptr);
        }
    }
}

// What the shown poster tiles of a dumped tree show: (tiles still loading, tiles showing the
// stand-in, tiles in all).
struct TileStates {
    size_t loading = 0, standIn = 0, shown = 0;
};
void collectTileStates(const Foundation::Dictionary& entry, TileStates& states, bool inTile = false)
{
    if (entry["hidden"].boolValue())
        return;
    const bool tile = entry["class"].stringValue() == "ArtworkView";
    if (tile)
        ++states.shown;
    if (inTile && entry["animating"].boolValue())
        ++states.loading;
    if (inTile && entry["image"].stringValue() == ArtworkView::StandInPoster)
        ++states.standIn;
    if (const Foundation::Value* subviews = entry.find("subviews"))
        for (const Foundation::Value& subview : subviews->array())
            collectTileStates(subview.dictionary(), states, inTile || tile);
}

// A clean install against the server the user gave (a loopback one here): the bundle's seed
// catalogue shows at once, and its posters are asked of that server and of no other address.
TEST(TabletSeedCatalogueTest, TheSeedPostersComeFromTheGivenServerAndNowhereElse)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
    Screens_iPad::registerClasses();
    Testing::HttpServer server;
    server.onPrefix("GET", "/images/posters/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(WebImageTesting::pngBytes(4, 4), "image/png");
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(SettingsManager::setFixedServerURL(server.origin()));
    ASSERT_TRUE(AppDelegate::sharedDelegate()->exportDataBaseIfNeeded()) << "the seed is installed";
    auto tablet = std::make_shared<DeviceFamily_iPad>();
    auto window = FamilyTesting::launch(tablet);
    ASSERT_NE(window, nullptr);

    TileStates states;
    Foundation::RunLoop::main().runUntil(
        [&] {
            window->layoutIfNeeded();
            states = {};
            collectTileStates(UIKit::TreeDump::describeView(*window), states);
            return states.shown > 0 && states.loading == 0;
        },
        std::chrono::seconds(10));
    EXPECT_GE(states.shown, 8u);
    EXPECT_EQ(states.loading, 0u);
    EXPECT_EQ(states.standIn, 0u) << "every poster came from the given server";
    EXPECT_GE(server.requestCount(), states.shown);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.target.rfind("/images/posters/", 0), 0u) << request.target;

    DeviceFamily::setCurrent(nullptr);
    window.reset();
    tablet.reset();
    DataStack::cleanUp();
}

} // namespace
