// The tablet's news at the root of tab 2, over the demo server's news: the grid of news tiles,
// the news badge counting unread news until the news screen shows, and a tile opening its show
// page in tab 0 in place of the page shown there.
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/NewsViewController_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/ipad/tests/ScreensDemoSupport.h"

#include "app/Artwork.h"
#include "app/NewsModel.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/cells/NewsCell_iPad.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/ShowPageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class TabletNewsTest : public ScreensDemoTesting::FamilyDemoTest<DeviceFamily_iPad> {
protected:
    void SetUp() override
    {
        // A movie news counter from before: the badge adds it, the news screen leaves it.
        Foundation::UserDefaults::standardUserDefaults()->setInteger(2, kMovieNewsBadgeKey);
        ASSERT_NO_FATAL_FAILURE(launch(System::DeviceProfile::tablet(), [] {
            Screens_iPad::registerClasses();
            ShowPageTesting::installShowPage(DeviceFamily::Kind::Tablet);
        }));
        ASSERT_TRUE(ScreensDemoTesting::importDemoCatalogue(demo));
        driver.runUntilIdle();
        container = family->mainContainerVC_iPad();
        tabs = family->tabBarController_iPad();
    }

    std::shared_ptr<UIKit::NavigationController> tab(size_t index) const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().at(index));
    }
    std::shared_ptr<NewsViewController_iPad> newsScreen() const
    {
        return std::dynamic_pointer_cast<NewsViewController_iPad>(tab(2)->viewControllers().front());
    }
    void tapMenu(int index)
    {
        auto tapped = driver.tapLabel("menu " + std::to_string(index));
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    // Whether a tile shown still waits for its poster (its spinner turns).
    bool anyPosterLoading() const
    {
        auto table = newsScreen()->updatesTableView();
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<NewsCell_iPad>(cell))
                for (const auto& tile : {row->firstNewsView(), row->secondNewsView(), row->thirdNewsView()})
                    if (tile && !tile->isHidden() && tile->indicatorView()->isAnimating())
                        return true;
        return false;
    }
    // Where the last tile of the grid's first row ends, against the grid's width: the tiles
    // must fit the area beside the side menu.
    std::pair<double, double> firstRowRightEdge() const
    {
        auto table = newsScreen()->updatesTableView();
        window->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<NewsCell_iPad>(table->cellForRowAtIndexPath({0, 0}));
        double right = 0;
        for (const auto& tile : {row->firstNewsView(), row->secondNewsView(), row->thirdNewsView()})
            if (tile && !tile->isHidden())
                right = std::max(right, double(tile->frame().maxX()));
        return {right, table->bounds().size.width};
    }
    std::shared_ptr<Artwork> showTitled(const std::string& title) const
    {
        return JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
            CoreData::Predicate::predicateWithFormat("title == %@", title));
    }

    std::shared_ptr<MainContainerVC_iPad> container;
    std::shared_ptr<TabBarController_iPad> tabs;
};

TEST_F(TabletNewsTest, TheNewsTabShowsTheServersNewsAndClearsTheTVShowCountFromTheBadge)
{
    const std::vector<std::string> titles = ScreensDemoTesting::demoNewsTitles(demo);
    ASSERT_GE(titles.size(), 4u);
    auto badge = container->newsBadgeView();
    EXPECT_EQ(badge->alpha(), 1);
    EXPECT_EQ(badge->countLabel()->text(), std::to_string(titles.size() + 2)) << "every news entry is unread";

    tapMenu(2);
    driver.runUntilIdle();
    ASSERT_EQ(tabs->selectedIndex(), 2u);
    auto screen = newsScreen();
    ASSERT_EQ(screen->sections().size(), 1u);
    std::vector<std::string> shown;
    for (const Foundation::Value& row : screen->sections().front()->newsArray())
        shown.push_back(row["title"].stringValue());
    EXPECT_EQ(shown, titles);
    auto rows = GridTesting::shownRows(window, "NewsCell_iPad", "NewsView");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (std::vector<std::string>{titles[0], titles[1]})) << "two tiles a row upright";
    EXPECT_EQ(firstRowRightEdge(), std::make_pair(668.0, 668.0));
    const std::string gallery = Testing::TestEnvironment::makeTempDir("news");
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return !anyPosterLoading(); }, std::chrono::seconds(10)));
    auto upright = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(upright);
    EXPECT_TRUE(upright->writeToFile(gallery + "/news-tablet-portrait.png", true));
    EXPECT_EQ(screen->titleLabel()->text(),
              Foundation::Bundle::mainBundle()->localizedString("News", "", ""));

    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->integerForKey(kTVNewsBadgeKey), 0);
    EXPECT_EQ(badge->countLabel()->text(), "2") << "the movie news stay counted";

    // A later update with one more entry counts it; showing the screen again clears it.
    demo.bumpCatalogue();
    auto model = DataModel::sharedModel();
    model->checkForUpdate();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !model->liteUpdateInProgress(); },
                                                     std::chrono::seconds(30)));
    EXPECT_EQ(badge->countLabel()->text(), "3");
    tapMenu(0);
    tapMenu(2);
    EXPECT_EQ(badge->countLabel()->text(), "2");
    EXPECT_EQ(screen->sections().front()->newsArray().size(), titles.size() + 1);

    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    rows = GridTesting::shownRows(window, "NewsCell_iPad", "NewsView");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().size(), 3u) << "three tiles a row lying";
    EXPECT_EQ(firstRowRightEdge(), std::make_pair(924.0, 924.0));
    auto lying = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(lying);
    EXPECT_TRUE(lying->writeToFile(gallery + "/news-tablet-landscape.png", true));
}

TEST_F(TabletNewsTest, ATileOpensItsShowPageInTheCatalogueTabInPlaceOfThePageShownThere)
{
    const std::vector<std::string> titles = ScreensDemoTesting::demoNewsTitles(demo);
    auto catalogue = std::dynamic_pointer_cast<TVshowsViewController_iPad>(tab(0)->viewControllers().front());
    ASSERT_TRUE(catalogue);
    // Another show's page is open in tab 0.
    std::string other;
    for (const auto& show : demo.catalogue().shows())
        if (show.active && show.title != titles[0])
            other = show.title;
    catalogue->showArtwork(showTitled(other));
    driver.runUntilIdle();
    ASSERT_EQ(tab(0)->viewControllers().size(), 2u);

    tapMenu(2);
    auto tapped = driver.tapText(titles[0]);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    driver.runUntilIdle();
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    auto catalogueEntry = container->view()->viewWithTag(MainContainerVC_iPad::FirstEntryTag);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIKit::Button>(
                    catalogueEntry->viewWithTag(MainContainerVC_iPad::FirstButtonTag))
                    ->isSelected())
        << "the side menu marks the catalogue";
    ASSERT_EQ(tab(0)->viewControllers().size(), 2u) << "the catalogue, then the new page alone";
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ShowPageTesting::RecordingShowPage>(tab(0)->viewControllers().back()));
    EXPECT_EQ(ShowPageTesting::shownShows(), (std::vector<std::string>{other, titles[0]}));
}

} // namespace
