// The news and queue badges of the tab bars.
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

#include "app/AppDelegate.h"
#include "app/AppSleepModel.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<UIKit::Image> badgeImage(UIKit::View& badge)
{
    auto image = std::dynamic_pointer_cast<UIKit::ImageView>(badge.viewWithTag(CountBadgeView::imageTag));
    return image ? image->image() : nullptr;
}

TEST(TabBadgesTest, TheCountPicksTheLookAndBothLabelsShowIt)
{
    Toolkit::registerClasses();
    auto badge = NewsBadgeView::create({0, 0, 41, 25});
    ASSERT_NE(badge->countLabelIPhone(), nullptr);
    EXPECT_EQ(badge->countLabelIPhone()->frame(), (CoreGraphics::Rect{0, 2, 41, 21}));
    EXPECT_EQ(badge->countLabelIPhone()->text(), "0");
    auto nibLabel = std::make_shared<UIKit::Label>();
    badge->countLabel.set(nibLabel);

    struct Case {
        int count;
        double alpha;
        const char* image;
    } cases[] = {{-1, 0, "Bage_Icon"},     {0, 0, "Bage_Icon"},      {1, 1, "Bage_Icon"},
                 {9, 1, "Bage_Icon"},      {10, 1, "Bage_Icon99"},   {99, 1, "Bage_Icon99"},
                 {100, 1, "Bage_Icon999"}, {4321, 1, "Bage_Icon999"}};
    for (const Case& c : cases) {
        badge->setBageCount(c.count);
        EXPECT_EQ(badge->alpha(), c.alpha) << c.count;
        ASSERT_NE(badgeImage(*badge), nullptr) << c.count;
        EXPECT_EQ(badgeImage(*badge), UIKit::Image::imageNamed(c.image)) << c.count;
        EXPECT_EQ(badge->countLabelIPhone()->text(), std::to_string(c.count));
        EXPECT_EQ(nibLabel->text(), std::to_string(c.count));
    }
}

TEST(TabBadgesTest, TheQueueBadgeKeepsTheScreenAwakeWhileItCountsDownloads)
{
    Toolkit::registerClasses();
    auto badge = QueueBadgeView::create({0, 0, 41, 25});
    auto delegate = AppDelegate::sharedDelegate();
    badge->setBageCount(3);
    EXPECT_TRUE(delegate->isIdleTimerDisabled());
    badge->setBageCount(0);
    EXPECT_FALSE(delegate->isIdleTimerDisabled());

    // The update panel still shown keeps it awake at 0.
    AppSleepModel::sharedModel()->updateActive(true);
    badge->setBageCount(0);
    EXPECT_TRUE(delegate->isIdleTimerDisabled());
}

TEST(TabBadgesTest, ANibBadgeTakesItsLabelAndImageFromTheNib)
{
    auto badge = ToolkitTest::fromNib<NewsBadgeView>(R"({"objects": [
      {"class": "NewsBadgeView", "id": "badge", "frame": [0, 0, 41, 25], "outlets": {"countLabel": "count"},
       "subviews": [{"class": "UIImageView", "tag": 1, "frame": [0, 0, 41, 25]},
                    {"class": "UILabel", "id": "count", "frame": [0, 2, 41, 21]}]}]})");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->countLabelIPhone(), nullptr);
    EXPECT_EQ(badge->subviews().size(), 2u);
    badge->setBageCount(12);
    EXPECT_EQ(badge->countLabel()->text(), "12");
    EXPECT_EQ(badgeImage(*badge), UIKit::Image::imageNamed("Bage_Icon99"));
}

} // namespace
