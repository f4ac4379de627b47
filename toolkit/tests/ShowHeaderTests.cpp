// The show header as its nib makes it, the season selector button on both families and the
// check-mark list cell; each is also painted into the test's folder to be looked at.
#include "toolkit/controllers/ArtworkHeaderViewController.h"
#include "toolkit/controls/SeasonSelectorButton.h"
#include "toolkit/popover/UIPopoverCell.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Messages.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/categories/UILabelPSSizes.h"
#include "toolkit/categories/UIViewPSSizes.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using CoreGraphics::Rect;

namespace {

void useFamily(bool tablet)
{
    System::DeviceProfile::setCurrent(tablet ? System::DeviceProfile::tablet()
                                             : System::DeviceProfile::phone());
    Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
    Toolkit::registerClasses();
}

// The view on a light window of the family's screen size, written as a PNG for a person to see.
void snapshotOnScreen(const std::shared_ptr<UIKit::View>& view, const std::string& name, bool tablet)
{
    auto window = std::make_shared<UIKit::Window>(tablet ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480});
    window->setBackgroundColor(UIKit::Color::colorWithWhite(0.95, 1));
    window->addSubview(view);
    window->makeKeyAndVisible();
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    std::ofstream(Testing::TestEnvironment::makeTempDir(name) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
    view->removeFromSuperview();
}

// A button of a small nib, made as the show pages' layouts make theirs.
std::shared_ptr<SeasonSelectorButton> seasonButtonFromNib()
{
    return ToolkitTest::fromNib<SeasonSelectorButton>(
        R"({"objects": [{"class": "SeasonSelectorButton", "frame": [40, 60, 47, 46],
                          "contentHorizontalAlignment": "left"}]})");
}

// The show page's side of the season buttons.
struct HeaderTestPage : Foundation::Named<HeaderTestPage, "HeaderTestPage", UIKit::ViewController> {
    int seasonClicks = 0;
};

TEST(ShowHeaderTest, TheNibFillsEveryOutletAndTheHeaderOffersItsThreeOperations)
{
    useFamily(true);
    Runtime::registerAction(
        HeaderTestPage::staticClassName(), "seasonButtonClicked:",
        Runtime::actionOf<HeaderTestPage>([](HeaderTestPage& page, auto) { ++page.seasonClicks; }));
    auto header = std::make_shared<ArtworkHeaderViewController>();
    // Before the view loads there are no buttons to target.
    auto page = std::make_shared<HeaderTestPage>();
    header->addLatestEpisodeButtonTarget(page, "seasonButtonClicked:");
    auto view = header->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(UIKit::TreeDump::describeView(*view)["nib"].stringValue(), "ArtworkHeaderViewController");
    ASSERT_TRUE(header->titleLabel() && header->titleLabel2() && header->catsLabel() && header->catsLabel2());
    ASSERT_TRUE(header->bannerContainerView() && header->bannerImageView() &&
                header->activityIndicatorView());
    ASSERT_TRUE(header->descriptionView() && header->descriptionTextView() && header->detailsContainerView());
    ASSERT_TRUE(header->ribbonImageView() && header->selectorButton() && header->selectorHeaderView());
    auto portrait = header->latestEpisodeButtonPortrait();
    auto landscape = header->latestEpisodeButtonLandscape();
    ASSERT_TRUE(portrait && landscape);
    EXPECT_TRUE(portrait->checkmarkImageView()) << "styled as the tablet's when loaded";
    EXPECT_EQ(header->selectorButton()->superview(), header->selectorHeaderView());

    portrait->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_EQ(page->seasonClicks, 0);
    header->addLatestEpisodeButtonTarget(page, "seasonButtonClicked:");
    portrait->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    landscape->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_EQ(page->seasonClicks, 2);

    landscape->setHidden(false);
    header->hideLatestEpisodeButton();
    EXPECT_TRUE(portrait->isHidden());
    EXPECT_TRUE(landscape->isHidden());
    header->hideSelectorButton();
    EXPECT_TRUE(header->selectorButton()->isHidden());

    header->setupTitleForMusic();
    Rect title = header->titleLabel()->frame();
    EXPECT_EQ(title.minY(), 0);
    EXPECT_EQ(title.height(), header->descriptionView()->frame().height());

    header->viewDidUnload();
    EXPECT_FALSE(header->titleLabel() || header->latestEpisodeButtonPortrait() || header->selectorButton());
    EXPECT_FALSE(header->selectorHeaderView());
}

TEST(ShowHeaderTest, AFilledHeaderLooksRightOnTheTablet)
{
    useFamily(true);
    auto header = std::make_shared<ArtworkHeaderViewController>();
    auto view = header->view();
    header->bannerImageView()->setImage(UIKit::Image::imageNamed("BannerNoImg"));
    header->titleLabel()->setText("Тайны Келморской долины");
    header->catsLabel()->setText("Детектив, Драма, Триллер");
    header->descriptionTextView()->setText(
        "Небольшой городок на севере страны хранит тайну, которую жители не готовы открыть чужакам. "
        "Молодой следователь приезжает туда, чтобы разобраться в исчезновении местного учителя.");
    header->latestEpisodeButtonPortrait()->setTitle("Сезон 3", UIKit::ControlStateNormal);
    snapshotOnScreen(view, "show-header", true);
    EXPECT_GT(UIViewPSSizes::width(*header->latestEpisodeButtonPortrait()), 82);
}

TEST(SeasonSelectorButtonTest, EachFamilyStylesTheButtonAndSizesItToItsTitle)
{
    struct Case {
        bool tablet;
        const char* colour;
        float fontSize, room;
        const char* body;
    } cases[] = {
        {true, "2d2e30", 15, 82, "SeasonSelectorButton_iPad"},
        {false, "F3F4F4", 13, 22, "SelectSeason_Button_iPhone"},
    };
    for (const Case& c : cases) {
        useFamily(c.tablet);
        auto button = seasonButtonFromNib();
        ASSERT_TRUE(button);
        auto colour = UIColorVelk::colorWithHexString(c.colour);
        EXPECT_EQ(button->titleColorForState(UIKit::ControlStateNormal), colour);
        EXPECT_EQ(button->titleColorForState(UIKit::ControlStateHighlighted), colour);
        EXPECT_EQ(button->titleLabel()->font()->pointSize(), c.fontSize);
        auto body = button->backgroundImageForState(UIKit::ControlStateNormal);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->resourceName(), c.body);
        EXPECT_EQ(button->checkmarkImageView() != nullptr, c.tablet);

        for (const char* title : {"Сезон 1", "Сезон 12 — последний"}) {
            button->setTitle(title, UIKit::ControlStateNormal);
            float text = UILabelPSSizes::textSize(*button->titleLabel()).width;
            EXPECT_GT(text, 0);
            // Grows to the right from where it stands.
            EXPECT_EQ(button->frame().origin, (CoreGraphics::Point{40, 60})) << title;
            EXPECT_FLOAT_EQ(float(button->frame().width()), text + c.room) << title;
            if (c.tablet) {
                EXPECT_EQ(button->titleEdgeInsets().left, 30);
                EXPECT_FLOAT_EQ(float(button->checkmarkImageView()->frame().maxX()),
                                float(button->frame().width()) - 30);
                EXPECT_EQ(button->checkmarkImageView()->frame().minY(), 18);
            }
        }
        snapshotOnScreen(button, c.tablet ? "season-button-tablet" : "season-button-phone", c.tablet);
    }
}

TEST(UIPopoverCellTest, ANewCellShowsItsMarkWhereTheFamilyPutsIt)
{
    for (bool tablet : {true, false}) {
        useFamily(tablet);
        auto cell = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "PopoverCell");
        auto mark = cell->checkMarkImageView();
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->superview(), cell) << "on the cell, not its content view";
        EXPECT_FALSE(mark->isHidden());
        EXPECT_EQ(mark->frame(), (Rect{tablet ? 240.0 : 285.0, 14, 13, 14}));
        ASSERT_TRUE(mark->image());
        EXPECT_EQ(mark->image()->resourceName(), "Popover_Blue_Checkmark");
        EXPECT_EQ(cell->reuseIdentifier(), "PopoverCell");

        // A short list as the lists show it: the mark only on the current choice.
        auto list = std::make_shared<UIKit::View>(Rect{0, 60, 320, 88});
        list->setBackgroundColor(UIKit::Color::whiteColor());
        auto other = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "PopoverCell");
        other->checkMarkImageView()->setHidden(true);
        for (const auto& [row, text] : {std::pair{cell, "Сезон 2"}, std::pair{other, "Сезон 3"}}) {
            row->textLabel()->setText(text);
            row->setFrame({0, row == cell ? 0.0 : 44.0, 320, 44});
            list->addSubview(row);
        }
        snapshotOnScreen(list, tablet ? "popover-cell-tablet" : "popover-cell-phone", tablet);
    }
}

} // namespace
