#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TreeDump.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

using namespace UIKit;
using CoreGraphics::Rect;
using Foundation::Dictionary;
using Foundation::Value;

TEST(ControlFacts, TheDumpReadsWhatEachViewShows)
{
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("Смотреть", ControlStateNormal);
    button->setTitle("Пауза", ControlStateSelected);
    button->setTitleColor(Color::redColor(), ControlStateSelected);
    button->setBackgroundImage(Image::imageNamed("Common_YellowButton"), ControlStateNormal);
    button->setSelected(true);
    button->titleLabel()->setFont(Font::fontWithName("HelveticaNeue-Bold", 12.5));
    auto facts = TreeDump::facts(*button);
    EXPECT_EQ(facts["text"], Value("Пауза"));
    EXPECT_EQ(facts["font"], Value("HelveticaNeue-Bold 12.5"));
    EXPECT_EQ(facts["textColor"], Value(Color::redColor().description()));
    EXPECT_EQ(facts["backgroundImage"], Value("Common_YellowButton"));
    EXPECT_EQ(facts["state"],
              Value(Dictionary{{"enabled", true}, {"selected", true}, {"highlighted", false}}));

    auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
    label->setText("Сезон 2");
    EXPECT_EQ(TreeDump::facts(*label)["text"], Value("Сезон 2"));
    EXPECT_EQ(TreeDump::facts(*label)["font"], Value(".HelveticaNeueUI 17"));

    auto picker = std::make_shared<SegmentedControl>(
        std::vector<SegmentedControl::Item>{std::string("SD"), Image::imageNamed("Common_YellowButton")});
    picker->setSelectedSegmentIndex(1);
    EXPECT_EQ(TreeDump::facts(*picker)["segments"], Value(Foundation::Array{"SD", "Common_YellowButton"}));
    EXPECT_EQ(TreeDump::facts(*picker)["selectedSegmentIndex"], Value(1));

    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    EXPECT_EQ(TreeDump::facts(*spinner)["animating"], Value(true));

    // What the shell's `expect` finds: the button and its title label show the title.
    auto window = UIKitTesting::shownWindow();
    button->setFrame({10, 10, 120, 40});
    window->addSubview(button);
    EXPECT_EQ(TreeDump::viewsShowingText(window, "Пауза").size(), 2u);
}
