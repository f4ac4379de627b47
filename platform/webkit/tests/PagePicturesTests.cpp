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
#include "platform/webkit/tests/TestPageClient.h"
#include "testing/HostileImages.h"
#include "testing/MemoryPeak.h"
#include "testing/PhoneCarousel.h"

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

} // namespace PagePicturesTesting
