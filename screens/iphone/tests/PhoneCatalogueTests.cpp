// The phone's catalogue at the root of tab 0: the grid of big and small rows over the store's
// shows, search narrowing it, and the server-alert banner's slide chain.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/FilteViewController_Iphone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TVShowSection_IPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "app/AlertsModel.h"
#include "app/TVShowFilterModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/AlertsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

void collectOfClass(const Foundation::Dictionary& entry, const std::string& className,
                    std::vector<Foundation::Dictionary>& found)
{
    if (entry["class"].stringValue() == className)
        found.push_back(entry);
    if (const Foundation::Value* subviews = entry.find("subviews"))
        for (const Foundation::Value& subview : subviews->array())
            collectOfClass(subview.dictionary(), className, found);
}

class PhoneCatalogueTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
        DefaultStoreTest::SetUp();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        phone.reset();
        DefaultStoreTest::TearDown();
    }
    void addShows(const std::vector<std::string>& titles)
    {
        int32_t id = 1;
        for (const std::string& title : titles) {
            auto show = addArtwork(id, 1, title);
            show->setRating(100 - id);
            ++id;
        }
        saveToStore();
    }
    void launch()
    {
        phone = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::show(phone);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
    }
    std::shared_ptr<TVshowsViewController_iPhone> catalogue() const
    {
        auto tab = std::dynamic_pointer_cast<UIKit::NavigationController>(
            phone->tabBarController_iPhone()->viewControllers().at(0));
        return std::dynamic_pointer_cast<TVshowsViewController_iPhone>(tab->viewControllers().front());
    }
    // The grid's rows as the dump shows them: the titles of the shown tiles of each row cell.
    std::vector<std::vector<std::string>> rows() const
    {
        window->layoutIfNeeded();
        std::vector<Foundation::Dictionary> cells;
        collectOfClass(UIKit::TreeDump::describeView(*window), "ArtworkCell", cells);
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return a["frame"].at(1).doubleValue() < b["frame"].at(1).doubleValue();
        });
        std::vector<std::vector<std::string>> out;
        for (const auto& cell : cells) {
            std::vector<Foundation::Dictionary> tiles;
            collectOfClass(cell, "ArtworkView", tiles);
            std::vector<std::string> titles;
            for (const auto& tile : tiles) {
                std::vector<Foundation::Dictionary> labels;
                collectOfClass(tile, "UILabel", labels);
                if (!tile["hidden"].boolValue() && !labels.empty())
                    titles.push_back(labels.front()["text"].stringValue());
            }
            out.push_back(titles);
        }
        return out;
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPhone> phone;
};

TEST_F(PhoneCatalogueTest, LaunchShowsTheStoresShowsAsBigRowsByRating)
{
    addShows({"Альфа", "Бета", "Вега"});
    launch();
    ASSERT_NE(catalogue(), nullptr);
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Альфа", "Бета"}, {"Вега"}}));
}

} // namespace

namespace {

TEST_F(PhoneCatalogueTest, BigRowsComeFirstThenRowsOfThree)
{
    struct Case {
        size_t shows;
        int bigRows;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{7, 4}, Case{8, 4}, Case{9, 4}})
        EXPECT_EQ(TVShowSection_IPhone::bigRows(c.shows), c.bigRows) << c.shows;
    std::vector<std::string> titles;
    for (int i = 0; i < 9; ++i)
        titles.push_back("Шоу " + std::to_string(i));
    addShows(titles);
    launch();
    auto table = catalogue()->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(catalogue()->section()->bigItemsCellsCount(), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).size.height, TVShowSection_IPhone::BigRowHeight);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}).size.height, TVShowSection_IPhone::SmallRowHeight);
    auto last =
        std::dynamic_pointer_cast<ArtworkCell>(catalogue()->section()->cellForRowAtIndexPath(*table, {0, 4}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->reuseIdentifier(), TVShowSection_IPhone::SmallReuseIdentifier);
}

TEST_F(PhoneCatalogueTest, TypedCyrillicSearchNarrowsTheGridFoldingCaseAndYo)
{
    addShows({"Ёлки", "Зелёная миля", "Белый воротничок"});
    launch();
    // The bar's search button opens the keyboard and the panel rides up on it.
    catalogue()->leftBarButtonClicked();
    driver.runUntilIdle();
    auto typed = driver.typeText("ЕЛ");
    ASSERT_TRUE(typed.ok) << typed.message;
    driver.runUntilIdle();
    EXPECT_EQ(rows(),
              (std::vector<std::vector<std::string>>{{"Ёлки", "Зелёная миля"}, {"Белый воротничок"}}));

    catalogue()->searchTextField()->setText("елки");
    catalogue()->searchTextChanged();
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Ёлки"}}));

    // Appearing again clears the search.
    catalogue()->viewWillAppear(false);
    EXPECT_EQ(catalogue()->searchTextField()->text(), "");
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(PhoneCatalogueTest, TheBannerSlidesToTheTopAndAClosedAlertMakesWayForTheNext)
{
    Testing::ManualClock clock;
    addShows({"Альфа"});
    launch();
    auto banner = catalogue()->alertsView();
    ASSERT_NE(banner, nullptr);
    double h = banner->frame().size.height;
    EXPECT_EQ(banner->frame().origin.y, -h) << "no alert: out of sight";

    AlertsModel::sharedModel()->addAlert(std::make_shared<Alert>(1, "http://127.0.0.1/a", "Первое"));
    AlertsModel::sharedModel()->addAlert(std::make_shared<Alert>(2, "http://127.0.0.1/b", "Второе"));
    phone->showCurrentServerAlert();
    clock.advanceAndRun(1);
    clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{0, 0, 320, h}));
    EXPECT_EQ(banner->alertTextLabel()->text(), "Первое");

    auto closed = driver.tapLabel("close alert");
    ASSERT_TRUE(closed.ok) << closed.message;
    clock.advanceAndRun(1);
    clock.advanceAndRun(1);
    clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame().origin.y, 0);
    EXPECT_EQ(banner->alertTextLabel()->text(), "Второе");

    ASSERT_TRUE(driver.tapLabel("close alert").ok);
    for (int i = 0; i < 4; ++i)
        clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame().origin.y, -h) << "nothing left: out and staying out";
    phone->showCurrentServerAlert();
    clock.advanceAndRun(1);
    EXPECT_EQ(banner->frame().origin.y, -h);
}

} // namespace

namespace {

TEST_F(PhoneCatalogueTest, ASortAndAGenreChosenOnTheFilterScreensReorderAndNarrowTheGrid)
{
    auto bundle = Foundation::Bundle::mainBundle();
    auto text = [&](const char* key) { return bundle->localizedString(key, "", ""); };
    auto comedy = addCategory(7, "Комедия");
    int32_t id = 0;
    for (const char* title : {"Вега", "Альфа", "Бета"}) {
        auto show = addArtwork(++id, 1, title);
        show->setRating(100 - id);
        if (id != 2)
            show->addCategoriesObject(comedy);
    }
    saveToStore();
    TVShowFilterModel::sharedInstance()->updateGenreFilterDataSet(
        Foundation::Array{Foundation::Value(text("All")), Foundation::Value("Комедия")});
    launch();
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Вега", "Альфа"}, {"Бета"}})) << "by rating";

    // The filter button at the navigation bar's right end opens the filter screen.
    ASSERT_TRUE(driver.tapPoint({295, 42}).ok);
    driver.wait(0.5);
    auto navigation = catalogue()->navigationController();
    ASSERT_TRUE(std::dynamic_pointer_cast<FilteViewController_Iphone>(navigation->topViewController()));
    ASSERT_TRUE(driver.tapText(text("A-Z")).ok);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.tapText(text("Genre")).ok);
    driver.wait(0.5);
    ASSERT_TRUE(driver.tapText("Комедия").ok);
    driver.runUntilIdle();
    for (int back = 0; back < 2; ++back) {
        ASSERT_TRUE(driver.tapPoint({30, 42}).ok) << "the back button";
        driver.wait(0.5);
    }
    ASSERT_EQ(navigation->topViewController(), catalogue());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Бета", "Вега"}})) << "comedies from A to Z";
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->stringForKey(kShowSortSelectedKey), text("A-Z"));
    EXPECT_EQ(defaults->stringForKey(kShowGenreSelectedKey), "Комедия");
}

} // namespace
