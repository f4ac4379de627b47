// Transforms in the kelmora-page program against headless Chromium: a page of one function a cell
// (translate, rotate, scale, skew, matrix, their 3D forms drawn flat, transform-origin, the
// -webkit- name, a transform inside a transform, a clip around a scaled box, a fixed box that a
// transformed one holds), drawn as Chromium draws it pixel by pixel
// (pages/transforms/transform-functions.chromium.png, written by scripts/chromium-pixels), its
// boxes where getBoundingClientRect finds them in Chromium (scripts/chromium-boxes).
#include "PageBoxes.h"

#include "testing/PictureComparison.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

TEST(PageToolTransforms, DrawsEachFunctionAsChromiumDoes)
{
    const std::string shot = Testing::TestEnvironment::makeTempDir("transforms") + "/shot.png";
    auto run = PageTesting::runPage(
        {PageTesting::fixture("transforms/transform-functions.html"), "--snapshot", shot});
    ASSERT_EQ(run.status, 0) << run.err;
    auto ours = Testing::readPng(shot);
    auto chromium = Testing::readPng(PageTesting::fixture("transforms/transform-functions.chromium.png"));
    ASSERT_TRUE(ours && chromium);
    EXPECT_TRUE(Testing::picturesAlike(*ours, *chromium));
}

TEST(PageToolTransforms, BoxesAreWhereTheyShow)
{
    EXPECT_TRUE(PageTesting::boxesMatch(PageTesting::fixture("transforms/transform-functions.html"), 320, 480,
                                        {
                                            {"translate", 60, 35, 50, 30},
                                            {"rotate", 145, 25, 30, 50},
                                            {"scale", 227.5, 42.5, 75, 15},
                                            {"skew", 24.540447, 125.591827, 60.919109, 38.816345},
                                            {"matrix", 145.5, 130.5, 49, 39},
                                            {"translate3d", 250, 150, 50, 30},
                                            {"scale3d", 42.5, 222, 25, 36},
                                            {"rotateZ", 130.849365, 214.509613, 58.301270, 50.980774},
                                            {"matrix3d", 244.5, 231.5, 51, 37},
                                            {"origin", 8.786797, 320, 56.568542, 56.568542},
                                            {"webkit", 138.127960, 316.282166, 57.245239, 45.291779},
                                            {"rotateX", 252.5, 308.75, 25, 52.5},
                                            {"nested", 40, 415, 50, 30},
                                            {"clipped", 105.550171, 391.773346, 108.899658, 76.453278},
                                            {"held", 233, 402, 32, 32},
                                        },
                                        0.001));
}
