// The kelmora-page program as a user runs it: the boxes it prints for a page laid out in the
// platform's web view, the page's own scripts, timers and relative sources running first, the
// picture it writes, the line that says what it did when it prints no boxes, and its command
// line.
#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "testing/ChildProcess.h"
#include "testing/Creatives.h"
#include "testing/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using PageTesting::Box;
using ::testing::HasSubstr;

namespace {

void write(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(Foundation::Data::fromString(text).writeToFile(path, true)) << path;
}

TEST(PageToolTest, BoxesOfBlocksSizesAndAnImageAreTheHandComputedOnes)
{
    // The body's 8 px margin; blocks stack at the width left; a percentage takes its share of
    // the containing block; what is not displayed has the empty box.
    struct Size {
        int width, height;
        double line; // the body's content width
    };
    for (Size size : {Size{500, 300, 484}, Size{320, 480, 304}}) {
        EXPECT_TRUE(PageTesting::boxesMatch("flow.html", size.width, size.height,
                                            {
                                                {"top", 8, 8, size.line, 40},
                                                {"sized", 8, 48, 100, 30},
                                                {"gone", 0, 0, 0, 0},
                                                {"half", 8, 78, 50.5, 12.25},
                                                {"outer", 8, 90.25, size.line, 60},
                                                {"inner", 8, 90.25, size.line / 4, 20},
                                                {"picture", 8, 150.25, 50, 20},
                                            }));
    }
}

// Creatives written with jQuery and Zepto, their library beside them, run to their end before
// the page is laid out: jQuery's animation reaches its target on its timers.
TEST(PageToolTest, CreativesWrittenWithTheLibrariesRunToTheirEnd)
{
    for (auto library : Testing::Creatives::All) {
        SCOPED_TRACE(Testing::Creatives::name(library));
        std::string folder = Testing::TestEnvironment::makeTempDir(Testing::Creatives::name(library));
        write(folder + "/creative.html", Testing::Creatives::page(library));
        write(folder + "/library.js", Testing::Creatives::script(library));
        std::vector<Box> expected = {
            {"creative", 0, 0, 320, 50},
            {"logo", Testing::Creatives::isJQuery(library) ? 250.0 : 0.0, 10, 30, 30},
            {"ready", 0, 50, 1, 1}};
        if (Testing::Creatives::isJQuery(library))
            expected.push_back({"animated", 0, 51, 1, 1});
        EXPECT_TRUE(PageTesting::boxesMatch(folder + "/creative.html", 320, 480, expected));
    }
}

TEST(PageToolTest, ABoxIsOneJsonLineWithWholeNumbersWrittenAsIntegers)
{
    auto run = PageTesting::runPage({PageTesting::fixture("flow.html"), "--boxes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("{\"id\":\"top\",\"x\":8,\"y\":8,\"width\":304,\"height\":40}\n"));
    EXPECT_THAT(run.out, HasSubstr("{\"id\":\"half\",\"x\":8,\"y\":78,\"width\":50.5,\"height\":12.25}\n"));
}

TEST(PageToolTest, ThePagesScriptsTimersAndRelativeSourcesRunBeforeItIsLaidOut)
{
    // The page's folder holds its script and its picture; its timer changes the page a little
    // later, and an interval that never ends leaves the program to stop after a second.
    std::string folder = Testing::TestEnvironment::makeTempDir("site");
    write(folder + "/page.html", "<!DOCTYPE html><html><body>"
                                 "<div id=\"grown\" style=\"height: 10px\"></div>"
                                 "<img id=\"picture\" src=\"pictures/pixel.png\">"
                                 "<script src=\"grow.js\"></script></body></html>");
    write(folder + "/grow.js", "setTimeout(function () {"
                               "  document.getElementById('grown').style.height = '77px';"
                               "}, 200);"
                               "setInterval(function () {}, 50);");
    auto picture = CoreGraphics::Context::create({40, 30});
    ASSERT_TRUE(picture);
    Testing::TestEnvironment::makeTempDir("site/pictures");
    ASSERT_TRUE(picture->pngData()->writeToFile(folder + "/pictures/pixel.png", true));

    EXPECT_TRUE(PageTesting::boxesMatch(folder + "/page.html", 320, 480,
                                        {{"grown", 8, 8, 304, 77}, {"picture", 8, 85, 40, 30}}));
}

// A creative whose animation takes longer than the second the page gets by default reaches its end
// when --for gives it the time.
TEST(PageToolTest, ForSecondsRunsThePagesTimersThatLong)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("late");
    write(folder + "/late.html",
          "<!DOCTYPE html><html><body style=\"margin:0\"><div id=\"late\" style=\"height:1px;width:0\">"
          "</div><script>setTimeout(function () { document.getElementById('late').style.width = '50px' },"
          " 2500);</script></body></html>");
    auto run = PageTesting::runPage({folder + "/late.html", "--for", "3.5", "--boxes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"id\":\"late\",\"x\":0,\"y\":0,\"width\":50,\"height\":1}\n");
}

TEST(PageToolTest, TheSnapshotIsThePictureOfTheViewAtItsSize)
{
    std::string png = Testing::TestEnvironment::makeTempDir("shots") + "/page.png";
    auto run = PageTesting::runPage(
        {PageTesting::fixture("picture.html"), "--width", "200", "--height", "150", "--snapshot", png});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "kelmora-page: " + PageTesting::fixture("picture.html") +
                           " laid out at 200x150: 4 elements, 1 with an id; its picture is in " + png + "\n")
        << "no boxes unless asked: one line of what it did";
    auto bytes = Foundation::Data::contentsOfFile(png);
    ASSERT_TRUE(bytes);
    auto image = CoreGraphics::Image::fromPNGData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 150);
    struct Spot {
        int x, y;
        bool blue; // the block's, else the body's red
    };
    for (Spot spot : {Spot{8, 8, true}, Spot{107, 57, true}, Spot{4, 4, false}, Spot{108, 30, false},
                      Spot{50, 58, false}, Spot{199, 149, false}}) {
        auto pixel = image->pixel(spot.x, spot.y);
        EXPECT_EQ(pixel.blue > 200 && pixel.red < 50, spot.blue) << spot.x << "," << spot.y;
        EXPECT_EQ(pixel.red > 200 && pixel.blue < 50, !spot.blue) << spot.x << "," << spot.y;
    }
}

TEST(PageToolTest, APageAloneIsLaidOutAndSaidSoInOneLine)
{
    std::string page = PageTesting::fixture("flow.html");
    auto run = PageTesting::runPage({page, "--width", "500"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "kelmora-page: " + page +
                           " laid out at 500x480: 11 elements, 7 with an id; --boxes prints their boxes, "
                           "--snapshot OUT.png its picture\n");
    EXPECT_EQ(run.err, "");
}

TEST(PageToolTest, AWrongCommandLineOrAMissingFileEndsWithTwoAndSaysWhy)
{
    struct Wrong {
        std::vector<std::string> arguments;
        std::string says;
    };
    std::string page = PageTesting::fixture("flow.html");
    const Wrong cases[] = {
        {{}, "no page file given"},
        {{"/nonexistent/page.html"}, "\"/nonexistent/page.html\": no such file"},
        {{page, "--width", "0"}, "--width \"0\": a whole number of pixels from 1 to 4096"},
        {{page, "--height", "12px"}, "--height \"12px\": a whole number"},
        {{page, "--width", "5000"}, "--width \"5000\""},
        {{page, "--height"}, "--height needs a value"},
        {{page, "--snapshot", ""}, "--snapshot \"\": the picture's file name is empty"},
        {{page, "--for", "-1"}, "--for \"-1\": not a number of seconds from 0 to 1000000000"},
        {{page, "--for", "2s"}, "--for \"2s\": not a number of seconds"},
        {{page, "--for", "nan"}, "--for \"nan\": not a number of seconds"},
        {{page, "--for", "1e10"}, "--for \"1e10\": not a number of seconds"},
        {{page, "--for"}, "--for needs a value"},
        {{page, "--at", "3601"}, "--at \"3601\": not a number of seconds from 0 to 3600"},
        {{page, "--at", "2s"}, "--at \"2s\": not a number of seconds"},
        {{page, "--at"}, "--at needs a value"},
        {{page, "--at", "1", "--for", "1"}, "--for and --at do not go together"},
        {{page, "--frame"}, "\"--frame\": unknown option"},
        {{page, page}, "one page at a time"},
    };
    for (const Wrong& c : cases) {
        auto run = PageTesting::runPage(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_EQ(run.out, "");
    }
    auto help = PageTesting::runPage({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: kelmora-page FILE.html [--width W --height H]"));
}

// The program is no application: it works in a home of its own in the temporary folder and
// removes it at the end, whatever the user's home and app home are.
TEST(PageToolTest, ItLeavesTheUsersHomeAndAppHomeAloneAndItsOwnHomeGoesAtTheEnd)
{
    for (bool appHomeSet : {false, true}) {
        SCOPED_TRACE(appHomeSet ? "with KELMORA_HOME" : "without KELMORA_HOME");
        std::string tag = appHomeSet ? "-set" : "";
        std::string user = Testing::TestEnvironment::makeTempDir("user" + tag);
        std::string appHome = Testing::TestEnvironment::makeTempDir("app-home" + tag);
        std::string temporary = Testing::TestEnvironment::makeTempDir("tmp" + tag);
        std::vector<std::string> environment =
            Testing::currentEnvironment({"HOME", "KELMORA_HOME", "TMPDIR"});
        environment.push_back("HOME=" + user);
        environment.push_back("TMPDIR=" + temporary);
        if (appHomeSet)
            environment.push_back("KELMORA_HOME=" + appHome);
        auto run = PageTesting::runPage({PageTesting::fixture("flow.html")}, environment);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& folder : {user, appHome, temporary})
            EXPECT_TRUE(std::filesystem::is_empty(folder))
                << folder << " holds " << std::filesystem::directory_iterator(folder)->path();
    }
}

} // namespace
