// The canvas's drawing compared with headless Chromium's: pages/canvas-drawings.html draws each
// operation of the 2D context on a canvas of its own, and pages/canvas-drawings.chromium holds
// what Chromium drew there (every canvas's pixels as PNG) and what it read back (the probes),
// printed by scripts/chromium-canvas. Every pixel is compared, premultiplied (so a nearly clear
// pixel's colour does not count), within a tolerance for antialiasing: edges are smoothed
// differently by Cairo and by Chromium's rasteriser, so a few pixels along them may differ more.
// Text is laid out alike (the same font, the same advances) but each engine snaps a glyph's
// position to its own grid, so a glyph's edge may stand half a pixel off: a text pixel matches
// when Chromium has a matching one within a pixel of it (a baseline, an alignment or a size
// gone wrong moves glyphs further than that).
#include "CanvasTesting.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

using namespace WebKit;

namespace {

// A pixel whose premultiplied channels all lie within this of Chromium's matches.
constexpr int ChannelTolerance = 40;
// At most this many of a canvas's pixels may lie past it (antialiased edges: a shape's outline
// on a 80 x 60 canvas is some hundreds of pixels, of which Cairo and Chromium cover a few
// differently enough; a shape or a text drawn a pixel off, or a wrong operation, moves far more).
constexpr int OffPixels = 12;

struct Reference {
    std::map<std::string, CoreGraphics::Image> pictures;
    std::map<std::string, std::string> probes;
};

Reference readReference(const std::string& path)
{
    Reference reference;
    auto text = Foundation::Data::contentsOfFile(path);
    EXPECT_TRUE(text) << path;
    if (!text)
        return reference;
    std::istringstream lines(text->toString());
    std::string line;
    while (std::getline(lines, line)) {
        size_t first = line.find(' '), second = line.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        std::string kind = line.substr(0, first), name = line.substr(first + 1, second - first - 1);
        std::string value = line.substr(second + 1);
        if (kind == "probe")
            reference.probes[name] = value;
        else if (auto png = Foundation::Data::fromBase64(value); kind == "picture" && png)
            if (auto image = CoreGraphics::Image::fromPNGData(*png))
                reference.pictures.emplace(name, *image);
    }
    return reference;
}

// How far `pixel` lies outside the range of the reference's pixels within `reach` of (x, y),
// the farthest channel's distance.
int offRange(CoreGraphics::Image::Pixel pixel, const CoreGraphics::Image& reference, int x, int y, int reach)
{
    const uint8_t ours[4] = {pixel.red, pixel.green, pixel.blue, pixel.alpha};
    int low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
    for (int ry = std::max(0, y - reach); ry <= std::min(reference.height() - 1, y + reach); ++ry)
        for (int rx = std::max(0, x - reach); rx <= std::min(reference.width() - 1, x + reach); ++rx) {
            auto p = reference.pixel(rx, ry);
            const uint8_t theirs[4] = {p.red, p.green, p.blue, p.alpha};
            for (int c = 0; c < 4; ++c)
                low[c] = std::min<int>(low[c], theirs[c]), high[c] = std::max<int>(high[c], theirs[c]);
        }
    int off = 0;
    for (int c = 0; c < 4; ++c)
        off = std::max({off, low[c] - ours[c], ours[c] - high[c]});
    return off;
}

class CanvasDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reference = readReference(CanvasTesting::pagePath("canvas-drawings.chromium"));
        ASSERT_GT(reference.pictures.size(), 40u);
        CanvasTesting::loadFile(page, clock, CanvasTesting::pagePath("canvas-drawings.html"));
    }

    // What our canvas of that id holds, through its own toDataURL.
    std::optional<CoreGraphics::Image> ours(const std::string& id)
    {
        auto url = page.evaluate("document.getElementById('" + id + "').toDataURL()");
        const std::string prefix = "data:image/png;base64,";
        if (!url.ok || url.value.rfind(prefix, 0) != 0)
            return std::nullopt;
        auto png = Foundation::Data::fromBase64(url.value.substr(prefix.size()));
        return png ? CoreGraphics::Image::fromPNGData(*png) : std::nullopt;
    }

    Testing::ManualClock clock;
    CanvasTesting::FileClient client;
    Page page{client, CanvasTesting::patientSettings()};
    Reference reference;
};

} // namespace

TEST_F(CanvasDrawingTest, EveryDrawingMatchesChromiumPixelByPixel)
{
    for (const auto& [id, expected] : reference.pictures) {
        SCOPED_TRACE(id);
        auto actual = ours(id);
        ASSERT_TRUE(actual);
        ASSERT_EQ(actual->width(), expected.width());
        ASSERT_EQ(actual->height(), expected.height());
        int off = 0, worst = 0, worstX = 0, worstY = 0;
        const int reach = id.starts_with("text-") ? 1 : 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                int difference = offRange(actual->pixel(x, y), expected, x, y, reach);
                if (difference > ChannelTolerance)
                    ++off;
                if (difference > worst)
                    worst = difference, worstX = x, worstY = y;
            }
        EXPECT_LE(off, OffPixels) << "pixels off; the worst by " << worst << " at " << worstX << ","
                                  << worstY;
    }
}

// What the page reads back from a context (a text's width, points in a path by either rule, the
// styles and font it was given, read back as browsers serialise them) is what Chromium read.
TEST_F(CanvasDrawingTest, WhatThePageReadsBackMatchesChromium)
{
    ASSERT_EQ(reference.probes.size(), 4u);
    for (const auto& [name, expected] : reference.probes) {
        auto read = page.evaluate("String(eval(document.getElementById('probes').getAttribute('data-probe-" +
                                  name + "')))");
        ASSERT_TRUE(read.ok) << name << ": " << read.error;
        if (name == "text-width")
            EXPECT_NEAR(std::stod(read.value), std::stod(expected), 0.5) << name;
        else
            EXPECT_EQ(read.value, expected) << name;
    }
}
