// The phone catalogue's filter screens: the sort orders and the genre row, the genre list, the
// choices stored through the filter model, and the genre list's "All" put first.
#include "screens/iphone/FilteViewController_Iphone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/UIFilterCell.h"
#include "screens/iphone/WideFilterViewController_iPhone.h"

#include "app/TVShowFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/popover/UIPopoverCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Foundation::Array;
using Foundation::Value;

std::string filterText(const char* key)
{
    return Foundation::Bundle::mainBundle()->localizedString(key, "", "");
}

class PhoneFilterScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
    }

    // The catalogue's genres, "All" stored third, as a catalogue update can leave them.
    void storeGenres()
    {
        TVShowFilterModel::sharedInstance()->updateGenreFilterDataSet(
            Array{Value("Драма"), Value("Комедия"), Value(filterText("All")), Value("Ужасы")});
    }

    // The filter screen pushed over a catalogue stand-in in a shown phone window.
    std::shared_ptr<FilteViewController_Iphone> pushFilter()
    {
        catalogue = std::make_shared<UIKit::ViewController>();
        navigation = UIKit::NavigationController::withRootViewController(catalogue);
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto filter = std::dynamic_pointer_cast<FilteViewController_Iphone>(
            Runtime::instantiate("FilteViewController_Iphone"));
        EXPECT_NE(filter, nullptr);
        filter->setFilterOwner(catalogue);
        navigation->pushViewController(filter, false);
        driver.runUntilIdle();
        return filter;
    }

    // The cell of the shown row whose text label reads `label`.
    std::shared_ptr<UIKit::TableViewCell> rowShowing(const std::string& label)
    {
        for (const auto& view : UIKit::TreeDump::viewsShowingText(window, label))
            for (auto up = view->superview(); up; up = up->superview())
                if (auto cell = std::dynamic_pointer_cast<UIKit::TableViewCell>(up);
                    cell && cell->textLabel()->text() == label)
                    return cell;
        return nullptr;
    }

    // The row texts whose check mark a person can see.
    std::vector<std::string> checkedRows(const std::shared_ptr<UITableViewWithNoDataHandler>& table)
    {
        std::vector<std::string> checked;
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<UIPopoverCell>(cell);
                row && UIKit::TreeDump::visibleRect(*row->checkMarkImageView()))
                checked.push_back(row->textLabel()->text());
        return checked;
    }

    void picture(const char* name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        std::string path = Testing::TestEnvironment::makeTempDir("phone-filters") + "/" + name;
        ASSERT_TRUE(png->writeToFile(path, true));
        std::printf("picture: %s\n", path.c_str());
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> catalogue;
    std::shared_ptr<UIKit::NavigationController> navigation;
};

TEST_F(PhoneFilterScreenTest, ASortOrderIsStoredAtOnceAndCarriesTheCheckMark)
{
    auto filter = pushFilter();
    auto table = filter->tableView();
    EXPECT_EQ(filter->title(), filterText("Filter"));
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(filter->titleForHeaderInSection(*table, 0), filterText("Sort by"));
    EXPECT_EQ(filter->titleForHeaderInSection(*table, 1), filterText("Filter"));
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(filter->sortDataSet().front().stringValue(), filterText("Added"))
        << "the model's list, reversed";
    std::vector<std::string> fixedOrder{filterText("Rating"), filterText("A-Z"), filterText("Added")};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table->cellForRowAtIndexPath({0, row})->textLabel()->text(), fixedOrder[size_t(row)]);
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{filterText("Rating")})
        << "the model's first choice";
    picture("filter.png");

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass); // the second tap chooses the order that already has the mark
        ASSERT_TRUE(driver.tapView(rowShowing(filterText("A-Z"))).ok);
        driver.runUntilIdle();
        EXPECT_EQ(checkedRows(table), std::vector<std::string>{filterText("A-Z")});
        EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->stringForKey(kShowSortSelectedKey),
                  filterText("A-Z"));
        EXPECT_EQ(navigation->topViewController(), filter) << "the screen stays";
    }
    EXPECT_EQ(std::make_shared<TVShowFilterModel>()->selectedSortFilter(), filterText("A-Z"))
        << "the next launch's model reads the choice";
}

TEST_F(PhoneFilterScreenTest, AGenreChosenOnTheListIsStoredAndShownOnTheFilterRow)
{
    storeGenres();
    auto filter = pushFilter();
    auto filterRow = std::dynamic_pointer_cast<UIFilterCell>(rowShowing(filterText("Genre")));
    ASSERT_NE(filterRow, nullptr);
    EXPECT_EQ(filterRow->selectionLabel()->text(), filterText("All"));
    EXPECT_EQ(filterRow->accessoryType(), UIKit::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(filterRow->selectionLabel()->frame(), UIFilterCell::SelectionLabelFrame);

    ASSERT_TRUE(driver.tapView(filterRow).ok);
    driver.runUntilIdle();
    auto genres = std::dynamic_pointer_cast<WideFilterViewController_iPhone>(navigation->topViewController());
    ASSERT_NE(genres, nullptr);
    EXPECT_EQ(genres->title(), filterText("Genre"));
    EXPECT_EQ(genres->filterDataType(), filterText("Genre"));
    EXPECT_EQ(genres->filterOwner(), filter);
    EXPECT_EQ(genres->filterDataSet(),
              (Array{Value(filterText("All")), Value("Комедия"), Value("Драма"), Value("Ужасы")}))
        << "\"All\" changes places with the first genre";
    auto table = genres->tableView();
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{filterText("All")});
    picture("genres.png");

    ASSERT_TRUE(driver.tapView(rowShowing("Комедия")).ok);
    driver.runUntilIdle();
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{"Комедия"});
    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->stringForKey(kShowGenreSelectedKey),
              "Комедия");
    EXPECT_EQ(navigation->topViewController(), genres) << "the screen stays";

    ASSERT_TRUE(driver.tapText(filterText("Filter")).ok) << "the back button";
    driver.runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), filter);
    auto shownRow = std::dynamic_pointer_cast<UIFilterCell>(rowShowing(filterText("Genre")));
    ASSERT_NE(shownRow, nullptr);
    EXPECT_EQ(shownRow->selectionLabel()->text(), "Комедия");
    EXPECT_EQ(std::make_shared<TVShowFilterModel>()->selectedGenreFilter(), "Комедия");

    ASSERT_TRUE(driver.tapText(filterText("TV shows")).ok) << "the back button";
    driver.runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), catalogue);
}

TEST_F(PhoneFilterScreenTest, AStoredGenreOutsideTheListShowsOnTheRowButNotOnTheList)
{
    Foundation::UserDefaults::standardUserDefaults()->setObject(Value("Вестерн"), kShowGenreSelectedKey);
    storeGenres();
    auto filter = pushFilter();
    auto filterRow = std::dynamic_pointer_cast<UIFilterCell>(rowShowing(filterText("Genre")));
    ASSERT_NE(filterRow, nullptr);
    EXPECT_EQ(filterRow->selectionLabel()->text(), "Вестерн");
    ASSERT_TRUE(driver.tapView(filterRow).ok);
    driver.runUntilIdle();
    auto genres = std::dynamic_pointer_cast<WideFilterViewController_iPhone>(navigation->topViewController());
    ASSERT_NE(genres, nullptr);
    EXPECT_TRUE(checkedRows(genres->tableView()).empty());
}

TEST(PhoneFilterListTest, AllIsPutFirstOnlyWhenTheListHoldsIt)
{
    struct Case {
        const char* name;
        Array list;
        Array expected;
    } cases[] = {
        {"first already", Array{Value("Все"), Value("Драма")}, Array{Value("Все"), Value("Драма")}},
        {"last", Array{Value("Драма"), Value("Комедия"), Value("Все")},
         Array{Value("Все"), Value("Комедия"), Value("Драма")}},
        // A list stored under another interface language has no "Все": left as it is.
        {"missing", Array{Value("Драма"), Value("All")}, Array{Value("Драма"), Value("All")}},
        {"empty", Array{}, Array{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideFilterViewController_iPhone::withAllFirst(c.list, "Все"), c.expected);
    }
}

} // namespace
