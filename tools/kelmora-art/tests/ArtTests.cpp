#include "tools/kelmora-art/Generator.h"
#include "tools/kelmora-art/Inventory.h"

#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace Art;

namespace {

const ArtImage& find(std::string_view name)
{
    for (const ArtImage& image : inventory())
        if (image.name == name && image.folder == BundleFolder)
            return image;
    throw std::runtime_error("no image " + std::string(name));
}

bool blank(const Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y).a != 0)
                return false;
    return true;
}

bool near(Pixel a, Pixel b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(Pixel p)
{
    return "rgba(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

} // namespace

TEST(ArtTest, EveryImageIsWrittenAtItsSizeAndAtTwiceItsSize)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("art");
    std::string error;
    ASSERT_TRUE(writeAll(folder, &error)) << error;

    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2 * inventory().size()) << "two images share a file";

    for (const ArtImage& image : inventory()) {
        for (int scale : {1, 2}) {
            std::string path = relativePath(image, scale);
            auto png = Bitmap::readPng(folder + "/" + path);
            ASSERT_TRUE(png) << path;
            EXPECT_EQ(png->width(), image.width * scale) << path;
            EXPECT_EQ(png->height(), image.height * scale) << path;
            if (scale == 1) {
                EXPECT_FALSE(blank(*png)) << path;
            }
        }
    }
    EXPECT_TRUE(Bitmap::readPng(folder + "/bundle/Bage_Icon@2x.png"));
    EXPECT_TRUE(Bitmap::readPng(folder + "/served/m2m-statics/cd_x@2x.png"));
}

TEST(ArtTest, AFolderThatCannotBeMadeIsNamed)
{
    std::string file = Testing::TestEnvironment::makeTempDir("art") + "/file";
    std::ofstream(file) << "not a folder";
    std::string error;
    EXPECT_FALSE(writeAll(file + "/out", &error));
    EXPECT_NE(error.find(file + "/out/bundle/"), std::string::npos) << error;
}

// A caller stretches the column after the left cap and the row after the top cap (when there
// is one); drawn at 2x, that column and row are two pixels, which must look alike, or the
// stretched image shows stripes.
TEST(ArtTest, StretchableImagesHaveRoomBetweenTheirCapsAndAFlatMiddle)
{
    int stretchable = 0;
    for (const ArtImage& image : inventory()) {
        if (!image.caps)
            continue;
        ++stretchable;
        const Caps& caps = *image.caps;
        EXPECT_GE(image.width, caps.left + caps.right + 1) << image.name;
        EXPECT_GE(image.height, caps.top + caps.bottom + 1) << image.name;
        Bitmap bitmap = render(image, 2);
        for (int y = 0; y < bitmap.height(); ++y) {
            Pixel a = bitmap.pixel(2 * caps.left, y), b = bitmap.pixel(2 * caps.left + 1, y);
            ASSERT_TRUE(near(a, b)) << image.name << " row " << y << ": " << describe(a) << " "
                                    << describe(b);
        }
        if (caps.top == 0)
            continue;
        for (int x = 0; x < bitmap.width(); ++x) {
            Pixel a = bitmap.pixel(x, 2 * caps.top), b = bitmap.pixel(x, 2 * caps.top + 1);
            ASSERT_TRUE(near(a, b)) << image.name << " column " << x << ": " << describe(a) << " "
                                    << describe(b);
        }
    }
    EXPECT_GT(stretchable, 0);
}

TEST(ArtTest, ProbesFindTheColoursThePicturesPromise)
{
    enum class Look { Transparent, Opaque, RedOrange, DarkBlue, Accent };
    auto looks = [](Pixel p, Look look) {
        switch (look) {
        case Look::Transparent:
            return p.a == 0;
        case Look::Opaque:
            return p.a == 255;
        case Look::RedOrange:
            return p.a == 255 && p.r >= 200 && p.g >= 50 && p.g <= 140 && p.b <= 90;
        case Look::DarkBlue:
            return p.a == 255 && p.b > p.r && p.b > p.g && p.r + p.g + p.b < 300;
        case Look::Accent:
            return p.a == 255 && p.b >= 180 && p.b > p.r + 60;
        }
        return false;
    };
    struct Probe {
        const char* name;
        double x, y; // points
        Look look;
    };
    for (const Probe& probe : {
             Probe{"Bage_Icon", 13, 16, Look::RedOrange},
             Probe{"Bage_Icon999", 20, 16, Look::RedOrange},
             Probe{"Bage_Icon", 0.5, 0.5, Look::Transparent},
             Probe{"popoverBgSimple", 0.5, 0.5, Look::Transparent},
             Probe{"popoverBgSimple", 15.5, 15.5, Look::DarkBlue},
             // The band above the body is left to the arrow.
             Probe{"Popover_SortBg_iPad", 166, 20, Look::Transparent},
             Probe{"Popover_SortBg_iPad", 166, 150, Look::DarkBlue},
             Probe{"Popover_Arrow_Up", 0.5, 0.5, Look::Transparent},
             Probe{"EpisodeDefaultThumb", 0.5, 0.5, Look::Opaque},
             Probe{"TabBarHeaderRibbon_Phone", 160, 3, Look::Accent},
             Probe{"Splash_Background_iPad", 384, 512, Look::DarkBlue},
         }) {
        for (int scale : {1, 2}) {
            Pixel p = render(find(probe.name), scale).pixel(int(probe.x * scale), int(probe.y * scale));
            EXPECT_TRUE(looks(p, probe.look)) << probe.name << " at " << probe.x << ", " << probe.y << " ("
                                              << scale << "x): " << describe(p);
        }
    }
}

// An arrow's base takes the colour of the body's edge it stands on, so no seam shows.
TEST(ArtTest, PopoverArrowsMeetTheBodyInItsColour)
{
    struct Meeting {
        const char* arrow;
        double ax, ay;
        const char* body;
        double bx, by;
    };
    for (const Meeting& m : {
             Meeting{"Popover_Arrow_Up", 15, 15.5, "Popover_SeasonBg_iPad", 166, 35.5},
             Meeting{"Popover_Arrow_Down", 15, 0.5, "Popover_SeasonBg_iPad", 166, 251.5},
             Meeting{"popoverArrowUpSimple", 12, 11.5, "popoverBgSimple", 15.5, 4.5},
             Meeting{"popoverArrowDownSimple", 12, 0.5, "popoverBgSimple", 15.5, 26.5},
         }) {
        Pixel arrow = render(find(m.arrow), 1).pixel(int(m.ax), int(m.ay));
        Pixel body = render(find(m.body), 1).pixel(int(m.bx), int(m.by));
        EXPECT_TRUE(near(arrow, body, 6))
            << m.arrow << " " << describe(arrow) << " against " << describe(body);
    }
}

// The program takes one folder to draw into: --help prints the usage, and any other option is
// refused as a wrong argument, never taken for a folder to make.
TEST(ArtProgram, OptionsAreNeverTakenForTheFolder)
{
    const std::string out = Testing::TestEnvironment::makeTempDir("art") + "/out";
    struct Row {
        const char* argument;
        int status;
    };
    for (const Row& row : {Row{"--help", 0}, Row{"-h", 0}, Row{"--frobnicate", 2}}) {
        SCOPED_TRACE(row.argument);
        Testing::ChildOptions options;
        options.out = out;
        Testing::ChildProcess program({KELMORA_ART_PROGRAM, row.argument}, options);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.finish(std::chrono::seconds(30)).status, row.status);
        EXPECT_FALSE(std::filesystem::exists(row.argument)) << "a folder named after the option";
        std::error_code ignored;
        std::filesystem::remove_all(row.argument, ignored);
    }
}
