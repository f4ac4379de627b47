// What a page's pictures hold, read from the page's own count (Page::memoryBytes) as its frame
// tree measures it, and what its paints show: a picture costs its bytes until a paint shows it,
// the pixels of the size it is drawn at while paints show it, and nothing more once they do not.
#include "platform/webkit/Page.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "platform/webkit/Layout.h"
#include "testing/GifFiles.h"
#include "testing/HostileImages.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPeak.h"
#include "testing/PhoneCarousel.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PagePicturesTesting {

using namespace WebKit;
using namespace std::chrono_literals;

constexpr const char* Base = "http://127.0.0.1:8080/ad/";
// A slide drawn over the whole 320 x 480 view at scale 2.
constexpr size_t ShownSlide = 640 * 960 * 4;

// Serves pictures from a map, each answer on a later turn; counts the displays asked for.
struct PictureClient : TestPageClient {
    int finished = 0;
    int displays = 0;
    void pageDidFinishLoad(Page&) override { ++finished; }
    void pageNeedsDisplay(Page&) override { ++displays; }
    bool pageIsShown(Page&) override { return shown; }
    bool shown = true;
};

class PagePicturesTest : public ::testing::Test {
protected:
    // A page of a frame tree that holds `treeBytes` at most, at 320 x 480 on a screen of scale 2.
    void open(size_t treeBytes = 32u << 20, std::chrono::milliseconds layoutTime = 2000ms)
    {
        PageSettings settings;
        settings.viewport = {320, 480};
        settings.devicePixelRatio = 2;
        settings.limits.layoutTime = layoutTime;
        settings.limits.tree.memoryBytes = treeBytes;
        FrameTreeBudget::Tree tree;
        tree.stop = [this](const std::string& reason) { stops.push_back(reason); };
        tree.memory = [this] { return page ? page->memoryBytes() : 0; };
        budget = std::make_shared<FrameTreeBudget>(settings.limits.tree, std::move(tree));
        page = std::make_unique<Page>(client, settings, budget);
    }
    void serve(const std::string& name, std::string bytes)
    {
        client.resources[Base + name] = std::move(bytes);
    }
    void load(const std::string& html)
    {
        page->load(html, std::string(Base) + "page.html");
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return client.finished == 1; }, 10s));
        page->layout();
    }
    std::string run(const std::string& source)
    {
        auto outcome = page->evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }
    // The page as its view shows it, at the screen's scale.
    CoreGraphics::Image paint()
    {
        auto context = CoreGraphics::Context::create({320, 480}, 2);
        page->paint(*context);
        return context->bitmapImage();
    }
    size_t held() const { return page->memoryBytes(); }

    PictureClient client;
    std::vector<std::string> stops;
    std::shared_ptr<FrameTreeBudget> budget;
    std::unique_ptr<Page> page;
};

// Within `slack` of `expected`.
::testing::AssertionResult about(size_t actual, size_t expected, size_t slack = 256u << 10)
{
    const size_t off = actual > expected ? actual - expected : expected - actual;
    if (off <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " bytes, not about " << expected;
}

// A carousel of six phone-sized slides shown one at a time: before a paint the slides cost their
// bytes, and each paint holds the pixels of the one slide it shows, at the size drawn (the view
// times the screen's scale), the slide shown before let go; the pictures keep their own size.
TEST_F(PagePicturesTest, ACarouselHoldsThePixelsOfTheSlideShownAtTheSizeDrawn)
{
    const auto& slides = Testing::PhoneCarousel::mixed();
    size_t bytes = 0;
    for (size_t i = 0; i < slides.size(); ++i) {
        serve("slide" + std::to_string(i), slides[i].bytes);
        bytes += slides[i].bytes.size();
    }
    open();
    load(Testing::PhoneCarousel::page("slide", slides.size()));
    const size_t unshown = held();
    EXPECT_LT(unshown, bytes + (8u << 20)) << "the slides' pixels are held before any is shown";
    for (size_t i = 0; i < slides.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(i));
        run(Testing::PhoneCarousel::show(i));
        EXPECT_TRUE(Testing::PhoneCarousel::shows(paint(), slides[i]));
        EXPECT_TRUE(about(held(), unshown + ShownSlide));
        EXPECT_EQ(run("var s = document.getElementById('slide" + std::to_string(i) +
                      "'); s.naturalWidth + 'x' + s.naturalHeight + ' ' + s.offsetWidth"),
                  std::to_string(slides[i].width) + "x" + std::to_string(slides[i].height) + " 320");
    }
    EXPECT_TRUE(stops.empty()) << stops.front();
}

// What a paint does not show holds no pixels: a picture taken out of the page, hidden, of no
// opacity, clipped away or far from the view, and one shown before that was taken out. One near
// the view that was shown keeps what it holds; far away it lets it go.
TEST_F(PagePicturesTest, WhatAPaintDoesNotShowHoldsNoPixels)
{
    const std::string shown =
        "<img src=a.png style='position:absolute; left:0; top:0; width:320px; height:480px'>";
    struct Row {
        const char* name;
        std::string other; // the second picture's markup
    };
    const Row rows[] = {
        {"taken out", "<img src=b.png style='display:none; width:320px; height:480px'>"},
        {"hidden", "<img src=b.png style='visibility:hidden; width:320px; height:480px'>"},
        {"of no opacity",
         "<div style='opacity:0'><img src=b.png style='position:absolute; left:0; top:0; width:320px; "
         "height:480px'></div>"},
        {"clipped away",
         "<div style='position:absolute; left:0; top:0; width:320px; height:480px; overflow:hidden'>"
         "<img src=b.png style='position:absolute; left:320px; top:0; width:320px; height:480px'></div>"},
        {"far below",
         "<img src=b.png style='position:absolute; left:0; top:3000px; width:320px; height:480px'>"},
        {"a background far to the right",
         "<div style='position:absolute; left:2000px; top:0; width:320px; height:480px; "
         "background-image:url(b.png)'></div>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client = {};
        serve("a.png", Testing::HostileImages::solidPng(1242, 2208, 200, 40, 40));
        serve("b.png", Testing::HostileImages::solidPng(1242, 2208, 40, 40, 200));
        open();
        load("<body style='margin:0'>" + shown + row.other + "</body>");
        const size_t unshown = held();
        paint();
        EXPECT_TRUE(about(held(), unshown + ShownSlide));
    }

    // Shown, then moved near the view: kept; then far from it, or taken out: let go.
    client = {};
    serve("a.png", Testing::HostileImages::solidPng(1242, 2208, 200, 40, 40));
    serve("b.png", Testing::HostileImages::solidPng(1242, 2208, 40, 40, 200));
    open();
    load("<body style='margin:0'>" + shown +
         "<img id=b src=b.png style='position:absolute; left:0; top:0; width:320px; height:480px'></body>");
    const size_t unshown = held();
    paint();
    EXPECT_TRUE(about(held(), unshown + 2 * ShownSlide)) << "both shown";
    run("document.getElementById('b').style.top = '600px'");
    paint();
    EXPECT_TRUE(about(held(), unshown + 2 * ShownSlide)) << "kept near the view";
    run("document.getElementById('b').style.top = '3000px'");
    paint();
    EXPECT_TRUE(about(held(), unshown + ShownSlide)) << "let go far from it";
    run("document.getElementById('b').style.top = '0'");
    paint();
    run("document.body.removeChild(document.getElementById('b'))");
    paint();
    EXPECT_TRUE(about(held(), unshown + ShownSlide)) << "let go once taken out";
    EXPECT_TRUE(stops.empty());
}

// A page that must hold more than its tree may to show what it shows is stopped before it holds
// it: the pictures it shows over one another need twice what the tree may hold.
TEST_F(PagePicturesTest, APageThatMustHoldMoreThanItsTreeToShowItsPicturesIsStopped)
{
    serve("a.png", Testing::HostileImages::solidPng(1242, 2208, 200, 40, 40));
    serve("b.png", Testing::HostileImages::solidPng(1242, 2208, 40, 40, 200));
    open(4u << 20);
    load("<body style='margin:0'>"
         "<img src=a.png style='position:absolute; left:0; top:0; width:320px; height:480px'>"
         "<img src=b.png style='position:absolute; left:0; top:0; width:320px; height:480px'></body>");
    EXPECT_TRUE(stops.empty()) << "shown nowhere yet, the pictures cost their bytes";
    paint();
    EXPECT_EQ(stops, std::vector<std::string>{"its pages held more than 4 MB"});
    EXPECT_LE(held(), 4u << 20);
}

// Twenty pictures of 4000 x 4000 pixels in 46 KB each, shown at 16 x 16: each is decoded at the
// size drawn (32 x 32 pixels), holding a few of its rows meanwhile; a paint decodes what its share
// of the turn lets it (at least one picture), and asks for another paint for the rest.
TEST_F(PagePicturesTest, HugePicturesShownSmallAreDecodedSmallAPaintsShareAtATime)
{
    const std::string huge = Testing::HostileImages::solidPng(4000, 4000, 10, 200, 40);
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < 20; ++i) {
        serve("huge" + std::to_string(i) + ".png", huge);
        html += "<img src=huge" + std::to_string(i) + ".png width=16 height=16>";
    }
    EXPECT_LT(client.resources.begin()->second.size(), 64u << 10) << "few bytes";
    open(32u << 20, 1ms); // a paint's share ends with its first picture
    load(html);
    EXPECT_EQ(run("document.getElementsByTagName('img')[7].naturalWidth"), "4000");
    Testing::MemoryPeak peak;
    const size_t unshown = held();
    auto shownAt = [](const CoreGraphics::Image& picture, int i) {
        return picture.pixel(i * 32 + 16, 16) == CoreGraphics::Image::Pixel{10, 200, 40, 255};
    };
    int painted = 0;
    int paints = 0;
    while (paints < 40) {
        const int displays = client.displays;
        auto picture = paint();
        ++paints;
        painted = 0;
        for (int i = 0; i < 20; ++i)
            painted += shownAt(picture, i);
        EXPECT_EQ(painted, std::min(paints, 20)) << "after paint " << paints;
        if (painted == 20)
            break;
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return client.displays > displays; }, 10s))
            << "another paint asked for";
    }
    EXPECT_EQ(painted, 20);
    EXPECT_TRUE(about(held(), unshown + 20 * 32 * 32 * 4, 64u << 10));
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 16 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    EXPECT_TRUE(stops.empty());
}

// A GIF is a picture as a PNG is: its size from its records, its load event, its first frame as
// soon as it is shown. An animated one moves on to its next frame on the page's clock, the page
// asking to be drawn again when one is due, but not while it is hidden; it holds the pixels of
// the frame it shows.
TEST_F(PagePicturesTest, AnAnimatedGifMovesOnOnTheClockWhileItIsShown)
{
    Testing::ManualClock clock;
    const Testing::GifFiles::Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    Testing::GifFiles::Picture gif{40, 30, {red, green, blue}, {}, 0};
    for (int color = 0; color < 3; ++color)
        gif.frames.push_back({0, 0, 40, 30, color, 10});
    serve("a.gif", Testing::GifFiles::write(gif));
    open();
    load("<body style='margin:0'><img src=a.gif onload='window.loaded = this.naturalWidth + \" \" + "
         "this.naturalHeight + \" \" + this.complete'></body>");
    EXPECT_EQ(run("window.loaded"), "40 30 true");
    auto colorAt = [](const CoreGraphics::Image& picture) {
        const auto pixel = picture.pixel(40, 30);
        return pixel.red == 255 ? "red" : pixel.green == 255 ? "green" : pixel.blue == 255 ? "blue" : "none";
    };
    EXPECT_STREQ(colorAt(paint()), "red");
    const size_t shown = held();
    int displays = client.displays;
    clock.advanceAndRun(0.05);
    EXPECT_EQ(client.displays, displays) << "not before its frame ends";
    clock.advanceAndRun(0.06);
    EXPECT_GT(client.displays, displays) << "drawn again for the next frame";
    EXPECT_STREQ(colorAt(paint()), "green");
    EXPECT_EQ(held(), shown) << "the pixels of one frame";
    clock.advanceAndRun(0.3); // on to the second play: 110 ms into it
    EXPECT_STREQ(colorAt(paint()), "green");

    client.shown = false;
    displays = client.displays;
    clock.advanceAndRun(1);
    EXPECT_EQ(client.displays, displays) << "a hidden page is not drawn for its pictures";
}

// A GIF past the bounds (a million frames, a screen past the bound of a picture) is no picture: its
// error event fires, and the log says why in one line, as for any picture past the bounds.
TEST_F(PagePicturesTest, AGifPastTheBoundsIsRefusedInOneLine)
{
    serve("many.gif", Testing::GifFiles::manyFrames(1000000));
    serve("huge.gif", Testing::GifFiles::write({8192, 8192, {{255, 0, 0}}, {{0, 0, 1, 1}}, std::nullopt}));
    serve("huge.png", Testing::HostileImages::png(8192, 8192));
    open();
    Testing::LogCapture log;
    load("<body><img src=many.gif onerror='window.errors = (window.errors || 0) + 1'>"
         "<img src=huge.gif onerror='window.errors++'><img src=huge.png onerror='window.errors++'></body>");
    EXPECT_EQ(run("window.errors"), "3");
    std::vector<std::string> refused;
    for (const auto& line : log.lines())
        if (line.find("Refused to show the picture ") != std::string::npos)
            refused.push_back(line);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           std::string("Refused to show the picture ") + Base +
                               "many.gif: it is a GIF of more than 1000 frames",
                           std::string("Refused to show the picture ") + Base +
                               "huge.gif: it is a GIF of 8192 x 8192 pixels, more than the 4096 x 4096 a "
                               "picture may have",
                           std::string("Refused to show the picture ") + Base +
                               "huge.png: it is a PNG of 8192 x 8192 pixels, more than the 4096 x 4096 a "
                               "picture may have",
                       }));
    EXPECT_TRUE(stops.empty());
}

} // namespace PagePicturesTesting
