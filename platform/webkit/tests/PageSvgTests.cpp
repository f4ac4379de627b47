// SVG pictures in a page, painted as its view shows them: an <img> or a CSS background whose
// document is SVG (by its type, or by its .svg address and first bytes) and inline <svg>
// elements are read and drawn off the main thread at their laid-out size and shown when ready;
// their pixels and documents are held while shown, at the size drawn, and counted with the page's
// memory; nothing outside the document is read, no script in it runs, a hostile document is
// refused in one line while the main loop keeps its turns, and a slow one holds up no other.
#include "platform/webkit/Page.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "testing/HostileImages.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/Sanitizer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PageSvgTesting {

using namespace WebKit;
using namespace std::chrono_literals;

constexpr const char* Base = "http://127.0.0.1:8080/ad/";

// Serves bodies with their types from a map, each answer on a later turn (or, while `holdAnswers`,
// when the test gives them with answerHeld); records what was asked.
struct SvgClient : PageClient {
    std::map<std::string, std::pair<std::string, std::string>> resources; // url → body, type
    std::vector<std::string> asked;
    int finished = 0;
    bool holdAnswers = false;
    std::vector<std::function<void()>> held;

    void answerHeld()
    {
        for (auto& answer : std::exchange(held, {}))
            answer();
    }

    void pageRequestsNavigation(Page&, const std::string&, NavigationType, bool, bool) override {}
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page& page, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        pageFetchesPicture(page, url, [done = std::move(done)](auto body, auto) { done(std::move(body)); });
    }
    void pageFetchesPicture(Page&, const std::string& url,
                            std::function<void(std::optional<std::string>, std::string)> done) override
    {
        asked.push_back(url);
        auto it = resources.find(url);
        std::optional<std::string> body;
        std::string type;
        if (it != resources.end()) {
            body = it->second.first;
            type = it->second.second;
        }
        auto answer = [done = std::move(done), body, type] { done(body, type); };
        if (holdAnswers)
            held.push_back(std::move(answer));
        else
            Dispatch::Queue::main().async(std::move(answer));
    }
    void pageDidFinishLoad(Page&) override { ++finished; }
};

class PageSvgTest : public ::testing::Test {
protected:
    // A page at 320 x 480 on a screen of scale 2.
    void open()
    {
        PageSettings settings;
        settings.limits = limits;
        settings.viewport = {320, 480};
        settings.devicePixelRatio = 2;
        FrameTreeBudget::Tree tree;
        tree.stop = [this](const std::string& reason) { stops.push_back(reason); };
        tree.memory = [this] { return page ? page->memoryBytes() : 0; };
        budget = std::make_shared<FrameTreeBudget>(settings.limits.tree, std::move(tree));
        page = std::make_unique<Page>(client, settings, budget);
    }
    void serve(const std::string& name, std::string bytes, std::string type = "image/svg+xml")
    {
        client.resources[Base + name] = {std::move(bytes), std::move(type)};
    }
    void load(const std::string& html)
    {
        if (!page)
            open();
        page->load(html, std::string(Base) + "page.html");
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return client.finished == 1; }, 30s));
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
        page->layout();
        auto context = CoreGraphics::Context::create({320, 480}, 2);
        page->paint(*context);
        return context->bitmapImage();
    }
    // Paints the page as its view would, as the pictures it shows come, until `shown` says the
    // picture is what it waits for (`wait` at most): the last picture painted.
    CoreGraphics::Image paintUntil(const std::function<bool(const CoreGraphics::Image&)>& shown,
                                   std::chrono::milliseconds wait = 5000ms)
    {
        auto picture = paint();
        Foundation::RunLoop::main().runUntil([&] { return shown(picture = paint()); }, wait);
        return picture;
    }

    PageLimits limits;
    SvgClient client;
    std::vector<std::string> stops;
    std::shared_ptr<FrameTreeBudget> budget;
    std::unique_ptr<Page> page;
};

// Whether the pixel at CSS point (x, y) of a picture at scale 2 is about `rgb` (0xRRGGBB).
::testing::AssertionResult near(const CoreGraphics::Image& picture, int x, int y, uint32_t rgb)
{
    const auto pixel = picture.pixel(2 * x, 2 * y);
    const int want[3] = {int(rgb >> 16), int((rgb >> 8) & 0xff), int(rgb & 0xff)};
    const int got[3] = {pixel.red, pixel.green, pixel.blue};
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > 8)
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << got[0] << " " << got[1] << " " << got[2] << ", not "
                   << want[0] << " " << want[1] << " " << want[2];
    return ::testing::AssertionSuccess();
}

// A green rectangle over a document of 40 x 20 user units, declared 100 x 50 pixels.
const std::string Green =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 40 20'>"
    "<rect width='40' height='20' fill='#00c040'/></svg>";

struct ShownRow {
    const char* name;
    std::string body;
    const char* address; // under Base
    const char* type;
    std::string html;
    bool shown;
};

// Each row puts its picture's box at (10, 10), 100 x 50 CSS pixels.
const ShownRow ShownRows[] = {
    {"an img by its type", Green, "logo", "image/svg+xml",
     "<img id=p src=logo style='position:absolute; left:10px; top:10px'>", true},
    {"an img by its .svg address and first bytes", "<?xml version='1.0'?>\n<!-- logo -->\n" + Green,
     "logo.svg?v=2", "text/xml",
     "<img id=p src='logo.svg?v=2' style='position:absolute; left:10px; top:10px'>", true},
    {"a CSS background", Green, "back", "image/svg+xml",
     "<div style='position:absolute; left:10px; top:10px; width:100px; height:50px; "
     "background:url(back)'></div>",
     true},
    // Names an HTML document lowers (viewBox, linearGradient, gradientUnits) are written as SVG
    // spells them, or the rectangle would be 40 x 20 pixels and unfilled.
    {"an inline svg", "", "", "",
     "<svg style='position:absolute; left:10px; top:10px' width=100 height=50 viewBox='0 0 40 20'>"
     "<defs><linearGradient id=g gradientUnits=objectBoundingBox><stop offset=0 stop-color='#00c040'/>"
     "<stop offset=1 stop-color='#00c040'/></linearGradient></defs>"
     "<rect width=40 height=20 fill='url(#g)'/></svg>",
     true},
    // currentColor is the element's colour, inherited as any other.
    {"an inline svg in its colour", "", "", "",
     "<div style='color:#00c040'><svg style='position:absolute; left:10px; top:10px' width=100 height=50 "
     "color=red><rect width=100 height=50 fill=currentColor /></svg></div>",
     true},
    // What HTML takes and XML does not (quotes and brackets in values, names that are no XML
    // names, text with & and <, scripts, HTML inside foreignObject) is escaped or left out.
    {"an inline svg of markup XML must escape", "", "", "",
     "<svg style='position:absolute; left:10px; top:10px' width=100 height=50><title>a &amp; b < c</title>"
     "<rect width=100 height=50 fill='#00c040' data-x='\"q\" <t> &amp;' 1a=x x:y=z></rect>"
     "<script>if (1 < 2) {}</script><foreignObject><div>&nbsp;html</div></foreignObject></svg>",
     true},
    // An SVG document is never taken for one by its first bytes alone.
    {"text at an address not .svg", Green, "logo", "text/plain",
     "<img id=p src=logo style='position:absolute; left:10px; top:10px'>", false},
};

void PrintTo(const ShownRow& row, std::ostream* out)
{
    *out << row.name;
}

class PageSvgShownTest : public PageSvgTest, public ::testing::WithParamInterface<ShownRow> {};

TEST_P(PageSvgShownTest, IsDrawnAtItsLaidOutSize)
{
    const ShownRow& row = GetParam();
    if (*row.address)
        serve(row.address, row.body, row.type);
    load("<body style='margin:0; background:#fff'>" + row.html + "</body>");
    // A background's picture is asked for once the page is laid out.
    auto picture = paint();
    Foundation::RunLoop::main().runUntil([&] { return bool(near(picture = paint(), 60, 35, 0x00c040)); },
                                         row.shown ? 5000ms : 200ms);
    if (!row.shown) {
        EXPECT_TRUE(near(picture, 60, 35, 0xffffff));
        EXPECT_EQ(run("document.getElementById('p').naturalWidth"), "0");
        return;
    }
    for (auto [x, y] : {std::pair{12, 12}, {60, 35}, {108, 58}})
        EXPECT_TRUE(near(picture, x, y, 0x00c040));
    for (auto [x, y] : {std::pair{8, 35}, {112, 35}, {60, 62}})
        EXPECT_TRUE(near(picture, x, y, 0xffffff));
    if (row.html.starts_with("<img"))
        EXPECT_EQ(run("var p = document.getElementById('p'); p.naturalWidth + 'x' + p.naturalHeight"),
                  "100x50");
}

INSTANTIATE_TEST_SUITE_P(Sources, PageSvgShownTest, ::testing::ValuesIn(ShownRows), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
});

// An SVG picture's pixels are held while paints show it, at its box times the screen's scale,
// counted in what the page holds, and let go once it is hidden; an inline svg's the same way.
TEST_F(PageSvgTest, PixelsAreHeldWhileShownAtTheSizeDrawn)
{
    serve("logo.svg", Green);
    load("<body style='margin:0'><img id=p src=logo.svg style='width:300px; height:150px'>"
         "<svg id=s width=200 height=100 viewBox='0 0 40 20'><rect width=40 height=20 fill=red "
         "/></svg></body>");
    paintUntil([](const CoreGraphics::Image& picture) {
        return near(picture, 150, 75, 0x00c040) && near(picture, 100, 200, 0xff0000);
    });
    // The page's script reaches the document before the first measure, so the bindings it brings
    // are in both.
    run("document.getElementById('p')");
    const size_t shown = page->memoryBytes();
    run("document.getElementById('p').style.display = 'none'; document.getElementById('s').style.display = "
        "'none'");
    paint();
    const size_t hidden = page->memoryBytes();
    // Their pixels, and librsvg's trees of their documents (the inline one's of two elements too),
    // kept to draw them again while shown.
    const size_t drawn = (600 * 300 + 400 * 200) * 4 + CoreGraphics::SvgDocument::parsedBytesOf(Green) +
                         CoreGraphics::SvgDocument::parsedBytesOf("<svg><rect/></svg>");
    EXPECT_GE(shown, hidden + drawn);
    EXPECT_LT(shown, hidden + drawn + (256u << 10));
    EXPECT_TRUE(stops.empty());
}

// A small document whose <img> declares its size is drawn at that size as soon as it is read,
// while the page's other documents still are: the first paint shows it. Pixels drawn ahead at a
// size the box does not have (a style sheet's rule wins over the attributes) are never shown:
// the picture is drawn again at the box's size, sharp to its edges.
TEST_F(PageSvgTest, AnIconIsDrawnAheadAtTheSizeItsImageDeclares)
{
    struct Row {
        const char* name;
        const char* sheet;
        const char* size;
    } rows[] = {{"declared by its attributes", "", "width=100 height=50 style='"},
                {"declared by its inline style", "", "style='width:100px; height:50px; "},
                {"laid out otherwise", "img { width: 100px; height: 50px }", "width=20 height=10 style='"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        page.reset();
        client.finished = 0;
        serve("logo.svg", Green);
        load(std::string("<style>") + row.sheet +
             "</style><body style='margin:0; background:#fff'><img src=logo.svg " + row.size +
             "position:absolute; left:10px; top:10px'></body>");
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !page->picturesUnderWay(); }, 5s));
        auto picture = paint();
        if (*row.sheet)
            picture =
                paintUntil([](const CoreGraphics::Image& shown) { return near(shown, 60, 35, 0x00c040); });
        for (auto [x, y] : {std::pair{11, 11}, {60, 35}, {109, 59}})
            EXPECT_TRUE(near(picture, x, y, 0x00c040));
        for (auto [x, y] : {std::pair{9, 35}, {111, 35}, {60, 61}})
            EXPECT_TRUE(near(picture, x, y, 0xffffff));
    }
    EXPECT_TRUE(stops.empty());
}

// An icon drawn with its reading counts its pixels in the page's memory from the moment it is
// taken to be read, and a page stopped before it comes gives them back: nothing of it comes.
TEST_F(PageSvgTest, APageStoppedWhileItsIconIsReadGivesBackItsPixels)
{
    serve("logo.svg", Green);
    client.holdAnswers = true;
    open();
    page->load("<body style='margin:0; background:#fff'><img src=logo.svg width=100 height=50 "
               "style='position:absolute; left:10px; top:10px'></body>",
               std::string(Base) + "page.html");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return client.held.size() == 1; }, 5s));
    const size_t before = page->memoryBytes();
    client.answerHeld(); // on this turn: the page stops before its reading can be told
    EXPECT_GE(page->memoryBytes(), before + 200 * 100 * 4);
    EXPECT_TRUE(page->picturesUnderWay());
    page->stop();
    EXPECT_LE(page->memoryBytes(), before);
    EXPECT_FALSE(page->picturesUnderWay());
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_LE(page->memoryBytes(), before);
    EXPECT_TRUE(near(paint(), 60, 35, 0xffffff));
    EXPECT_TRUE(stops.empty());
}

// A script in an SVG picture never runs (nor its event attributes): the picture shows what its
// markup draws, and nothing is asked for but the picture.
TEST_F(PageSvgTest, ScriptsInAnSvgPictureNeverRun)
{
    const std::string scripted =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' "
        "onload=\"document.getElementById('r')"
        ".setAttribute('fill', 'red')\"><rect id='r' width='100' height='50' fill='#00c040'/>"
        "<script>document.getElementById('r').setAttribute('fill', 'red'); new Image().src = 'ran';</script>"
        "<script type='application/ecmascript'><![CDATA[document.documentElement.remove();]]></script></svg>";
    serve("a.svg", scripted);
    load("<body style='margin:0'><img src=a.svg style='position:absolute; left:10px; top:10px'>"
         "<div style='position:absolute; left:10px; top:70px; width:100px; height:50px; "
         "background:url(a.svg)'>"
         "</div></body>");
    const auto picture = paintUntil([](const CoreGraphics::Image& picture) {
        return near(picture, 60, 35, 0x00c040) && near(picture, 60, 95, 0x00c040);
    });
    EXPECT_TRUE(near(picture, 60, 35, 0x00c040));
    EXPECT_TRUE(near(picture, 60, 95, 0x00c040));
    EXPECT_EQ(client.asked, std::vector<std::string>{std::string(Base) + "a.svg"});
}

// References outside the document are never read: not a file, not an address on this machine
// (a loopback server counts what it is asked), whatever element names them; an inline svg's the
// same. The area under them shows the document's own green.
TEST_F(PageSvgTest, ReferencesOutsideTheDocumentAreNeverRead)
{
    Testing::HttpServer server;
    const std::string red = Testing::HostileImages::solidPng(50, 50, 255, 0, 0);
    server.onPrefix("GET", "/", [red](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(red, "image/png");
    });
    ASSERT_TRUE(server.start());
    const std::string file = Testing::TestEnvironment::makeTempDir("outside") + "/red.png";
    ASSERT_TRUE(Foundation::Data::fromString(red).writeToFile(file, true));
    const std::string http = server.url("/x.png");
    const std::string references = "<rect width='100' height='50' fill='#00c040'/>"
                                   "<image href='file://" +
                                   file +
                                   "' width='100' height='50'/>"
                                   "<image xlink:href='" +
                                   http +
                                   "' width='100' height='50'/>"
                                   "<image href='red.png' width='100' height='50'/>"
                                   "<use href='" +
                                   server.url("/sprite.svg#a") +
                                   "'/>"
                                   "<rect width='100' height='50' fill='url(" +
                                   server.url("/paint.svg#p") +
                                   ")' opacity='0.9'/>"
                                   "<filter id='f'><feImage href='" +
                                   server.url("/filter.png") +
                                   "'/></filter>"
                                   "<rect width='10' height='10' filter='url(#f)'/>";
    // (An inline svg's style element is the page's own, whose sheets the page loads.)
    serve("a.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
          "height='50'>" +
              references + "<style>@import url(" + server.url("/sheet.css") + ");</style></svg>");
    serve("red.png", red, "image/png");
    load("<body style='margin:0'><img src=a.svg style='position:absolute; left:10px; top:10px'>"
         "<svg style='position:absolute; left:10px; top:70px' width=100 height=50>" +
         references + "</svg></body>");
    const auto picture = paintUntil([](const CoreGraphics::Image& picture) {
        return near(picture, 60, 35, 0x00c040) && near(picture, 60, 95, 0x00c040);
    });
    EXPECT_TRUE(near(picture, 60, 35, 0x00c040));
    EXPECT_TRUE(near(picture, 60, 95, 0x00c040));
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(client.asked, (std::vector<std::string>{std::string(Base) + "a.svg"}));
}

// An icon of 20 x 20 user units: ten rings of one colour, a few milliseconds of librsvg's time.
std::string icon(const char* fill)
{
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>";
    for (int r = 10; r > 0; --r)
        text += "<circle cx='10' cy='10' r='" + std::to_string(r) + "' fill='" + fill + "' stroke='" + fill +
                "'/>";
    return text + "</svg>";
}

// Five hundred icons of their own addresses are read and drawn off the main thread and shown as
// they come, while the page's timer fires and the main loop keeps its turns: no paint waits for
// them.
TEST_F(PageSvgTest, FiveHundredIconsAreShownWhileTheLoopKeepsItsTurns)
{
    std::string html = "<body style='margin:0; background:#fff'>";
    for (int i = 0; i < 500; ++i) {
        serve("i" + std::to_string(i) + ".svg", icon("#00c040"));
        html +=
            "<img src=i" + std::to_string(i) +
            ".svg style='position:absolute; width:10px; height:10px; left:" + std::to_string(i % 32 * 10) +
            "px; top:" + std::to_string(i / 32 * 10) + "px'>";
    }
    html += "<script>setTimeout(function () { window.fired = true; }, 800);</script></body>";
    // Laying out five hundred pictures is what a sanitizer's build on a busy machine may not do
    // within the page's time; the pictures are what is looked at here.
    limits.layoutTime = 60s;
    Testing::MainLoopHeartbeat heartbeat;
    load(html);
    auto shown = [](const CoreGraphics::Image& picture) {
        int count = 0;
        for (int i = 0; i < 500; ++i)
            count += bool(near(picture, i % 32 * 10 + 5, i / 32 * 10 + 5, 0x00c040));
        return count;
    };
    int count = 0;
    paintUntil([&](const CoreGraphics::Image& picture) { return (count = shown(picture)) == 500; }, 60s);
    EXPECT_EQ(count, 500);
    Foundation::RunLoop::main().runUntil([&] { return run("window.fired === true") == "true"; }, 5s);
    EXPECT_EQ(run("window.fired === true"), "true");
    EXPECT_LE(heartbeat.longestStall(), 100ms + Testing::MainLoopHeartbeat::stallMargin());
    EXPECT_TRUE(stops.empty());
}

// Seventy-five thousand crossing segments stroked: seconds of librsvg's time to draw.
std::string enormousPath()
{
    std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 200 200'>"
        "<path fill='none' stroke='black' stroke-width='3' d='M0 0";
    for (int i = 0; i < 25000; ++i)
        text += " L200 200 L0 199 L199 0";
    return text + "'/></svg>";
}

// Nine levels of ten uses of the level below: a billion lines for a few kilobytes, read at once
// and drawn for seconds.
std::string usesOfUses()
{
    std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 200 200'>"
        "<defs><path id='l0' d='M0 0 L200 200' stroke='black'/>";
    for (int i = 1; i < 10; ++i) {
        text += "<g id='l" + std::to_string(i) + "'>";
        for (int use = 0; use < 10; ++use)
            text += "<use href='#l" + std::to_string(i - 1) + "'/>";
        text += "</g>";
    }
    return text + "</defs><use href='#l9'/></svg>";
}

// An icon, two documents that take seconds to draw, and a PNG after them: the icon and the PNG
// are shown while the slow ones are still being drawn (and are then refused, each in its line),
// where a paint that drew them itself would hold everything until both had been given up.
TEST_F(PageSvgTest, ASlowDocumentHoldsUpNoOtherPicture)
{
    serve("slow1.svg", usesOfUses());
    serve("slow2.svg", usesOfUses());
    serve("blue.png", Testing::HostileImages::solidPng(40, 40, 0, 0, 255), "image/png");
    serve("icon.svg", icon("#00c040"));
    Testing::LogCapture log;
    load("<body style='margin:0; background:#fff'>"
         "<img src=icon.svg style='position:absolute; left:0; top:170px'>"
         "<img src=slow1.svg style='position:absolute; left:0; top:0'>"
         "<img src=slow2.svg style='position:absolute; left:0; top:60px'>"
         "<img src=blue.png style='position:absolute; left:0; top:120px'></body>");
    const auto picture = paintUntil([](const CoreGraphics::Image& picture) {
        return near(picture, 20, 140, 0x0000ff) && near(picture, 10, 180, 0x00c040);
    });
    EXPECT_TRUE(near(picture, 20, 140, 0x0000ff));
    EXPECT_TRUE(near(picture, 10, 180, 0x00c040));
    // (A sanitizer's build lays out and paints the page slower than the slow ones' second in all.)
    if (!Testing::UnderSanitizer) {
        EXPECT_EQ(log.count("Refused to show the SVG picture "), 0u) << ::testing::PrintToString(log.lines());
    }
    Foundation::RunLoop::main().runUntil([&] { return log.count("Refused to show the SVG picture ") == 2; },
                                         10s);
    EXPECT_EQ(log.count("Refused to show the SVG picture "), 2u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(stops.empty());
}

struct HostileRow {
    const char* name;
    std::function<std::string()> document;
    const char* reason; // what the line says of it
};

std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const HostileRow HostileRows[] = {
    {"a billion laughs",
     [] {
         std::string entities = "<!ENTITY a \"aaaaaaaaaa\">";
         for (char c = 'b'; c <= 'j'; ++c)
             entities += std::string("<!ENTITY ") + c + " \"" +
                         repeated(std::string("&") + char(c - 1) + ";", 10) + "\">";
         return "<?xml version='1.0'?><!DOCTYPE svg [" + entities +
                "]><svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><text "
                "y='20'>&j;</text></svg>";
     },
     "it does not read as SVG"},
    {"nesting a hundred thousand deep",
     [] {
         return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>" + repeated("<g>", 100000) +
                "<rect width='10' height='10'/>" + repeated("</g>", 100000) + "</svg>";
     },
     "it does not read as SVG"},
    {"a declared size of a billion pixels a side",
     [] {
         return std::string(
             "<svg xmlns='http://www.w3.org/2000/svg' width='1000000000' height='1000000000'/>");
     },
     "it declares a size of 1000000000 x 1000000000"},
    {"more than a megabyte",
     [] {
         return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><desc>" +
                std::string(1100000, 'x') + "</desc></svg>";
     },
     "it is larger than 1 MB"},
    {"enormous path data", enormousPath, "reading or drawing it "},
    {"uses of uses", usesOfUses, "reading or drawing it "},
};

// `text` as a script's string literal.
std::string scriptString(const std::string& text)
{
    std::string literal = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            literal += '\\';
        if (c == '\n') {
            literal += "\\n";
            continue;
        }
        literal += c;
    }
    return literal + "'";
}

void PrintTo(const HostileRow& row, std::ostream* out)
{
    *out << row.name;
}

class PageSvgHostileTest : public PageSvgTest, public ::testing::WithParamInterface<HostileRow> {};

// Each hostile document, as an <img> and as an inline svg, is refused in one line naming it and
// shows nothing; the main loop is never held longer than the time a document may take, and the
// page is not stopped for it.
TEST_P(PageSvgHostileTest, IsRefusedInOneLineWhileTheLoopKeepsItsTurns)
{
    const HostileRow& row = GetParam();
    const std::string document = row.document();
    for (bool inline_ : {false, true}) {
        SCOPED_TRACE(inline_ ? "inline" : "as an img");
        // HTML has no entities of its own making.
        if (inline_ && std::string(row.name) == "a billion laughs")
            continue;
        page.reset();
        client.resources.clear();
        client.asked.clear();
        client.finished = 0;
        stops.clear();
        open();
        serve("h.svg", document);
        Testing::LogCapture log;
        Testing::MainLoopHeartbeat heartbeat;
        if (inline_) {
            load("<body style='margin:0; background:#fff'></body>");
            if (std::string(row.name) == "nesting a hundred thousand deep")
                run("var s = document.createElement('svg'); s.setAttribute('width', '100');"
                    " s.setAttribute('height', '50'); var n = s;"
                    " for (var i = 0; i < 3000; ++i) n = n.appendChild(document.createElement('g'));"
                    " document.body.appendChild(s);");
            else
                run("document.body.innerHTML = " + scriptString(document));
        } else {
            load("<body style='margin:0; background:#fff'><img src=h.svg style='position:absolute; "
                 "left:10px; top:10px; "
                 "width:100px; height:50px'></body>");
        }
        const std::string expected = "Refused to show the SVG picture ";
        // Read and drawn off the main thread: the refusal comes while the page's paints go on.
        auto picture = paint();
        Foundation::RunLoop::main().runUntil(
            [&] {
                picture = paint();
                return log.contains(expected);
            },
            10s);
        Foundation::RunLoop::main().runUntil([] { return false; }, 100ms);
        std::vector<std::string> refused;
        for (const auto& line : log.lines())
            if (line.find(expected) != std::string::npos)
                refused.push_back(line);
        ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(log.lines());
        if (!inline_)
            EXPECT_NE(refused[0].find(std::string(Base) + "h.svg: "), std::string::npos) << refused[0];
        EXPECT_NE(refused[0].find(row.reason), std::string::npos) << refused[0];
        EXPECT_TRUE(near(picture, 60, 35, 0xffffff));
        // Nothing waits for a document to be read or drawn: the loop is held by the page's own
        // work alone (its script's markup, its layout).
        EXPECT_LE(heartbeat.longestStall(),
                  CoreGraphics::SvgQueue::TimeLimit + Testing::MainLoopHeartbeat::stallMargin());
        EXPECT_TRUE(stops.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, PageSvgHostileTest, ::testing::ValuesIn(HostileRows),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace PageSvgTesting
