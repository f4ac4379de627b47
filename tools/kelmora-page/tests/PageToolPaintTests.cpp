// What boxes paint besides their colours and borders, in the kelmora-page program, compared pixel
// by pixel with what headless Chromium draws of the same pages at 320 x 480: gradients in every
// form (linear and radial, their -webkit- forms, the old -webkit-gradient), box and text shadows,
// background sizes, places and repeats over pictures and gradients, a video's poster and closed
// selects, and GIF pictures. Chromium's pictures are kept beside the pages
// (pages/paint/*.chromium.png, written by scripts/chromium-pixels PAGE OUT), so the tests need no
// Chromium. An animated GIF is caught at moments of a clock moved by hand and compared with its own
// frames.
#include "PageBoxes.h"
#include "PagePixels.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/EncodedImage.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace PageToolPaintTesting {

class PageToolPaintTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PageToolPaintTest, MatchesChromiumPixelByPixel)
{
    EXPECT_TRUE(PageTesting::snapshotMatchesChromium(std::string("paint/") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageToolPaintTest,
                         ::testing::Values("gradients", "shadows", "backgrounds", "controls", "gif"),
                         [](const auto& info) { return std::string(info.param); });

// A video is a box of its poster's size (or 300 x 150 without one), its content never laid out,
// as Chromium lays it out.
TEST(PageToolPaint, AVideoIsAsLargeAsItsPoster)
{
    EXPECT_TRUE(PageTesting::boxesMatch(PageTesting::fixture("paint/box-video.html"), 320, 480,
                                        {
                                            {"poster", 8, 8, 40, 30},
                                            {"wide", 8, 38, 80, 60},
                                            {"none", 8, 98, 300, 150},
                                            {"missing", 8, 248, 300, 150},
                                            {"after", 8, 414, 304, 20},
                                            {"fallback", 8, 450, 300, 150},
                                        }));
}

// frames.gif plays a red frame for 200 ms, a blue square over it for 300 ms and a green band over
// that for 500 ms (its area cleared after it), for ever. Caught within each frame and in its second
// play, the page shows that frame as the GIF itself makes it, where the img stands.
TEST(PageToolGif, AnAnimationCaughtAtMomentsShowsTheFrameOfEachMoment)
{
    auto bytes = Foundation::Data::contentsOfFile(PageTesting::fixture("paint/frames.gif"));
    ASSERT_TRUE(bytes);
    auto gif = CoreGraphics::EncodedImage::fromBytes(std::string(bytes->view()));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 3);
    CoreGraphics::EncodedImage::Frames frames(*gif);
    const std::string folder = Testing::TestEnvironment::makeTempDir("gif");
    const struct {
        const char* at;
        int frame;
    } moments[] = {{"0.1", 0}, {"0.35", 1}, {"0.9", 2}, {"1.1", 0}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(std::string("at ") + moment.at);
        const std::string shot = folder + "/" + moment.at + ".png";
        auto run = PageTesting::runPage(
            {PageTesting::fixture("paint/gif-frames.html"), "--at", moment.at, "--snapshot", shot});
        ASSERT_EQ(run.status, 0) << run.err;
        auto ours = PageTesting::readPng(shot);
        auto frame = frames.frame(moment.frame);
        ASSERT_TRUE(ours && frame);
        auto shown = ours->cropped({10, 10, 64, 48});
        ASSERT_TRUE(shown);
        EXPECT_TRUE(PageTesting::alike(*shown, *frame));
    }
}

} // namespace PageToolPaintTesting
