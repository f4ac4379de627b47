#include "platform/graphics/Context.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/tests/DeepTrees.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;

namespace {

std::unique_ptr<Document> page(std::string_view html)
{
    auto document = std::make_unique<Document>();
    HtmlParser::parseDocument(html, *document);
    return document;
}

Rect frame(const Layout& layout, const Document& document, const char* id)
{
    const Element* element = document.elementById(id);
    if (!element) {
        ADD_FAILURE() << "no element " << id;
        return Rect::null();
    }
    auto rect = layout.frameOf(*element);
    EXPECT_TRUE(rect) << id;
    return rect.value_or(Rect::null());
}

} // namespace

TEST(Layout, TextWrapsIntoMoreLinesAtANarrowerWidth)
{
    auto document = page("<p id=p>Сериалы недели: новые серии, трейлеры и расписание выхода каждого сезона "
                         "for every show you follow, in one list.</p><div id=after>end</div>");
    Layout wide(*document, {640, 480});
    Layout narrow(*document, {200, 480});
    Rect wideText = frame(wide, *document, "p");
    Rect narrowText = frame(narrow, *document, "p");
    // The body's margin and the paragraph's collapse into the larger one.
    EXPECT_EQ(wideText.origin, (CoreGraphics::Point{8, 16}));
    EXPECT_EQ(wideText.width(), 640 - 16);
    EXPECT_EQ(narrowText.width(), 200 - 16);
    EXPECT_GE(narrowText.height(), 2.5 * wideText.height());
    EXPECT_GT(narrow.contentSize().height, wide.contentSize().height);
    EXPECT_EQ(narrow.contentSize().width, 200);
    // The following block starts below the paragraph and its margin.
    EXPECT_EQ(frame(narrow, *document, "after").minY(), narrowText.maxY() + 16);
}

// A layout given a time limit leaves out what it had no time for: laying out a document of any
// size costs at most that long, and a document within the time is laid out whole.
TEST(Layout, ALayoutPastItsTimeLimitLeavesTheRestOut)
{
    std::string html = "<body><p id=first>Начало</p>";
    for (int i = 0; i < 5000; ++i)
        html += "<div>строка " + std::to_string(i) + "</div>";
    auto document = page(html + "<p id=last>конец</p></body>");
    Layout whole(*document, {320, 480}, {}, std::chrono::seconds(60));
    EXPECT_TRUE(whole.isComplete());
    EXPECT_TRUE(whole.frameOf(*document->elementById("last")));

    Layout cut(*document, {320, 480}, {}, std::chrono::milliseconds(0));
    EXPECT_FALSE(cut.isComplete());
    EXPECT_TRUE(cut.frameOf(*document->elementById("first")));
    EXPECT_FALSE(cut.frameOf(*document->elementById("last")));
    EXPECT_LT(cut.contentSize().height, whole.contentSize().height / 10);
}

TEST(Layout, HiddenElementsTakeNoRoomAndSizesAreHonoured)
{
    auto document = page(R"(<head><title>t</title><style>p{}</style></head><body style="margin:0">
        <div id=a>a</div>
        <div id=none style="display: none">never shown</div><p id=attr hidden>nor this</p>
        <script id=s>var x = "nor this";</script>
        <div id=b style="width:100px; height: 30px">b</div>
        <span id=row><img id=i width=120 height=60 src=missing.png><img id=natural src=pic.png>
        <img id=scaled width=60 src=pic.png><iframe id=f></iframe><iframe id=g width=320 height="50"></iframe></span>)");
    auto picture = std::make_shared<CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(30, 20, std::vector<uint32_t>(600, 0xff00ff00), false));
    Layout layout(*document, {320, 480}, [&](const std::string& url) {
        return url == "pic.png" ? picture : std::shared_ptr<const CoreGraphics::Image>();
    });
    for (const char* hidden : {"none", "attr", "s"})
        EXPECT_FALSE(layout.frameOf(*document->elementById(hidden))) << hidden;
    EXPECT_FALSE(layout.frameOf(*document->head()));
    EXPECT_EQ(frame(layout, *document, "b").minY(), frame(layout, *document, "a").maxY());
    EXPECT_EQ(frame(layout, *document, "b").size, (CoreGraphics::Size{100, 30}));
    EXPECT_EQ(frame(layout, *document, "i").size, (CoreGraphics::Size{120, 60}));
    EXPECT_EQ(frame(layout, *document, "natural").size, (CoreGraphics::Size{30, 20}));
    EXPECT_EQ(frame(layout, *document, "scaled").size, (CoreGraphics::Size{60, 40}));
    EXPECT_EQ(frame(layout, *document, "f").size, (CoreGraphics::Size{300, 150}));
    EXPECT_EQ(frame(layout, *document, "g").size, (CoreGraphics::Size{320, 50}));
    // The images share a line; the frames, too wide to join it, each start one.
    EXPECT_EQ(frame(layout, *document, "natural").maxY(), frame(layout, *document, "i").maxY());
    EXPECT_GE(frame(layout, *document, "f").minY(), frame(layout, *document, "i").maxY());
    EXPECT_GE(frame(layout, *document, "g").minY(), frame(layout, *document, "f").maxY());
    EXPECT_EQ(frame(layout, *document, "row").maxY(), frame(layout, *document, "g").maxY());
}

TEST(Layout, BreaksStartLinesAndTheHitTestFindsTheInnermostElement)
{
    auto document =
        page(R"(<div id=outer style="height:200px"><p id=p>Tap <a id=link href="x"><b id=bold>here</b></a>
        <br>second line</p></div><p id=last>x</p>)");
    Layout layout(*document, {320, 480});
    Rect bold = frame(layout, *document, "bold");
    Rect paragraph = frame(layout, *document, "p");
    EXPECT_EQ(frame(layout, *document, "link"), bold);
    EXPECT_GE(paragraph.height(), 2 * bold.height());
    EXPECT_EQ(layout.elementAt(bold.center()), document->elementById("bold"));
    EXPECT_EQ(layout.elementAt({bold.maxX() + 100, bold.midY()}), document->elementById("p"));
    EXPECT_EQ(layout.elementAt({20, 150}), document->elementById("outer"));
    EXPECT_EQ(layout.elementAt({2, 2}), document->documentElement());
    EXPECT_EQ(layout.elementAt({20, layout.contentSize().height + 5}), nullptr);
    // The paragraph's top margin collapses through the outer block and the body's.
    EXPECT_EQ(frame(layout, *document, "outer").minY(), 16);
    EXPECT_EQ(frame(layout, *document, "last").minY(), 16 + 200 + 16);
}

TEST(Layout, PaintShowsBackgroundsTextAndImages)
{
    auto document = page(R"(<body bgcolor="#336699"><p id=p style="color: #000">WWWW MMMM</p>
        <div id=box style="background: rgb(255, 0, 0) url(x.png); height: 20px"></div><img id=i src=green.png>)");
    auto green = std::make_shared<CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(10, 10, std::vector<uint32_t>(100, 0xff00ff00), false));
    Layout layout(*document, {200, 480}, [&](const std::string& url) {
        return url == "green.png" ? green : std::shared_ptr<const CoreGraphics::Image>();
    });
    auto context = CoreGraphics::Context::create({200, 120});
    layout.paint(*context);
    auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
    ASSERT_TRUE(picture);
    auto at = [&](CoreGraphics::Point point) { return picture->pixel(int(point.x), int(point.y)); };
    EXPECT_EQ(at({2, 2}), (CoreGraphics::Image::Pixel{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(at({190, 110}), (CoreGraphics::Image::Pixel{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(at(frame(layout, *document, "box").center()), (CoreGraphics::Image::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(frame(layout, *document, "i").center()), (CoreGraphics::Image::Pixel{0, 255, 0, 255}));
    Rect text = frame(layout, *document, "p");
    int dark = 0;
    for (int y = int(text.minY()); y < int(text.maxY()); ++y)
        for (int x = int(text.minX()); x < int(text.maxX()); ++x)
            if (auto p = picture->pixel(x, y); p.red < 60 && p.green < 60 && p.blue < 60)
                ++dark;
    EXPECT_GT(dark, 50);
    int belowText = 0;
    for (int x = 0; x < 200; ++x)
        if (auto p = at({CoreGraphics::Float(x), text.maxY() + 4}); p.red < 60 && p.green < 60 && p.blue < 60)
            ++belowText;
    EXPECT_EQ(belowText, 0);
}

TEST(Layout, DeepAndLongPagesLayOutWithoutRecursingPerLevel)
{
    auto document =
        page("<div id=top></div>" + std::string(100'000, 'x') + " " + std::string(20'000, '<') + "<p>end");
    auto chain = Testing::nestedChain(*document, document->createTextNode("leaf"), 100'000, {"b", "div"});
    document->elementById("top")->appendChild(chain);
    // Each level of inline nesting must not hold a whole computed style of its own while its
    // children are laid out: 100 000 of them would take hundreds of megabytes.
    Testing::MemoryPeak peak;
    Layout layout(*document, {320, 480});
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 60 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    auto leaf = layout.frameOf(static_cast<Element&>(*chain));
    ASSERT_TRUE(leaf);
    EXPECT_GT(leaf->height(), 0);
    EXPECT_GT(layout.contentSize().height, 100);
}

TEST(Layout, CssValuesReadAsPagesWriteThem)
{
    using CoreGraphics::Color;
    using detail::parseCssColor;
    EXPECT_EQ(parseCssColor("#fff"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(parseCssColor(" #FF0000 !important"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(parseCssColor("rgba(0, 255, 0, 0.5)"), (Color{0, 1, 0, 0.5}));
    EXPECT_EQ(parseCssColor("rgb(100%, 0%, 0%)"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(parseCssColor("Navy"), (Color{0, 0, 128 / 255.0, 1}));
    for (const char* bad : {"#12", "#ggg", "rgb(1,2)", "bogus", "", "rgb(1,2,3,4,5)"})
        EXPECT_FALSE(parseCssColor(bad)) << bad;
}

// Borders paint in their colour around the background; overflow:hidden keeps a child inside its
// padding box; a translucent box lets what is under it show; visibility:hidden keeps the room and
// paints nothing.
TEST(Layout, BordersClipsOpacityAndVisibilityPaintAsAsked)
{
    auto document = page(R"(<!DOCTYPE html><body style="margin:0">
        <div id=framed style="width:20px; height:20px; border:5px solid #0000ff; background:#ff0000"></div>
        <div id=clip style="width:10px; height:10px; overflow:hidden">
          <div style="width:50px; height:50px; background:#00ff00"></div></div>
        <div id=glass style="width:20px; height:20px; background:#000000; opacity:0.5"></div>
        <div id=hidden style="width:20px; height:20px; background:#ff0000; visibility:hidden"></div>)");
    Layout layout(*document, {100, 200});
    auto context = CoreGraphics::Context::create({100, 200});
    layout.paint(*context);
    auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
    ASSERT_TRUE(picture);
    using Pixel = CoreGraphics::Image::Pixel;
    EXPECT_EQ(picture->pixel(2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(picture->pixel(15, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(picture->pixel(5, 35), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(picture->pixel(20, 35).alpha, 0);
    EXPECT_NEAR(picture->pixel(10, 50).alpha, 128, 2);
    EXPECT_EQ(frame(layout, *document, "hidden"), Rect(0, 60, 20, 20));
    EXPECT_EQ(picture->pixel(10, 70).alpha, 0);
}

// A picture taken out of the flow paints where its box is placed, as the one in the flow does:
// sized by its style or by the picture itself, and above a positioned box that comes first
// when its z-index says so (a close button over a full-screen ad).
TEST(Layout, AbsoluteAndFixedPicturesPaintInTheirBoxes)
{
    auto green = std::make_shared<CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(10, 10, std::vector<uint32_t>(100, 0xff00ff00), false));
    struct Case {
        const char* style;
        Rect box;
    };
    for (const Case& c : {
             Case{"position: absolute; top: 10px; right: 10px; width: 50px; height: 50px; z-index: 10000",
                  Rect(140, 10, 50, 50)},
             Case{"position: absolute; left: 20px; bottom: 30px", Rect(20, 160, 10, 10)},
             Case{"position: absolute; left: 5px; top: 5px; height: 40px", Rect(5, 5, 40, 40)},
             Case{"position: fixed; left: 100px; top: 100px; padding: 4px; width: 20px",
                  Rect(100, 100, 28, 28)},
         }) {
        SCOPED_TRACE(c.style);
        auto document = page(std::string(R"(<!DOCTYPE html><body style="margin:0">)"
                                         R"(<div style="position: absolute; left: 0; top: 0; width: 200px; )"
                                         R"(height: 200px; background: #0000ff"></div>)"
                                         R"(<img id=i src=green.png style=")") +
                             c.style + "\"></body>");
        Layout layout(*document, {200, 200}, [&](const std::string& url) {
            return url == "green.png" ? green : std::shared_ptr<const CoreGraphics::Image>();
        });
        Rect box = frame(layout, *document, "i");
        EXPECT_EQ(box, c.box);
        auto context = CoreGraphics::Context::create({200, 200});
        layout.paint(*context);
        auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
        ASSERT_TRUE(picture);
        using Pixel = CoreGraphics::Image::Pixel;
        // The picture fills its content box; the padding around it shows what is under it.
        EXPECT_EQ(picture->pixel(int(box.midX()), int(box.midY())), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(picture->pixel(int(box.maxX()) + 2, int(box.midY())), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(layout.elementAt(box.center()), document->elementById("i"));
    }
}
