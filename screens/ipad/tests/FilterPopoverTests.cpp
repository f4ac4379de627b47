// The tablet's filter lists in a popover: title, size and shape, the check mark on the current
// choice, a tap reporting the choice to the delegate, and where the list opens.
#include "screens/ipad/GenrePopoverContentVC.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/SortPopoverContentVC.h"
#include "screens/ipad/YearPopoverContentVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Layer.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/popover/APPopoverController.h"
#include "toolkit/popover/UIPopoverCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Foundation::Array;
using Foundation::Value;

std::string popoverText(const char* key)
{
    return Foundation::Bundle::mainBundle()->localizedString(key, "", "");
}

// Hears the genre and sort lists, as the catalogue does; the year list's callback it leaves
// unimplemented.
class FilterPopoverListener : public GenrePopoverDelegate,
                              public SortPopoverDelegate,
                              public YearPopoverDelegate {
public:
    void didSelectedGenreFilter(const std::string& genre) override { heard.push_back(genre); }
    void didSelectedSortFilter(const std::string& sort) override { heard.push_back(sort); }
    std::vector<std::string> heard;
};

class TabletFilterPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPad::registerClasses();
        screen = std::make_shared<UIKit::ViewController>();
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver.runUntilIdle();
    }

    // The list made by name, as the catalogue makes it, shown in the application's popover.
    template <class List>
    std::shared_ptr<List> present(const char* className, const Array& data, const std::string& current)
    {
        auto list = std::dynamic_pointer_cast<List>(Runtime::instantiate(className));
        EXPECT_NE(list, nullptr);
        list->initWithContentData(data, current);
        list->setDelegate(listener);
        popover = std::make_shared<APPopoverController>(list);
        popover->setPopoverBgImage("Popover_SortBg_iPad", {332, 289}, 0);
        popover->presentPopoverFromRect({300, 100, 120, 40}, screen->view(), UIKit::PopoverArrowDirectionUp,
                                        false);
        driver.runUntilIdle();
        return list;
    }

    std::vector<std::string> checkedRows(const std::shared_ptr<UIKit::TableView>& table)
    {
        std::vector<std::string> checked;
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<UIPopoverCell>(cell);
                row && UIKit::TreeDump::visibleRect(*row->checkMarkImageView()))
                checked.push_back(row->textLabel()->text());
        return checked;
    }

    void picture(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        std::string path = Testing::TestEnvironment::makeTempDir("tablet-filters") + "/" + name;
        ASSERT_TRUE(png->writeToFile(path, true));
        std::printf("picture: %s\n", path.c_str());
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> screen;
    std::shared_ptr<APPopoverController> popover;
    std::shared_ptr<FilterPopoverListener> listener = std::make_shared<FilterPopoverListener>();
};

Array sortOrders()
{
    return Array{Value(popoverText("A-Z")), Value(popoverText("Rating")), Value(popoverText("Added"))};
}

TEST_F(TabletFilterPopoverTest, ATapMovesTheCheckMarkAndTellsTheDelegateEveryTime)
{
    auto list = present<SortPopoverContentVC>("SortPopoverContentVC", sortOrders(), popoverText("Rating"));
    auto table = list->contentTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list->titleLabel()->text(), popoverText("Sort by"));
    EXPECT_EQ(list->contentSizeForViewInPopover(), (CoreGraphics::Size{332, 289}));
    EXPECT_EQ(table->layer()->cornerRadius(), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, 45);
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{popoverText("Rating")});
    picture("sort.png");

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass); // the second tap chooses the row that already has the mark
        ASSERT_TRUE(driver.tapText(popoverText("Added")).ok);
        driver.runUntilIdle();
        EXPECT_EQ(checkedRows(table), std::vector<std::string>{popoverText("Added")});
        EXPECT_EQ(list->currentSelection(), popoverText("Added"));
    }
    EXPECT_EQ(listener->heard, (std::vector<std::string>{popoverText("Added"), popoverText("Added")}));
    EXPECT_TRUE(popover->isPopoverVisible()) << "the delegate dismisses, not the list";
}

TEST_F(TabletFilterPopoverTest, TheGenreListOpensWithTheChoiceInTheMiddleOrAtItsTop)
{
    Array genres{Value(popoverText("All"))};
    for (int i = 1; i <= 20; ++i)
        genres.push_back(Value("Жанр " + std::to_string(i)));
    struct Case {
        std::string current;
        bool scrolled;
        std::vector<std::string> checked;
    } cases[] = {{"Жанр 15", true, {"Жанр 15"}}, {"Вестерн", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        auto list = present<GenrePopoverContentVC>("GenrePopoverContentVC", genres, c.current);
        auto table = list->contentTableView();
        EXPECT_EQ(list->titleLabel()->text(), popoverText("Genre"));
        EXPECT_EQ(table->contentOffset().y > 0, c.scrolled);
        EXPECT_EQ(checkedRows(table), c.checked);
        if (c.scrolled) {
            auto row = table->rectForRowAtIndexPath({0, 15});
            EXPECT_NEAR(row.origin.y + row.size.height / 2 - table->contentOffset().y,
                        table->bounds().size.height / 2, 1)
                << "the chosen row lies in the middle";
            picture("genre.png");
            ASSERT_TRUE(driver.tapText("Жанр 16").ok);
            driver.runUntilIdle();
            EXPECT_EQ(checkedRows(table), std::vector<std::string>{"Жанр 16"});
            EXPECT_EQ(listener->heard, std::vector<std::string>{"Жанр 16"});
        }
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(TabletFilterPopoverTest, AYearListWithoutTitleMovesItsMarkForADelegateThatDoesNotListen)
{
    auto list =
        present<YearPopoverContentVC>("YearPopoverContentVC", Array{Value("2012"), Value("2013")}, "2012");
    EXPECT_EQ(list->titleLabel(), nullptr);
    ASSERT_TRUE(driver.tapText("2013").ok);
    driver.runUntilIdle();
    EXPECT_EQ(checkedRows(list->contentTableView()), std::vector<std::string>{"2013"});
    EXPECT_TRUE(listener->heard.empty());
}

} // namespace
