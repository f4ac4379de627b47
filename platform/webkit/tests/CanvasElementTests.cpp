// Canvas elements in a page alone, on the manual clock: their bitmap's size and their one 2D
// context, their pixels exported as PNG, shown in the page's picture at their box's size, tainted
// by pictures of another origin, and the bounds a hostile page meets (a huge canvas, canvases
// past the memory budget, a drawing loop that runs away, a path without end).
#include "platform/webkit/Page.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace WebKit;

namespace {

constexpr const char* CanvasPageURL = "http://127.0.0.1:8080/ads/canvas.html";

// A client serving fetches from a map on a later turn.
using MapClient = TestPageClient;

// A picture of one colour (premultiplied 0xAARRGGBB) as PNG bytes.
std::string pngOf(int width, int height, uint32_t color)
{
    auto image = CoreGraphics::Image::fromPixels(width, height,
                                                 std::vector<uint32_t>(size_t(width * height), color), true);
    return image->pngData()->toString();
}

class CanvasElementTest : public ::testing::Test {
protected:
    explicit CanvasElementTest(double scriptSeconds = 10.0) : page(client, settings(scriptSeconds)) {}

    static PageSettings settings(double scriptSeconds)
    {
        PageSettings settings;
        settings.limits.script.seconds = scriptSeconds;
        settings.viewport = {320, 480};
        return settings;
    }

    void load(const std::string& body, const std::string& url = CanvasPageURL)
    {
        page.load("<html><body style=\"margin:0\">" + body + "</body></html>", url);
        for (int turn = 0; turn < 100 && page.isLoading(); ++turn)
            clock.advanceAndRun(0.05);
        // An SVG picture is read off the main thread, and comes on a turn of the loop once read.
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
        ASSERT_FALSE(page.isLoading());
    }

    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }

    Testing::ManualClock clock;
    MapClient client;
    Page page;
};

} // namespace

// A canvas's bitmap is 300 x 150 unless its attributes say otherwise (non-negative integers as
// HTML reads them); setting a side by property writes the attribute and clears the bitmap.
TEST_F(CanvasElementTest, TheBitmapTakesItsSizeFromTheAttributes)
{
    struct Row {
        const char* attributes;
        const char* size;
    } rows[] = {
        {"", "300x150"},
        {"width=40 height=20", "40x20"},
        {"width=' +40px' height=-5", "40x150"},
        {"width=x height=0", "300x0"},
        {"width=4294967296", "300x150"},
    };
    std::string body;
    for (const auto& row : rows)
        body += std::string("<canvas ") + row.attributes + "></canvas>";
    load(body + "<canvas id=c width=40 height=20></canvas>");
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(run("var c = document.getElementsByTagName('canvas')[" + std::to_string(i) +
                      "]; c.width + 'x' + c.height"),
                  rows[i].size)
            << rows[i].attributes;
    EXPECT_EQ(
        run("var c = document.getElementById('c'), x = c.getContext('2d');"
            "x.fillStyle = 'red'; x.fillRect(0, 0, 40, 20); x.fillStyle = 'blue'; c.width = 30;"
            "[c.getAttribute('width'), c.width, x.getImageData(5, 5, 1, 1).data[3], x.fillStyle].join()"),
        "30,30,0,#000000")
        << "setting a side clears the bitmap and the context's state";
}

// getContext('2d') answers one context, whose canvas is the element; any other kind is null.
TEST_F(CanvasElementTest, GetContextAnswersOneTwoDimensionalContext)
{
    load("<canvas id=c></canvas>");
    EXPECT_EQ(run("var c = document.getElementById('c'), x = c.getContext('2d');"
                  "[x === c.getContext('2d'), x.canvas === c, c.getContext('webgl'), "
                  "c.getContext('bitmaprenderer'),"
                  " c instanceof HTMLCanvasElement, x instanceof CanvasRenderingContext2D,"
                  " document.createElement('canvas').getContext('2d') !== x].join()"),
              "true,true,,,true,true,true");
}

// toDataURL gives the bitmap as PNG, unpremultiplied as browsers give it; an empty canvas gives
// "data:,".
TEST_F(CanvasElementTest, ToDataURLGivesTheBitmapAsPNG)
{
    load("<canvas id=c width=4 height=3></canvas><canvas id=empty width=0></canvas>");
    std::string url = run("var c = document.getElementById('c'), x = c.getContext('2d');"
                          "x.fillStyle = 'rgba(255, 0, 0, 0.5)'; x.fillRect(0, 0, 2, 3); c.toDataURL()");
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    auto image = CoreGraphics::Image::fromPNGData(*Foundation::Data::fromBase64(url.substr(prefix.size())));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->height(), 3);
    EXPECT_EQ(image->pixel(1, 2), (CoreGraphics::Image::Pixel{128, 0, 0, 128}));
    EXPECT_EQ(image->pixel(3, 0), (CoreGraphics::Image::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(run("document.getElementById('empty').toDataURL()"), "data:,");
}

// A canvas is laid out at its bitmap's size, or its box's, and the page's picture shows what was
// drawn scaled to that box; a drawing asks for display.
TEST_F(CanvasElementTest, ThePagesPictureShowsTheCanvasScaledToItsBox)
{
    load("<canvas id=c width=20 height=10 style=\"display:block;width:80px;height:40px\"></canvas>"
         "<canvas id=natural width=30 height=15 style=\"display:block\"></canvas>");
    run("var x = document.getElementById('c').getContext('2d'); x.fillStyle = 'lime'; x.fillRect(10, 0, 10, "
        "10);"
        "document.getElementById('natural').getContext('2d').fillRect(0, 0, 30, 15)");
    auto picture = page.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(60, 20), (CoreGraphics::Image::Pixel{0, 255, 0, 255}))
        << "the drawn half, scaled";
    EXPECT_EQ(picture->pixel(20, 20), (CoreGraphics::Image::Pixel{0, 0, 0, 0})) << "the clear half";
    EXPECT_EQ(picture->pixel(29, 54), (CoreGraphics::Image::Pixel{0, 0, 0, 255})) << "at its bitmap's size";
    EXPECT_EQ(picture->pixel(31, 54), (CoreGraphics::Image::Pixel{0, 0, 0, 0}));
}

// A picture of another origin drawn into a canvas (directly, as a pattern, or through another
// canvas) taints it: its pixels may no longer be read (a SecurityError); pictures of the page's
// origin (an img's, a video's poster) and data: pictures leave it clean.
TEST_F(CanvasElementTest, APictureOfAnotherOriginTaintsTheCanvas)
{
    client.resources["http://127.0.0.1:8080/ads/own.png"] = pngOf(4, 4, 0xffff0000);
    client.resources["http://127.0.0.1:9090/other.png"] = pngOf(4, 4, 0xff0000ff);
    // The page's client answers data: addresses as the web view's URL loading does.
    std::string inlinePicture =
        "data:image/png;base64," + Foundation::Data::fromString(pngOf(2, 2, 0xff00ff00)).base64Encoded();
    client.resources[inlinePicture] = pngOf(2, 2, 0xff00ff00);
    client.resources["http://127.0.0.1:8080/ads/poster.png"] = pngOf(4, 4, 0xffffff00);
    // SVG pictures are drawn off the main thread: one drawn from its load event (its size known
    // then) gives its pixels all the same.
    const std::string square = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' "
                               "height='4' fill='#0f0'/></svg>";
    client.resources["http://127.0.0.1:8080/ads/own.svg"] = square;
    client.resources["http://127.0.0.1:9090/other.svg"] = square;
    load("<script>function attempt(draw) {"
         "  var c = document.createElement('canvas'), x = c.getContext('2d'); draw(x);"
         "  var read = [];"
         "  try { read.push(Array.prototype.join.call(x.getImageData(1, 1, 1, 1).data, ':')); } catch (e) { "
         "read.push(e.name); }"
         "  try { read.push(c.toDataURL().slice(0, 14)); } catch (e) { read.push(e.name); }"
         "  return read.join(); }"
         "function picture(id) { return document.getElementById(id); }</script>"
         "<video id=movie poster=poster.png></video><img id=own src=own.png><img id=other "
         "src=\"http://127.0.0.1:9090/other.png\">"
         "<img id=inline src=\"" +
         inlinePicture +
         "\"><img id=ownsvg src=own.svg onload=\"atLoad = this.naturalWidth + ';' + "
         "attempt(function (x) { x.drawImage(picture('ownsvg'), 0, 0); })\">"
         "<img id=othersvg src=\"http://127.0.0.1:9090/other.svg\">");
    EXPECT_EQ(run("atLoad"), "4;0:255:0:255,data:image/png");
    struct Row {
        const char* name;
        const char* draw;
        const char* read;
    } rows[] = {
        {"own", "x.drawImage(picture('own'), 0, 0)", "255:0:0:255,data:image/png"},
        {"data", "x.drawImage(picture('inline'), 0, 0)", "0:255:0:255,data:image/png"},
        {"a video's poster", "x.drawImage(picture('movie'), 0, 0)", "255:255:0:255,data:image/png"},
        {"other", "x.drawImage(picture('other'), 0, 0)", "SecurityError,SecurityError"},
        {"own svg", "x.drawImage(picture('ownsvg'), 0, 0)", "0:255:0:255,data:image/png"},
        {"other svg", "x.drawImage(picture('othersvg'), 0, 0)", "SecurityError,SecurityError"},
        {"other scaled out of sight", "x.drawImage(picture('other'), 0, 0, 4, 4, 500, 500, 1, 1)",
         "SecurityError,SecurityError"},
        {"other as a pattern",
         "x.fillStyle = x.createPattern(picture('other'), 'repeat'); x.fillRect(0, 0, 9, 9)",
         "SecurityError,SecurityError"},
        {"through a tainted canvas",
         "var t = document.createElement('canvas'); t.getContext('2d').drawImage(picture('other'), 0, 0);"
         "x.drawImage(t, 0, 0)",
         "SecurityError,SecurityError"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(run(std::string("attempt(function (x) { ") + row.draw + "; })"), row.read) << row.name;
}

// A page opened from a file reads its own files' pictures, as the phone's web view let it; a
// picture of a web address taints its canvas as it taints any page's (Chromium's rule), an SVG
// picture too, whose pixels are still being drawn off the main thread when the script draws it.
TEST_F(CanvasElementTest, APictureOfTheWebTaintsTheCanvasOfAPageOpenedFromAFile)
{
    client.resources["file:///ads/own.png"] = pngOf(4, 4, 0xffff0000);
    client.resources["http://127.0.0.1:9090/other.png"] = pngOf(4, 4, 0xff0000ff);
    client.resources["http://127.0.0.1:9090/other.svg"] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
    load("<img id=own src=own.png><img id=other src=\"http://127.0.0.1:9090/other.png\">"
         "<img id=svg src=\"http://127.0.0.1:9090/other.svg\">",
         "file:///ads/canvas.html");
    run("function attempt(id) {"
        "  var c = document.createElement('canvas'), x = c.getContext('2d');"
        "  x.drawImage(document.getElementById(id), 0, 0);"
        "  try { return Array.prototype.join.call(x.getImageData(1, 1, 1, 1).data, ':'); }"
        "  catch (e) { return e.name; } }");
    EXPECT_EQ(run("attempt('own')"), "255:0:0:255");
    EXPECT_EQ(run("attempt('other')"), "SecurityError");
    EXPECT_EQ(run("document.getElementById('svg').naturalWidth"), "4");
    EXPECT_EQ(run("attempt('svg')"), "SecurityError");
}

// A picture is drawn into a canvas at its own size, whatever size the page shows it at (its
// pixels are decoded at the size shown) and after paints that no longer show it.
TEST_F(CanvasElementTest, APictureIsDrawnAtItsOwnSizeWhateverThePageShows)
{
    std::vector<uint32_t> stripes(64);
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = i % 2 ? 0xff0000ff : 0xffff0000; // red and blue columns, a pixel each
    client.resources["http://127.0.0.1:8080/ads/stripes.png"] =
        CoreGraphics::Image::fromPixels(8, 8, stripes, true)->pngData()->toString();
    load("<img id=small src=stripes.png style=\"width:2px;height:2px\"><canvas id=c width=8 "
         "height=8></canvas>");
    run("var small = document.getElementById('small'), x = document.getElementById('c').getContext('2d');"
        "function drawn() { x.clearRect(0, 0, 8, 8); x.drawImage(small, 0, 0);"
        "  return [2, 3].map(function (at) {"
        "    return Array.prototype.join.call(x.getImageData(at, 4, 1, 1).data, ':'); }).join(); }");
    ASSERT_TRUE(page.picture());
    EXPECT_EQ(run("drawn()"), "255:0:0:255,0:0:255:255") << "shown at 2 x 2";
    run("small.style.display = 'none'");
    ASSERT_TRUE(page.picture());
    ASSERT_TRUE(page.picture());
    EXPECT_EQ(run("drawn()"), "255:0:0:255,0:0:255:255") << "no longer shown";
}

// A canvas past the pixel bound gets no context (as the phone's web view refused one), logged
// once for the page however many ask; one within it gets its context.
TEST_F(CanvasElementTest, ACanvasPastThePixelBoundGetsNoContextLoggedOnce)
{
    Testing::LogCapture log;
    load("<canvas id=huge width=20000 height=20000></canvas>");
    EXPECT_EQ(run("var huge = document.getElementById('huge'), answers = [huge.getContext('2d')];"
                  "var wide = document.createElement('canvas'); wide.width = 30000; wide.height = 200;"
                  "answers.push(wide.getContext('2d'));"
                  "var fit = document.createElement('canvas'); fit.width = 2048; fit.height = 1536;"
                  "answers.push(fit.getContext('2d') !== null); answers.join()"),
              ",,true");
    EXPECT_EQ(log.count("gets no context: past the bound of"), 1u);
    EXPECT_FALSE(page.scriptsStopped());
}

// A hundred canvases of 2000 x 2000 (16 MB of pixels each) spend the page's memory budget: its
// scripts stop there, said once as for any script past it, with no line of the canvases' own.
TEST_F(CanvasElementTest, CanvasesPastTheMemoryBudgetStopThePage)
{
    Testing::LogCapture log;
    load("");
    auto outcome =
        page.evaluate("var kept = [];"
                      "for (var i = 0; i < 100; i++) {"
                      "  var c = document.createElement('canvas'); c.width = 2000; c.height = 2000;"
                      "  c.getContext('2d').fillRect(0, 0, 10, 10); kept.push(c); }");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(page.scriptsStopped());
    EXPECT_EQ(log.count("its scripts and timers are stopped: it spent its memory budget"), 1u);
    EXPECT_EQ(log.count("a canvas of"), 0u);
    EXPECT_LE(page.memoryBytes(), PageMemoryBudget + (16u << 20)) << "past the budget by one canvas at most";
}

// Two pages of one ad's frame tree each keep canvases within their own budget (24 MB), which
// together pass the tree's (32 MB): the tree is stopped once, for the memory its pages hold.
TEST_F(CanvasElementTest, CanvasesCountInTheFrameTreesMemory)
{
    std::vector<std::string> stops;
    std::unique_ptr<Page> pages[2];
    auto tree = std::make_shared<FrameTreeBudget>(
        FrameTreeBudget::Limits{.scriptTime = std::chrono::seconds(30),
                                .scriptWindow = std::chrono::seconds(30)},
        FrameTreeBudget::Tree{[&](const std::string& reason) { stops.push_back(reason); },
                              [&] { return pages[0]->memoryBytes() + pages[1]->memoryBytes(); },
                              {}});
    for (auto& framed : pages) {
        framed = std::make_unique<Page>(client, settings(10), tree);
        framed->load("<html><body></body></html>", CanvasPageURL);
    }
    for (auto& framed : pages) {
        auto outcome =
            framed->evaluate("var kept = [];"
                             "for (var i = 0; i < 3; i++) {"
                             "  var c = document.createElement('canvas'); c.width = 2000;"
                             "  c.height = 1000; c.getContext('2d').fillRect(0, 0, 9, 9); kept.push(c); }");
        EXPECT_TRUE(outcome.ok) << outcome.error;
        framed->layout();
    }
    EXPECT_EQ(stops, std::vector<std::string>{"its pages held more than 32 MB"});
}

class CanvasRunawayTest : public CanvasElementTest {
protected:
    CanvasRunawayTest() : CanvasElementTest(0.5) {}
};

// A loop drawing millions of paths runs into the script time limit and stops its page, said once.
TEST_F(CanvasRunawayTest, ADrawingLoopEndsAtTheScriptTimeLimit)
{
    Testing::LogCapture log;
    load("<canvas id=c width=300 height=300></canvas>");
    auto outcome =
        page.evaluate("var x = document.getElementById('c').getContext('2d');"
                      "for (var i = 0; i < 10000000; i++) {"
                      "  x.beginPath(); x.arc(i % 300, (i * 7) % 300, 20, 0, 6.28); x.fill(); x.stroke(); }");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(page.scriptsStopped());
    EXPECT_EQ(log.count("its scripts and timers are stopped: its scripts ran past the time limit"), 1u);
}

class CanvasPatientTest : public CanvasElementTest {
protected:
    // Room for a million calls into the context under the sanitizers on a busy machine.
    CanvasPatientTest() : CanvasElementTest(30) {}
};

// A path grown past the point bound keeps what it had (and draws it: the triangle its first
// 200000 points make, not the quadrangle all of them would), said once for the page.
TEST_F(CanvasPatientTest, APathPastThePointBoundIsCutOnce)
{
    Testing::LogCapture log;
    load("<canvas id=c width=300 height=300></canvas>");
    EXPECT_EQ(run("var x = document.getElementById('c').getContext('2d');"
                  "for (var round = 0; round < 2; round++) {"
                  "  x.beginPath(); x.moveTo(10, 290); x.lineTo(10, 10);"
                  "  for (var i = 0; i < 250000; i++) x.lineTo(10 + i * 0.001, 10);"
                  "  x.lineTo(260, 290); x.fill(); }"
                  "x.getImageData(50, 50, 1, 1).data[3] + ',' + x.getImageData(250, 280, 1, 1).data[3]"),
              "255,0")
        << "the path as far as it was kept is drawn, what came past the bound is not";
    EXPECT_EQ(log.count("a canvas path was cut at 200000 points"), 1u);
    EXPECT_FALSE(page.scriptsStopped());
}
