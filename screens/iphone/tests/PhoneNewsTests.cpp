// The phone's news at the root of tab 2, over the demo server's news: the list, the filter
// buttons between the TV show news and the (empty) movie news, the news badge counting unread
// news until the news screen shows, and a row opening its show page in tab 0 in place of the
// page shown there.
#include "screens/ipad/tests/ScreensDemoSupport.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/NewsViewController_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "app/Artwork.h"
#include "app/NewsModel.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/tests/ShowPageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PhoneNewsTest : public ScreensDemoTesting::FamilyDemoTest<DeviceFamily_iPhone> {
protected:
    void SetUp() override
    {
        // A movie news counter from before: the badge adds it, the news screen leaves it.
        Foundation::UserDefaults::standardUserDefaults()->setInteger(2, kMovieNewsBadgeKey);
        ASSERT_NO_FATAL_FAILURE(launch(System::DeviceProfile::phone(), [] {
            Screens_iPhone::registerClasses();
            ShowPageTesting::installShowPage(DeviceFamily::Kind::Phone);
        }));
        ASSERT_TRUE(ScreensDemoTesting::importDemoCatalogue(demo));
        driver.runUntilIdle();
        tabs = family->tabBarController_iPhone();
    }

    std::shared_ptr<UIKit::NavigationController> tab(size_t index) const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().at(index));
    }
    std::shared_ptr<NewsViewController_iPhone> newsScreen() const
    {
        return std::dynamic_pointer_cast<NewsViewController_iPhone>(tab(2)->viewControllers().front());
    }
    void tap(const std::string& label)
    {
        auto tapped = driver.tapLabel(label);
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    // The titles the list's rows show, top to bottom, as far as the rows are laid out.
    std::vector<std::string> shownTitles() const
    {
        auto table = newsScreen()->tableView();
        std::vector<std::string> titles;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto cell = std::dynamic_pointer_cast<NewsCell>(table->cellForRowAtIndexPath({0, row})))
                titles.push_back(cell->titleLabel()->text());
        return titles;
    }

    std::shared_ptr<TabBarController_iPhone> tabs;
};

TEST_F(PhoneNewsTest, TheNewsTabListsTheServersNewsFiltersToTheEmptyMovieNewsAndClearsTheBadge)
{
    const std::vector<std::string> titles = ScreensDemoTesting::demoNewsTitles(demo);
    auto badge = tabs->newsBadgeView();
    EXPECT_EQ(badge->alpha(), 1);
    EXPECT_EQ(badge->countLabelIPhone()->text(), std::to_string(titles.size() + 2))
        << "every entry is unread";

    tap("tab 2");
    auto screen = newsScreen();
    ASSERT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(screen->title(), Foundation::Bundle::mainBundle()->localizedString("News", "", ""));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), int(titles.size()));
    auto shown = shownTitles();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, std::vector<std::string>(titles.begin(), titles.begin() + long(shown.size())));
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).size.height, 85);
    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->integerForKey(kTVNewsBadgeKey), 0);
    EXPECT_EQ(badge->countLabelIPhone()->text(), "2") << "the movie news stay counted";
    EXPECT_FALSE(screen->showFilterButton()->isEnabled()) << "the disabled button marks the list shown";
    EXPECT_TRUE(screen->moviesFilterButton()->isEnabled());
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(Testing::TestEnvironment::makeTempDir("news") + "/news-phone.png", true));

    // Scrolled down, then the movie news: none; back to the TV show news at the top.
    screen->tableView()->setContentOffset({0, 300}, false);
    tap("movie news");
    EXPECT_EQ(screen->presentedNews(), 0);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen->moviesFilterButton()->isEnabled());
    EXPECT_TRUE(screen->showFilterButton()->isEnabled());
    EXPECT_EQ(screen->tableView()->emptyResultLabel()->superview(), screen->tableView())
        << "the empty list says so";
    screen->tableView()->setContentOffset({0, 300}, false);
    tap("show news");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), int(titles.size()));
    EXPECT_EQ(screen->tableView()->contentOffset().y, 0);
}

TEST_F(PhoneNewsTest, ARowOpensItsShowPageInTheCatalogueTabInPlaceOfThePageShownThereAndAGoneShowNothing)
{
    const std::vector<std::string> titles = ScreensDemoTesting::demoNewsTitles(demo);
    auto catalogue =
        std::dynamic_pointer_cast<TVshowsViewController_iPhone>(tab(0)->viewControllers().front());
    ASSERT_TRUE(catalogue);
    std::string other;
    for (const auto& show : demo.catalogue().shows())
        if (show.active && show.title != titles[0])
            other = show.title;
    catalogue->showArtwork(JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
        CoreData::Predicate::predicateWithFormat("title == %@", other)));
    driver.runUntilIdle();
    ASSERT_EQ(tab(0)->viewControllers().size(), 2u);

    tap("tab 2");
    auto screen = newsScreen();
    // A row whose show is not in the store does nothing.
    screen->latesNewsReceive({Foundation::Value(Foundation::Dictionary{{"id", 99}, {"title", "Пропавший"}})},
                             NewsTypeTV);
    ASSERT_TRUE(driver.tapText("Пропавший").ok);
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(ShowPageTesting::shownShows(), std::vector<std::string>{other});

    NewsModel::sharedModel()->requestTVNews();
    auto tapped = driver.tapText(titles[0]);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    driver.runUntilIdle();
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(tabs->btn1()->isSelected()) << "the bar marks the catalogue";
    ASSERT_EQ(tab(0)->viewControllers().size(), 2u) << "the catalogue, then the new page alone";
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ShowPageTesting::RecordingShowPage>(tab(0)->viewControllers().back()));
    EXPECT_EQ(ShowPageTesting::shownShows(), (std::vector<std::string>{other, titles[0]}));
}

} // namespace
