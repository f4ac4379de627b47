// The news list's section over the news model's rows: rows of tiles on the tablet and one item
// a row on the phone, the notes cut to their labels, posters that cannot be had, and a chosen
// item opening its show in the catalogue tab.
#include "toolkit/cells/NewsSection.h"

#include "app/NewsModel.h"
#include "platform/foundation/Exception.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TouchDriver.h"
#include "testing/TestEnvironment.h"
#include "toolkit/controllers/CatalogueScreen.h"
#include "toolkit/controllers/InterfaceFamily.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace GridTesting;
using CoreGraphics::Rect;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The catalogue screen as the screens make it: it records the shows it is asked to open.
struct FakeCatalogueScreen
    : Foundation::Named<FakeCatalogueScreen, "NewsTestCatalogueScreen", UIKit::ViewController>,
      CatalogueScreen {
    void showCurrentServerAlert() override { shown.push_back("alert"); }
    void showArtwork(const std::shared_ptr<Artwork>& artwork) override { shown.push_back(artwork->title()); }
    std::vector<std::string> shown;
};

// A family whose first tab holds `catalogueRoot` under a pushed page; it records what the news
// section asks of it.
struct NewsTabsFamily : InterfaceFamily {
    explicit NewsTabsFamily(std::shared_ptr<UIKit::ViewController> catalogueRoot)
    {
        catalogue->pushViewController(std::move(catalogueRoot), false);
        catalogue->pushViewController(std::make_shared<UIKit::ViewController>(), false);
        tabBar->setViewControllers({catalogue, std::make_shared<UIKit::ViewController>()});
    }
    std::shared_ptr<UIKit::TabBarController> tabs() const override { return tabBar; }
    void selectMenuWithIndex(int index) override { calls.push_back("menu " + std::to_string(index)); }
    void selectTabWithIndex(int index) override { calls.push_back("tab " + std::to_string(index)); }

    std::shared_ptr<UIKit::NavigationController> catalogue = std::make_shared<UIKit::NavigationController>();
    std::shared_ptr<UIKit::TabBarController> tabBar = std::make_shared<UIKit::TabBarController>();
    std::vector<std::string> calls;
};

class NewsTest : public GridTest {
protected:
    // The model's stored TV news, one entry a show, rows built from the store.
    void storeNews(const std::vector<int>& showIds)
    {
        Foundation::Array entries;
        for (int id : showIds)
            entries.push_back(
                Foundation::Value(Foundation::Dictionary{{"id", id},
                                                         {"date", "2013-05-0" + std::to_string(id % 9 + 1)},
                                                         {"text", "Новость " + std::to_string(id)}}));
        NewsModel::sharedModel()->updateNews(std::nullopt, entries, std::nullopt);
    }
    std::shared_ptr<UIKit::TableView> tableFor(UIKit::InterfaceOrientation orientation, Rect frame)
    {
        screen->setOrientation(orientation);
        return Foundation::Object::create<UIKit::TableView>(frame);
    }
    // What each tablet row shows: the titles of its tiles that are not hidden.
    Rows tabletRows(const std::shared_ptr<UIKit::Window>& window)
    {
        return shownRows(window, "NewsCell_iPad", "NewsView");
    }
};

TEST_F(NewsTest, FiveItemsFillThreeRowsInPortraitAndTwoInLandscapeOnTheTablet)
{
    for (int id = 1; id <= 5; ++id)
        addShow(id, "Шоу " + std::to_string(id));
    saveToStore();
    storeNews({1, 2, 3, 4, 5});

    auto table = tableFor(Portrait, {0, 0, 768, 1024});
    auto section = NewsSection::create(table, screen, NewsTypeTV);
    EXPECT_EQ(NewsModel::sharedModel()->tvDelegate(), section);
    auto window = show(table);
    EXPECT_EQ(tabletRows(window), (Rows{{"Шоу 1", "Шоу 2"}, {"Шоу 3", "Шоу 4"}, {"Шоу 5"}}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 161);
    EXPECT_EQ(table->visibleCells().front()->reuseIdentifier(), NewsSection::PortraitLayout);

    screen->setOrientation(Landscape);
    table->setFrame({0, 0, 1024, 768});
    table->reloadData();
    EXPECT_EQ(tabletRows(window), (Rows{{"Шоу 1", "Шоу 2", "Шоу 3"}, {"Шоу 4", "Шоу 5"}}));

    section->refreshNews({});
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(NewsTest, OnThePhoneEachItemIsARowWithItsNoteCutToFortyPoints)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto table = tableFor(Portrait, {0, 0, 320, 480});
    auto section = NewsSection::create(table, screen, NewsTypeTV);
    auto window = show(table);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);

    std::string longNote;
    for (int i = 0; i < 40; ++i)
        longNote += "очень длинная новость ";
    section->refreshNews(
        {Foundation::Value(Foundation::Dictionary{
             {"id", 1}, {"title", "Шоу"}, {"thumb", ""}, {"date", "1 мая"}, {"text", longNote}}),
         Foundation::Value(Foundation::Dictionary{
             {"id", 2}, {"title", "Другое"}, {"thumb", ""}, {"date", "2 мая"}, {"text", "Коротко"}})});
    window->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, 85);
    auto row = std::dynamic_pointer_cast<NewsCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->reuseIdentifier(), NewsSection::PhoneReuseIdentifier);
    EXPECT_EQ(row->titleLabel()->text(), "Шоу");
    EXPECT_EQ(row->dateLabel()->text(), "1 мая");
    EXPECT_EQ(row->newsLabel()->frame().size.width, 230);
    EXPECT_EQ(row->newsLabel()->frame().size.height, 40);
    EXPECT_EQ(std::dynamic_pointer_cast<NewsCell>(table->cellForRowAtIndexPath({0, 1}))->newsLabel()->text(),
              "Коротко");
}

TEST_F(NewsTest, ALongCyrillicTitleShowsWholeInItsRowAndTheNoteIsCutToTheFamilysHeight)
{
    const std::string title = "Необыкновенные приключения Шерлока Холмса и доктора Ватсона в Петербурге";
    std::string note;
    for (int i = 0; i < 30; ++i)
        note += "Съёмки нового сезона продолжаются. ";
    const std::string gallery = Testing::TestEnvironment::makeTempDir("news-gallery");
    const Foundation::Value row(Foundation::Dictionary{
        {"id", 1}, {"title", title}, {"thumb", ""}, {"date", "12 марта"}, {"text", note}});
    struct Case {
        bool tablet;
        UIKit::InterfaceOrientation orientation;
        float rowHeight, labelWidth, noteHeight;
    };
    for (Case c : {Case{true, Portrait, 161, 210, 90}, Case{true, Landscape, 161, 180, 90},
                   Case{false, Portrait, 85, 230, 40}}) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + std::to_string(c.orientation));
        System::DeviceProfile::setCurrent(c.tablet ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        auto table = tableFor(c.orientation, {0, 0, 768, 1024});
        auto section = NewsSection::create(table, screen, NewsTypeTV);
        auto window = show(table);
        section->refreshNews({row});
        window->layoutIfNeeded();
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, c.rowHeight);
        auto cell = table->cellForRowAtIndexPath({0, 0});
        std::shared_ptr<UIKit::Label> titleLabel, dateLabel, noteLabel;
        if (auto tile =
                c.tablet ? std::dynamic_pointer_cast<NewsCell_iPad>(cell)->firstNewsView() : nullptr) {
            titleLabel = tile->titleLabel();
            dateLabel = tile->dateLabel();
            noteLabel = tile->newsLabel();
            EXPECT_EQ(tile->infoForNews(), row);
        } else {
            auto phoneRow = std::dynamic_pointer_cast<NewsCell>(cell);
            ASSERT_TRUE(phoneRow);
            titleLabel = phoneRow->titleLabel();
            dateLabel = phoneRow->dateLabel();
            noteLabel = phoneRow->newsLabel();
        }
        ASSERT_TRUE(titleLabel && dateLabel && noteLabel);
        EXPECT_EQ(titleLabel->text(), title);
        EXPECT_EQ(dateLabel->text(), "12 марта");
        EXPECT_EQ(noteLabel->text(), note);
        EXPECT_EQ(noteLabel->frame().size.width, c.labelWidth);
        EXPECT_EQ(noteLabel->frame().size.height, c.noteHeight);
        if (c.tablet) {
            EXPECT_EQ(titleLabel->frame(), (Rect{125, 9, c.labelWidth, 21})) << "one line, the tile's width";
            EXPECT_EQ(dateLabel->frame(), (Rect{125, 29, c.labelWidth, 21}));
        }
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->writeToFile(gallery + "/news-" + std::string(c.tablet ? "tablet-" : "phone-") +
                                         std::to_string(c.orientation) + ".png",
                                     true));
    }
    UIKit::Application::sharedApplication()->setStatusBarOrientation(Portrait);
}

TEST_F(NewsTest, TheSectionKeepsItsOwnRowsWhileTheModelsListChangesUntilItIsTold)
{
    for (int id = 1; id <= 5; ++id)
        addShow(id, "Шоу " + std::to_string(id));
    saveToStore();
    storeNews({1, 2});
    auto table = tableFor(Portrait, {0, 0, 768, 1024});
    auto section = NewsSection::create(table, screen, NewsTypeTV);
    auto window = show(table);
    ASSERT_EQ(section->newsArray().size(), 2u);
    ASSERT_EQ(tabletRows(window), (Rows{{"Шоу 1", "Шоу 2"}}));

    // Another news screen takes the model's TV list over and has it rebuilt with more rows.
    auto otherTable = tableFor(Portrait, {0, 0, 768, 1024});
    auto other = NewsSection::create(otherTable, screen, NewsTypeTV);
    storeNews({1, 2, 3, 4, 5});
    NewsModel::sharedModel()->requestTVNews();
    ASSERT_EQ(other->newsArray().size(), 5u);
    EXPECT_EQ(section->newsArray().size(), 2u) << "the rows the table was last reloaded with";
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(tabletRows(window), (Rows{{"Шоу 1", "Шоу 2"}}));

    section->latesNewsReceive(NewsModel::sharedModel()->formattedTVNews(), NewsTypeTV);
    EXPECT_EQ(section->newsArray().size(), 5u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(NewsTest, APosterThatCannotBeHadShowsTheStandInAndStopsTheSpinner)
{
    WebImageTesting::ImageServer images;
    auto loaded = addShow(1, "Шоу", images.url("/img/poster.png"));
    addShow(2, "Без постера", images.url("/missing/poster.png"));
    saveToStore();
    storeNews({1, 2});
    for (bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        System::DeviceProfile::setCurrent(tablet ? System::DeviceProfile::tablet()
                                                 : System::DeviceProfile::phone());
        auto table = tableFor(Portrait, {0, 0, 768, 1024});
        auto section = NewsSection::create(table, screen, NewsTypeTV);
        auto window = show(table);
        window->layoutIfNeeded();
        std::vector<std::pair<std::shared_ptr<UIKit::ImageView>, std::shared_ptr<UIKit::View>>> posters;
        if (tablet) {
            auto row = std::dynamic_pointer_cast<NewsCell_iPad>(table->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(row);
            for (const auto& tile : {row->firstNewsView(), row->secondNewsView()})
                posters.emplace_back(tile->posterImageView(), tile->indicatorView());
        } else {
            for (int i : {0, 1}) {
                auto row = std::dynamic_pointer_cast<NewsCell>(table->cellForRowAtIndexPath({0, i}));
                ASSERT_TRUE(row);
                posters.emplace_back(row->posterImageView(), row->indicatorView());
            }
        }
        auto turning = [&] {
            int count = 0;
            for (const auto& [poster, spinner] : posters)
                count += UIKit::TreeDump::facts(*spinner)["animating"].boolValue();
            return count;
        };
        ASSERT_TRUE(WebImageTesting::runMainUntil([&] { return turning() == 0; }));
        EXPECT_EQ(UIKit::TreeDump::facts(*posters[0].first)["image"].stringValue(), "")
            << "the served poster";
        EXPECT_EQ(UIKit::TreeDump::facts(*posters[1].first)["image"].stringValue(),
                  ArtworkView::StandInPoster);
        for (const auto& [poster, spinner] : posters)
            EXPECT_TRUE(spinner->isHidden()) << "the platform's spinner hides when stopped";
    }
    (void)loaded;
}

TEST_F(NewsTest, AChosenItemOpensItsShowInTheCatalogueTabAndAGoneShowNothing)
{
    auto catalogueRoot = std::make_shared<FakeCatalogueScreen>();
    auto family = std::make_shared<NewsTabsFamily>(catalogueRoot);
    DeviceFamily::setCurrent(family);

    addShow(4, "Шоу 4");
    saveToStore();
    auto table = tableFor(Portrait, {0, 0, 768, 1024});
    auto section = NewsSection::create(table, screen, NewsTypeTV);
    section->newsSelected(Foundation::Value(Foundation::Dictionary{{"id", 99}})); // its show has gone
    EXPECT_TRUE(family->calls.empty());
    EXPECT_TRUE(catalogueRoot->shown.empty());

    section->newsSelected(Foundation::Value(Foundation::Dictionary{{"id", 4}}));
    EXPECT_EQ(family->calls, (std::vector<std::string>{"menu 0", "tab 0"}));
    EXPECT_EQ(catalogueRoot->shown, std::vector<std::string>{"Шоу 4"});
    EXPECT_EQ(family->catalogue->viewControllers().size(), 1u) << "back at the catalogue's root";
    EXPECT_EQ(catalogueRoot->view()->alpha(), 1);

    // The phone's rows do the same without the side menu; the tablet's rows never do.
    section->refreshNews({Foundation::Value(Foundation::Dictionary{{"id", 4}, {"title", "Шоу 4"}})});
    section->didSelectRowAtIndexPath(*table, {0, 0});
    EXPECT_EQ(catalogueRoot->shown.size(), 1u);
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    section->didSelectRowAtIndexPath(*table, {0, 0});
    EXPECT_EQ(family->calls, (std::vector<std::string>{"menu 0", "tab 0", "tab 0"}));
    EXPECT_EQ(catalogueRoot->shown.size(), 2u);
}

TEST_F(NewsTest, AFirstTabWhoseRootIsNoCatalogueScreenRaisesInsteadOfOpeningNothing)
{
    auto family = std::make_shared<NewsTabsFamily>(std::make_shared<UIKit::ViewController>());
    DeviceFamily::setCurrent(family);
    addShow(4, "Шоу 4");
    saveToStore();
    auto section = NewsSection::create(tableFor(Portrait, {0, 0, 768, 1024}), screen, NewsTypeTV);
    EXPECT_THROW(section->newsSelected(Foundation::Value(Foundation::Dictionary{{"id", 4}})),
                 Foundation::Exception);
    EXPECT_THROW(family->showCurrentServerAlert(), Foundation::Exception);

    // Before the tabs exist there is nothing to ask.
    family->tabBar->setViewControllers({});
    EXPECT_NO_THROW(family->showCurrentServerAlert());
}

} // namespace
