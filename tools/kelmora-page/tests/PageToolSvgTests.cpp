// SVG pictures in the kelmora-page program, compared pixel by pixel with what headless Chromium
// draws of the same pages: icons of paths, arcs and curves and a label of text as <img>, a
// picture of gradients as a tiled CSS background, and an inline <svg> of a gradient, a path and
// text. Chromium's pictures are kept beside the pages (pages/svg/*.chromium.png, written by
// scripts/chromium-pixels PAGE OUT 240 200), so the tests need no Chromium.
#include "PageBoxes.h"
#include "PagePixels.h"

#include <gtest/gtest.h>

#include <string>

namespace PageToolSvgTesting {

class PageToolSvgTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PageToolSvgTest, MatchesChromiumPixelByPixel)
{
    EXPECT_TRUE(PageTesting::snapshotMatchesChromium(std::string("svg/") + GetParam(),
                                                     {"--width", "240", "--height", "200"}));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageToolSvgTest,
                         ::testing::Values("svg-icon", "svg-background", "svg-inline"), [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param))
                                 if (c != '-')
                                     name += c;
                             return name;
                         });

} // namespace PageToolSvgTesting

namespace PageToolSvgTesting {

// An SVG picture's size, inline or as an <img>, as Chromium lays it out: a viewBox alone gives a
// ratio and fills the room, no size at all is 300 x 150, one side takes the other through the
// ratio (or keeps 150 without one), and the inline element's width and height are its style.
TEST(PageToolSvg, SizesAsChromiumLaysThemOut)
{
    EXPECT_TRUE(PageTesting::boxesMatch(PageTesting::fixture("svg/box-svg.html"), 320, 480,
                                        {
                                            {"ratio", 0, 0, 200, 100},
                                            {"plain", 0, 104, 300, 150},
                                            {"width", 0, 258, 40, 150},
                                            {"width-ratio", 0, 412, 40, 20},
                                            {"height-ratio", 0, 436, 60, 30},
                                            {"percent", 0, 470, 100, 20},
                                            {"img-ratio", 0, 494, 200, 100},
                                            {"img-plain", 0, 598, 300, 150},
                                            {"img-width", 0, 752, 30, 15},
                                            {"img-styled", 0, 771, 60, 150},
                                            {"img-styled-ratio", 60, 901, 40, 20},
                                        }));
}

} // namespace PageToolSvgTesting
