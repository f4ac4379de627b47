#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Toolbar.h"

#include <gtest/gtest.h>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

std::shared_ptr<BarButtonItem> titled(const char* title, CoreGraphics::Float width)
{
    auto item = std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Bordered);
    item->setWidth(width);
    return item;
}

std::shared_ptr<BarButtonItem> space(BarButtonSystemItem kind, CoreGraphics::Float width = 0)
{
    auto item = std::make_shared<BarButtonItem>(kind);
    item->setWidth(width);
    return item;
}

// What the view draws, on a white ground.
CoreGraphics::Image drawn(View& view)
{
    auto context = CoreGraphics::Context::create(view.bounds().size);
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(view.bounds());
    GraphicsPushContext(context);
    view.drawRect(*context, view.bounds());
    GraphicsPopContext();
    return context->bitmapImage();
}

} // namespace

TEST(Toolbar, LaysItsItemsOutFromTheLeftWithSpacesBetween)
{
    auto toolbar = std::make_shared<Toolbar>(Rect{0, 0, 320, 44});
    auto done = titled("Done", 40);
    auto custom = std::make_shared<View>(Rect{0, 0, 30, 20});
    auto reload = titled("Reload", 27);
    toolbar->setItems({done, space(BarButtonSystemItem::FlexibleSpace),
                       std::make_shared<BarButtonItem>(custom), space(BarButtonSystemItem::FixedSpace, 20),
                       reload});
    ASSERT_EQ(toolbar->subviews().size(), 3u) << "spaces have no view";
    EXPECT_EQ(toolbar->subviews()[1], custom);
    toolbar->layoutIfNeeded();
    // 6 in from each edge, 10 apart; the flexible space takes the rest (151).
    EXPECT_EQ(toolbar->viewForItem(done)->frame(), (Rect{6, 7, 40, 30}));
    EXPECT_EQ(custom->frame(), (Rect{217, 12, 30, 20}));
    EXPECT_EQ(toolbar->viewForItem(reload)->frame(), (Rect{287, 7, 27, 30}));

    // Two flexible spaces share what is left: the item between them is centred.
    auto middle = titled("Middle", 40);
    toolbar->setItems(
        {space(BarButtonSystemItem::FlexibleSpace), middle, space(BarButtonSystemItem::FlexibleSpace)});
    EXPECT_EQ(custom->superview(), nullptr) << "the views of items that left go with them";
    toolbar->layoutIfNeeded();
    EXPECT_EQ(toolbar->viewForItem(middle)->frame(), (Rect{140, 7, 40, 30}));

    // A custom view set on an item on the bar is in the bar at once, in the item's place.
    auto spinner = std::make_shared<View>(Rect{0, 0, 20, 20});
    middle->setCustomView(spinner);
    EXPECT_EQ(spinner->superview(), toolbar);
    EXPECT_EQ(toolbar->subviews().size(), 1u);
    toolbar->layoutIfNeeded();
    EXPECT_EQ(spinner->frame(), (Rect{150, 12, 20, 20}));
}

TEST(NavigationBar, PutsTheLeftItemAtTheLeftTheRightItemAtTheRightAndTheTitleBetween)
{
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
    auto item = std::make_shared<NavigationItem>("Title");
    auto left = std::make_shared<View>(Rect{0, 0, 50, 40});
    auto right = std::make_shared<View>(Rect{0, 0, 60, 30});
    item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(left));
    item->setRightBarButtonItem(std::make_shared<BarButtonItem>(right));
    bar->setItems({item});
    bar->layoutIfNeeded();
    EXPECT_EQ(left->frame(), (Rect{5, 2, 50, 40}));
    EXPECT_EQ(right->frame(), (Rect{255, 7, 60, 30}));
    EXPECT_NEAR(bar->titleRect().midX(), 160, 1) << "centred in the bar";

    // A wide left item pushes the title right; a title view takes the title's place.
    left->setFrame({0, 0, 200, 40});
    item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(left));
    bar->layoutIfNeeded();
    EXPECT_GE(bar->titleRect().minX(), 215);
    EXPECT_LE(bar->titleRect().maxX(), 245);
    auto titleView = std::make_shared<View>(Rect{0, 0, 100, 30});
    item->setLeftBarButtonItem(nullptr);
    item->setTitleView(titleView);
    bar->layoutIfNeeded();
    EXPECT_EQ(left->superview(), nullptr);
    EXPECT_EQ(titleView->frame(), (Rect{110, 7, 100, 30}));
    EXPECT_TRUE(bar->titleRect().isEmpty());
}

TEST(NavigationBar, DrawsItsBackgroundImageInsteadOfTheBand)
{
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
    auto band = drawn(*bar).pixel(160, 22);
    EXPECT_LT(band.red, 60) << "the dark-blue band";
    EXPECT_GT(band.blue, band.red);

    auto context = CoreGraphics::Context::create({4, 4});
    context->setFillColor({1, 0, 0, 1});
    context->fillRect({0, 0, 4, 4});
    bar->setBackgroundImage(Image::imageWithCGImage(context->bitmapImage()), BarMetrics::Default);
    EXPECT_EQ(drawn(*bar).pixel(160, 22), (CoreGraphics::Image::Pixel{255, 0, 0, 255}));
}

TEST(TabBar, DrawsABadgeWhereAnItemHasABadgeValue)
{
    auto bar = std::make_shared<TabBar>(Rect{0, 0, 320, 49});
    auto queue = std::make_shared<TabBarItem>("Queue", nullptr, 3);
    bar->setItems({std::make_shared<TabBarItem>("Shows", nullptr, 0), queue});
    bar->layoutIfNeeded();
    auto tab = bar->subviews().at(1);
    EXPECT_EQ(tab->frame(), (Rect{160, 0, 160, 49}));
    auto before = drawn(*tab).pixel(99, 16);

    queue->setBadgeValue("7");
    auto badge = drawn(*tab).pixel(99, 16);
    EXPECT_NE(badge, before);
    EXPECT_GT(badge.red, 200) << "a red-orange capsule at the icon's top right";
    EXPECT_LT(badge.blue, 80);
}
