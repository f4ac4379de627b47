// The watched-fraction bars of the episode tiles.
#include "toolkit/playback/PlaybackProgressView_iPad.h"
#include "toolkit/playback/PlaybackProgressView_iPhone.h"

#include "platform/uikit/TreeDump.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using CoreGraphics::Rect;
using ToolkitTest::Black;
using ToolkitTest::near;
using ToolkitTest::Rgb;
using ToolkitTest::rgbAt;
using ToolkitTest::White;

namespace {

// White at alpha 0.5 over black.
const Rgb Plate{128, 128, 128};
const Rgb Silver{0xc7, 0xcf, 0xd2};

TEST(PlaybackProgressView_iPad, AFillOfTheWatchedFractionOfAFixedTrack)
{
    auto bar = PlaybackProgressView_iPad::create(Rect{150, 130, 44, 14});
    struct Case {
        float progress;
        double fillWidth;
    };
    for (Case c : {Case{0, 0}, Case{0.5f, 17.5}, Case{1, 35}, Case{1.5f, 52.5}}) {
        bar->setProgress(c.progress);
        Foundation::Dictionary dump = UIKit::TreeDump::describeView(*bar);
        const Foundation::Dictionary& track = dump["subviews"].at(0).dictionary();
        EXPECT_EQ(track["tag"].intValue(), 1);
        EXPECT_EQ(ToolkitTest::dumpedFrame(track), (Rect{4, 4, 35, 6}));
        const Foundation::Dictionary& fill = track["subviews"].at(0).dictionary();
        EXPECT_EQ(fill["tag"].intValue(), 2);
        EXPECT_EQ(ToolkitTest::dumpedFrame(fill), (Rect{4, 4, c.fillWidth, 6})) << c.progress;
    }

    bar->setProgress(0.5f);
    CoreGraphics::Image picture = ToolkitTest::painted(bar);
    EXPECT_TRUE(near(rgbAt(picture, 1, 1), Plate));
    EXPECT_TRUE(near(rgbAt(picture, 10, 7), White)) << "the fill";
    EXPECT_TRUE(near(rgbAt(picture, 30, 7), Plate)) << "the track past the fill is clear";
    EXPECT_TRUE(near(rgbAt(picture, 30, 4), White)) << "the track's border";
    EXPECT_TRUE(near(rgbAt(picture, 38, 7), White)) << "the track's border";
    EXPECT_TRUE(near(rgbAt(picture, 41, 7), Plate));

    bar->setProgress(1.5f);
    picture = ToolkitTest::painted(bar);
    EXPECT_TRUE(near(rgbAt(picture, 42, 7), White)) << "not clamped: the fill runs past the track";
}

TEST(PlaybackProgressView_iPhone, AFillOfTheWatchedFractionOfTheWholeView)
{
    auto fromCode = PlaybackProgressView_iPhone::create(Rect{118, 83, 37, 8});
    auto fromNib = ToolkitTest::fromNib<PlaybackProgressView_iPhone>(
        R"({"objects": [{"class": "PlaybackProgressView_iPhone", "frame": [118, 83, 37, 8]}]})");
    ASSERT_TRUE(fromNib);
    for (const auto& bar : {fromCode, fromNib}) {
        ASSERT_EQ(bar->subviews().size(), 1u) << "one fill, however it was made";
        EXPECT_EQ(bar->viewWithTag(1)->frame(), (Rect{0, 0, 0, 8})) << "progress 0";
        bar->setProgress(1);
        EXPECT_EQ(bar->viewWithTag(1)->frame(), (Rect{0, 0, 37, 8}));
        bar->setProgress(2);
        EXPECT_EQ(bar->viewWithTag(1)->frame(), (Rect{0, 0, 74, 8})) << "not clamped";

        bar->setProgress(0.5f);
        CoreGraphics::Image picture = ToolkitTest::painted(bar);
        EXPECT_TRUE(near(rgbAt(picture, 9, 4), Silver)) << "the fill";
        EXPECT_TRUE(near(rgbAt(picture, 28, 4), Black)) << "the view is clear past the fill";
        EXPECT_TRUE(near(rgbAt(picture, 28, 0), Silver)) << "the border";
        EXPECT_TRUE(near(rgbAt(picture, 36, 4), Silver)) << "the border";
    }
}

} // namespace
