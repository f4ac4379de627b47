// Frame operations on views, label measuring and the toolbox's table header.
#include "toolkit/categories/UILabelPSSizes.h"
#include "toolkit/categories/UIViewFrameManipulations.h"
#include "toolkit/categories/UIViewPSSizes.h"
#include "toolkit/categories/UIViewVelk.h"

#include "platform/graphics/Image.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TreeDump.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using CoreGraphics::Rect;
using UIKit::View;

namespace {

TEST(ViewCategories, EachFrameOperationChangesOnlyWhatItNames)
{
    auto other = std::make_shared<View>(Rect{0, 50, 10, 25});
    struct Case {
        const char* name;
        std::function<void(View&)> operation;
        Rect frame;
    };
    // Every case starts from the frame 10, 20, 30, 40.
    const Case cases[] = {
        {"offsetXBy", [](View& v) { UIViewFrameManipulations::offsetXBy(v, 5); }, {15, 20, 30, 40}},
        {"offsetYBy", [](View& v) { UIViewFrameManipulations::offsetYBy(v, -5); }, {10, 15, 30, 40}},
        {"offsetXBy:offsetYBy:",
         [](View& v) { UIViewFrameManipulations::offsetXBy(v, 1, 2); },
         {11, 22, 30, 40}},
        {"changeHeightTo", [](View& v) { UIViewFrameManipulations::changeHeightTo(v, 7); }, {10, 20, 30, 7}},
        {"changeWidthTo", [](View& v) { UIViewFrameManipulations::changeWidthTo(v, 7); }, {10, 20, 7, 40}},
        {"growHeightBy", [](View& v) { UIViewFrameManipulations::growHeightBy(v, -15); }, {10, 20, 30, 25}},
        {"setOriginYTo", [](View& v) { UIViewFrameManipulations::setOriginYTo(v, 3); }, {10, 3, 30, 40}},
        {"setOriginXTo", [](View& v) { UIViewFrameManipulations::setOriginXTo(v, 3); }, {3, 20, 30, 40}},
        {"setLeft", [](View& v) { UIViewPSSizes::setLeft(v, 1); }, {1, 20, 30, 40}},
        {"setTop", [](View& v) { UIViewPSSizes::setTop(v, 1); }, {10, 1, 30, 40}},
        {"setRight", [](View& v) { UIViewPSSizes::setRight(v, 100); }, {70, 20, 30, 40}},
        {"setBottom", [](View& v) { UIViewPSSizes::setBottom(v, 100); }, {10, 60, 30, 40}},
        {"setWidth", [](View& v) { UIViewPSSizes::setWidth(v, 1); }, {10, 20, 1, 40}},
        {"setHeight", [](View& v) { UIViewPSSizes::setHeight(v, 1); }, {10, 20, 30, 1}},
        {"setOrigin",
         [](View& v) {
             UIViewPSSizes::setOrigin(v, {1, 2});
         },
         {1, 2, 30, 40}},
        {"setSize",
         [](View& v) {
             UIViewPSSizes::setSize(v, {1, 2});
         },
         {10, 20, 1, 2}},
        {"PSSizes offsetXBy", [](View& v) { UIViewPSSizes::offsetXBy(v, 2.5f); }, {12.5, 20, 30, 40}},
        {"setFrameOrigin",
         [](View& v) {
             UIViewVelk::setFrameOrigin(v, {1, 2});
         },
         {1, 2, 30, 40}},
        {"setFrameTop", [](View& v) { UIViewVelk::setFrameTop(v, 1); }, {10, 1, 30, 40}},
        {"setFrameLeft", [](View& v) { UIViewVelk::setFrameLeft(v, 1); }, {1, 20, 30, 40}},
        {"setFrameSize",
         [](View& v) {
             UIViewVelk::setFrameSize(v, {1, 2});
         },
         {10, 20, 1, 2}},
        {"positionBelowView", [&](View& v) { UIViewVelk::positionBelowView(v, other); }, {10, 75, 30, 40}},
        {"positionBelowView nil",
         [](View& v) { UIViewVelk::positionBelowView(v, nullptr); },
         {10, 0, 30, 40}},
    };
    for (const Case& c : cases) {
        View view(Rect{10, 20, 30, 40});
        c.operation(view);
        EXPECT_EQ(view.frame(), c.frame) << c.name;
    }

    View view(Rect{10, 20, 30, 40});
    EXPECT_EQ(UIViewPSSizes::right(view), 40);
    EXPECT_EQ(UIViewPSSizes::bottom(view), 60);
    EXPECT_EQ(UIViewPSSizes::origin(view), (CoreGraphics::Point{10, 20}));
    EXPECT_EQ(UIViewPSSizes::size(view), (CoreGraphics::Size{30, 40}));
}

TEST(ViewCategories, FrameChangesReachAutoresizingSubviews)
{
    auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto stretched = std::make_shared<View>(Rect{10, 10, 80, 80});
    stretched->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleHeight);
    view->addSubview(stretched);
    UIViewFrameManipulations::growHeightBy(*view, 20);
    EXPECT_EQ(stretched->frame(), (Rect{10, 10, 80, 100}));
}

TEST(ViewCategories, LabelsMeasureTheirTextInTheirFontAndLineBreakMode)
{
    UIKit::Label label(Rect{0, 0, 50, 20});
    EXPECT_EQ(UILabelPSSizes::textSize(label), (CoreGraphics::Size{}));
    EXPECT_EQ(UILabelPSSizes::textHeightConstrainedToWidth(100, label), 0);

    label.setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 15));
    label.setText("Обновлений пока нет");
    CoreGraphics::Size line = UILabelPSSizes::textSize(label);
    EXPECT_GT(line.width, 100) << "not held to the label's own width";
    const double lineHeight = line.height;

    label.setLineBreakMode(UIKit::LineBreakMode::WordWrap);
    EXPECT_GE(UILabelPSSizes::textHeightConstrainedToWidth(100, label), 2 * lineHeight);
    EXPECT_EQ(UILabelPSSizes::textHeightConstrainedToWidth(1000, label), lineHeight);
    label.setText("a\nb");
    EXPECT_GT(UILabelPSSizes::textSize(label).height, 1.5 * lineHeight) << "two lines";

    label.setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 30));
    EXPECT_GT(UILabelPSSizes::textSize(label).height, 2 * lineHeight) << "the label's own font";
}

TEST(ViewCategories, SharedHeaderShowsTheTextOverTheBackground)
{
    auto pixels =
        CoreGraphics::Image::fromPixels(320, 23, std::vector<uint32_t>(320 * 23, 0xff102030), false);
    auto background = UIKit::Image::imageWithCGImage(*pixels);
    EXPECT_EQ(UIViewVelk::sharedHeaderViewForBackground(background, std::nullopt), nullptr);
    EXPECT_EQ(UIViewVelk::sharedHeaderViewForBackground(background, ""), nullptr);

    auto header = UIViewVelk::sharedHeaderViewForBackground(background, "Сезон 1");
    ASSERT_TRUE(header);
    Foundation::Dictionary dump = UIKit::TreeDump::describeView(*header);
    EXPECT_EQ(ToolkitTest::dumpedFrame(dump), (Rect{0, 0, 320, 23}));
    const Foundation::Array& subviews = dump["subviews"].array();
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0].dictionary()["class"].string(), "UIImageView");
    EXPECT_EQ(ToolkitTest::dumpedFrame(subviews[0].dictionary()), (Rect{0, 0, 320, 23}));
    const Foundation::Dictionary& label = subviews[1].dictionary();
    EXPECT_EQ(label["class"].string(), "UILabel");
    EXPECT_EQ(ToolkitTest::dumpedFrame(label), (Rect{10, 0, 300, 23}));
    EXPECT_EQ(label["text"].string(), "Сезон 1");
    EXPECT_EQ(label["font"].string(), "Baskerville 18");
    EXPECT_EQ(label["textColor"].string(), UIKit::Color::colorWithBytes(176, 206, 209).description());
    EXPECT_EQ(label["backgroundColor"].string(), UIKit::Color::clearColor().description());
}

} // namespace
