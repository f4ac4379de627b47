// Hostile pages against a web view on the real main run loop, one page per row, each served
// from a loopback server. While the page loads and runs, a 50 ms heartbeat timer on the main
// loop measures how long the loop was kept from its other work; the process's resident
// high-water mark measures the memory the page took. Each row asserts:
//   - the longest stall between two heartbeats stays within the script time limit (2 s) plus a
//     margin: 1 s, doubled in the sanitizer build, whose code runs several times slower;
//   - once the page has reached its outcome (loaded, failed, stopped), the heartbeat keeps at
//     least 90 % of its beats over the next three seconds, although the page may go on running;
//   - the peak memory growth stays within the page's memory budget (64 MB) plus 48 MB for
//     the rest of the load (network buffers, the parser's transient memory, layout); in the
//     sanitizer build the margin is 384 MB, since it keeps up to 256 MB of freed memory
//     (its quarantine) and puts red zones around every allocation;
//   - the outcome: refused, stopped, failed with the platform's error, or loaded.
// The web view runs with the page host's limits but the load time limit: 3 s instead of 60 s
// for the slow pages, so that they fail within the test's time. For the rows about what a
// page's changes cost, it is shown in a window whose picture is drawn again after every display
// pass, as the shell's desktop window does, so laying out and painting them counts in the
// stall. (The others run in no window: under the sanitizers the memory layouts churn would fill
// the allocator's quarantine and leave the memory bound saying nothing of the page.)
#include "platform/webview/WebView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/network/URLError.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HostileAnswers.h"
#include "testing/HttpConnection.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"
#include "testing/RunningTime.h"
#include "testing/Sanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto Watch = 3s;
constexpr size_t MemoryMargin = Testing::UnderSanitizer ? (384u << 20) : (48u << 20);
// What the process holds for each byte a page's budget counts: the sanitizers' redzones add about
// half to the small blocks a grown document is made of (four grown pages hold some 300 MB plain
// and 800-900 MB under them).
constexpr double AllocatorShare = Testing::UnderSanitizer ? 1.5 : 1.0;

size_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return size_t(std::atoll(line.c_str() + std::strlen(field))) * 1024;
    return 0;
}

enum class Outcome { Loaded, Refused, Stopped, Failed };

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Loaded:
        return "loaded";
    case Outcome::Refused:
        return "refused";
    case Outcome::Stopped:
        return "stopped";
    case Outcome::Failed:
        return "failed";
    }
    return "?";
}

struct HostileRow {
    const char* name;
    // Serves the row's page at "/page" of the first server; the second is another origin.
    std::function<void(Testing::HttpServer& server, Testing::HttpServer& other)> serve;
    Outcome outcome;
    long errorCode = 0;          // for Failed
    const char* logLine = "";    // a line the log must hold (what the console or the host said)
    const char* titleAfter = ""; // the top document's title at the end, when it matters
    bool shown = false;          // in a window whose picture is drawn after each display pass
    // The page's script time limit, which also bounds the processor time spent laying out and
    // painting what its scripts changed within any 5 s.
    double scriptTime = WebKit::ScriptTimeLimit;
    // Shown, and the screen pictured every 0.25 to 0.5 s (as a screen recording takes it) in place
    // of after each display pass.
    bool pictured = false;
};

void html(Testing::HttpServer& server, const std::string& path, const std::string& body)
{
    server.on("GET", path, [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(body, "text/html; charset=utf-8");
    });
}

// A creative that appends a thousand empty elements to its document every millisecond.
constexpr const char* GrowingScript = "setInterval(function () { for (var i = 0; i < 1000; i++) "
                                      "document.body.appendChild(document.createElement('div')); }, 1);";

std::string scriptPage(const std::string& title, const std::string& script)
{
    return "<html><head><title>" + title + "</title></head><body><p>hostile</p><script>" + script +
           "</script></body></html>";
}

// The screen pictured every 0.25 to 0.5 s, as a screen recording takes it, while it lives.
class Pictures {
public:
    explicit Pictures(std::shared_ptr<UIKit::Window> window) : m_window(std::move(window)) { next(); }
    ~Pictures() { m_timer->invalidate(); }
    int count() const { return m_count; }

private:
    void next()
    {
        static constexpr double Every[] = {0.25, 0.5, 0.375, 0.3, 0.45};
        m_timer =
            Foundation::Timer::create(Every[m_count % std::size(Every)], false, [this](Foundation::Timer&) {
                UIKit::Painter::renderScreen(m_window);
                ++m_count;
                next();
            });
        Foundation::RunLoop::main().addTimer(m_timer);
    }

    std::shared_ptr<UIKit::Window> m_window;
    std::shared_ptr<Foundation::Timer> m_timer;
    int m_count = 0;
};

// A megabyte less a little of ordinary markup: paragraphs, links and a script now and then.
std::string largeAllowedPage()
{
    std::string page = "<html><head><title>large</title></head><body><script>var seen = 0;</script>";
    const std::string block = "<div class=\"row\"><h3>Серия</h3><p>Текст <b>серии</b> и <a "
                              "href=\"/s\">ссылка</a>.</p></div>\n";
    for (int i = 0; page.size() + block.size() + 64 < WebKit::MaxDocumentBytes; ++i) {
        page += block;
        if (i % 500 == 0)
            page += "<script>seen++;</script>";
    }
    return page + "</body></html>";
}

void css(Testing::HttpServer& server, const std::string& path, const std::string& body)
{
    server.on("GET", path,
              [body](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(body, "text/css"); });
}

// A page of `count` elements that links the sheet at /sheet.css.
std::string styledPage(const std::string& title, int count, const std::string& element)
{
    std::string page =
        "<html><head><title>" + title + "</title><link rel=stylesheet href=/sheet.css></head><body>";
    for (int i = 0; i < count; ++i)
        page += element;
    return page + "</body></html>";
}

const HostileRow HostileRows[] = {
    // Ten thousand rules that all ask the rule-matching for each of ten thousand elements,
    // each of them counting its siblings: the cascade stops matching at the layout's time limit.
    {"TenThousandRulesOverTenThousandElements",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page", styledPage("rules", 10000, "<div class=c>x</div>"));
         std::string sheet;
         for (int i = 0; i < 10000; ++i)
             sheet +=
                 ".c:nth-child(" + std::to_string(i + 1) + ") { width: " + std::to_string(i % 300) + "px }\n";
         css(server, "/sheet.css", sheet);
     },
     Outcome::Loaded, 0, "matching the page's style sheets took longer", "rules", true},
    // Selectors two hundred compounds long over elements nested as deep, descendant and child
    // steps mixed so that a naive matcher would backtrack.
    {"DeepDescendantSelectors",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         std::string open, close;
         for (int i = 0; i < 1000; ++i) {
             open += "<div>";
             close += "</div>";
         }
         html(server, "/page",
              "<html><head><title>deep</title><link rel=stylesheet href=/sheet.css></head><body>" + open +
                  "<span>x</span>" + close + "</body></html>");
         std::string sheet;
         for (int rule = 0; rule < 200; ++rule) {
             for (int i = 0; i < 200; ++i)
                 sheet += i % 2 ? "div > " : "div ";
             sheet += "p span { color: red }\n";
         }
         css(server, "/sheet.css", sheet);
     },
     Outcome::Loaded, 0, "", "deep", true},
    // Each sheet imports the next and the first again: the loops are cut, and so is the chain.
    {"ImportLoops",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page", styledPage("imports", 10, "<p class=c>x</p>"));
         css(server, "/sheet.css", "@import '/s0.css'; .c { color: red }");
         for (int i = 0; i < 100; ++i)
             css(server, "/s" + std::to_string(i) + ".css",
                 "@import '/s" + std::to_string(i + 1) + ".css'; @import '/sheet.css'; @import '/s" +
                     std::to_string(i) + ".css'; .c { width: " + std::to_string(i) + "px }");
     },
     Outcome::Loaded, 0, "leads back to itself", "imports", true},
    {"CrossOriginWindowOpenJavascript",
     [](Testing::HttpServer& server, Testing::HttpServer& other) {
         html(server, "/page",
              "<html><head><title>top</title></head><body><iframe src=\"" + other.url("/frame") +
                  "\"></iframe></body></html>");
         html(other, "/frame",
              "<html><body><a id=l target=_blank href=\"javascript:document.title='link'\">x</a><script>"
              "window.open(\"javascript:document.title='pwned'\");"
              "document.getElementById('l').click();</script></body></html>");
     },
     Outcome::Refused, 0, "Refused to run a javascript: address in another page than its own", "top"},
    {"CrossOriginWindowStorm", // someone else's frame asks for a new window every 10 ms
     [](Testing::HttpServer& server, Testing::HttpServer& other) {
         html(server, "/page",
              "<html><head><title>top</title></head><body><iframe src=\"" + other.url("/frame") +
                  "\"></iframe></body></html>");
         html(other, "/frame",
              "<html><body><script>setInterval(function () { window.open('" + other.url("/taken") +
                  "'); }, 10);</script></body></html>");
     },
     Outcome::Refused, 0, "Refused a new window that a frame of another origin than the page asked for",
     "top"},
    // Twenty thousand timers: twenty times the live-timer bound, and few enough that the
    // storm's own loop ends well within the time limit on a slow machine (a page whose script
    // runs into the limit is stopped, which is not what these rows look at).
    {"TwentyThousandTimeouts",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("timeouts", "var ran = 0; for (var i = 0; i < 20000; ++i) setTimeout(function () { "
                                     "ran++; }, 0);"));
     },
     Outcome::Loaded, 0, "Timer not made: the page has 1000 live timers"},
    {"TwentyThousandIntervals",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("intervals",
                         "var ran = 0; for (var i = 0; i < 20000; ++i) setInterval(function () { "
                         "ran++; }, 0);"));
     },
     Outcome::Loaded, 0, "Timer not made: the page has 1000 live timers"},
    {"DoublingChain",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("chain", "function grow() { setTimeout(grow, 0); setTimeout(grow, 0); } grow();"));
     },
     Outcome::Loaded, 0, "Timer not made: the page has 1000 live timers"},
    {"RunawayInterval",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page", scriptPage("runaway", "setInterval(function () { for (;;) {} }, 10);"));
     },
     Outcome::Stopped, 0, "its scripts and timers are stopped: its scripts ran past the time limit"},
    {"RunawayAgainAndAgain",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("again",
                         "function spin() { setTimeout(spin, 10); for (;;) {} } setTimeout(spin, 10);"));
     },
     Outcome::Stopped, 0, "its scripts and timers are stopped: its scripts ran past the time limit"},
    {"DomGrowthWithLargeTexts",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage(
                  "dom",
                  "var text = new Array(10241).join('x'); function grow() { setTimeout(grow, 0);"
                  "for (var i = 0; i < 250; ++i) { try { var d = document.createElement('div');"
                  "d.textContent = text + Math.random(); document.body.appendChild(d); } catch (e) {} } }"
                  "grow();"));
     },
     Outcome::Stopped, 0, "its scripts and timers are stopped: it spent its memory budget of"},
    // A creative that appends a thousand elements every millisecond, one by one or as markup:
    // the document grows without end, and laying it out and painting it costs more every turn.
    // Their limit is a quarter of the default, so that the rendering trips it even where a loaded
    // machine gives the main thread little of a processor: 10 % of one over 5 s (the default
    // asks for 40 %).
    {"AppendChildStorm",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("append", "setInterval(function () { for (var i = 0; i < 1000; ++i) {"
                                   "var d = document.createElement('div'); d.textContent = 'row ' + i;"
                                   "document.body.appendChild(d); } }, 1);"));
     },
     // Mostly the rendering stops it; on a machine whose processor runs slow for the other
     // processes on it, one run of the timer over the grown document may reach the time limit
     // first.
     Outcome::Stopped, 0, "its scripts and timers are stopped: ", "", true, WebKit::ScriptTimeLimit / 4},
    {"InsertAdjacentHTMLStorm",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("adjacent",
                         "var rows = ''; for (var i = 0; i < 1000; ++i) rows += '<div>row ' + i + "
                         "'</div>'; setInterval(function () {"
                         "document.body.insertAdjacentHTML('beforeend', rows); }, 1);"));
     },
     // Parsing the rows counts in the timer's own time too: on a busy machine one insertion may
     // run into the script time limit before the rendering budget is spent.
     Outcome::Stopped, 0, "its scripts and timers are stopped: ", "", true, WebKit::ScriptTimeLimit / 4},
    // The same creative with empty elements, the screen pictured now and then: what the pictures
    // lay out counts as the rendering does after each display pass.
    {"EmptyElementStormPicturedNowAndThen",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page", scriptPage("empty", GrowingScript));
     },
     Outcome::Stopped, 0,
     "its scripts and timers are stopped: laying out and painting what its scripts changed", "", true,
     WebKit::ScriptTimeLimit / 4, true},
    {"HundredMegabytePage",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
             w.setGeneratedBody(
                 100u << 20, [](uint64_t, char* out, size_t length) { std::memset(out, 'x', length); },
                 "text/html");
         });
     },
     Outcome::Failed, Foundation::URLErrorDataLengthExceedsMaximum, "is larger than the limit"},
    {"HundredMegabytePageWithoutALength",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
             w.setGeneratedBody(
                 100u << 20, [](uint64_t, char* out, size_t length) { std::memset(out, 'x', length); },
                 "text/html");
             w.setChunked(64u << 10);
         });
     },
     Outcome::Failed, Foundation::URLErrorDataLengthExceedsMaximum, "is larger than the limit"},
    {"SlowBody",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
             w.setBody("<html><body>" + std::string(100, 'x') + "</body></html>", "text/html");
             w.setThrottle(1, 2s);
         });
     },
     Outcome::Failed, Foundation::URLErrorTimedOut, "did not finish within 3 s"},
    {"SlowHeader",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
             // The status line, then a header line every two seconds, never the blank line.
             w.takeOver([](Testing::HttpConnection& connection) {
                 if (!connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"))
                     return;
                 for (int i = 0; connection.sleepFor(2s); ++i)
                     if (!connection.write("X-Slow-" + std::to_string(i) + ": a\r\n"))
                         return;
             });
         });
     },
     Outcome::Failed, Foundation::URLErrorTimedOut, "did not finish within 3 s"},
    {"LargeAllowedPage",
     [](Testing::HttpServer& server, Testing::HttpServer&) { html(server, "/page", largeAllowedPage()); },
     Outcome::Loaded, 0, "", "large"},
    // Animation frames, in a shown view (a hidden one gets none): an endless loop whose frame runs
    // away, and one whose every frame asks for two more.
    {"EndlessAnimationFrameLoop",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("frames", "var n = 0; function spin() { requestAnimationFrame(spin);"
                                   "if (++n > 30) for (;;) {} } requestAnimationFrame(spin);"));
     },
     Outcome::Stopped, 0, "its scripts and timers are stopped: its scripts ran past the time limit", "",
     true},
    {"DoublingAnimationFrames",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              scriptPage("doubling",
                         "function grow() { requestAnimationFrame(grow); requestAnimationFrame(grow); }"
                         "grow();"));
     },
     Outcome::Loaded, 0, "Animation frame not requested: the page has 1000 callbacks waiting", "", true},
    // CSS animations, in a shown view: ten thousand elements that each run one without end (as
    // many run as the page may have live timers), a billion iterations of a millisecond each for a
    // hundred elements that listen to every one, and a box with text scaled a billion times.
    {"TenThousandAnimatedElements",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              "<html><head><title>animated</title><style>@keyframes a { to { transform: translateX(100px) } }"
              "div { width: 2px; height: 2px; animation: a 1s linear infinite }</style></head><body><script>"
              "for (var i = 0; i < 10000; ++i) document.body.appendChild(document.createElement('div'));"
              "</script></body></html>");
     },
     Outcome::Loaded, 0, "Animation not started: the page has 1000 running animations and transitions", "",
     true},
    {"ABillionIterations",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(
             server, "/page",
             "<html><head><title>iterations</title><style>@keyframes a { to { transform: translateX(10px) } }"
             "div { position: absolute; width: 2px; height: 2px; animation: a 1ms linear 1000000000 }"
             "</style></head><body><script>var heard = 0;"
             "for (var i = 0; i < 100; ++i) document.body.appendChild(document.createElement('div'))"
             ".addEventListener('animationiteration', function () { heard++; });</script></body></html>");
     },
     Outcome::Loaded, 0, "iterates faster than the page's frames: one animationiteration a frame is sent", "",
     true},
    {"ScaledABillionTimes",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         html(server, "/page",
              "<html><head><title>scaled</title></head><body><div style=\"width: 100px; transform: "
              "scale(1e9)\">"
              "Every glyph of this text would be a billion pixels high.</div></body></html>");
     },
     Outcome::Loaded, 0, "transform enlarges it more than 1000 times; it is not drawn", "", true},
};

void PrintTo(const HostileRow& row, std::ostream* out)
{
    *out << row.name;
}

struct HostileRecorder : UIKit::WebViewDelegate {
    bool finished = false;
    Foundation::ErrorPtr error;
    void webViewDidFinishLoad(UIKit::WebView& web) override { finished = !web.isLoading(); }
    void webViewDidFailLoadWithError(UIKit::WebView& web, const Foundation::ErrorPtr& failure) override
    {
        if (failure->code() != Foundation::URLErrorCancelled)
            error = failure;
    }
};

// The page host's limits with a share of script time no window can hold (the entries ending in
// it start at most one time limit before it): the bounds of the pages themselves, without the
// one their frame tree draws on together (which the second of two runaways, or a page running
// scripts without pause on a busy machine, would spend, stopping the page around them too:
// WebViewFrameTreeTests).
WebKit::PageLimits pageBoundsAlone()
{
    WebKit::PageLimits limits;
    limits.tree.scriptTime = 2 * limits.tree.scriptWindow;
    return limits;
}

class HostilePageTest : public testing::TestWithParam<HostileRow> {};

TEST_P(HostilePageTest, TheLoopKeepsItsTurnsAndThePageItsBounds)
{
    const HostileRow& row = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    row.serve(server, other);

    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
    if (row.shown)
        window->addSubview(web);
    // The screen: drawn again about every frame when a display pass has run since, or pictured
    // now and then.
    uint64_t passesDrawn = UIKit::Window::displayPassesRun();
    auto screen = Foundation::Timer::create(1.0 / 60, true, [&](Foundation::Timer&) {
        if (row.pictured || UIKit::Window::displayPassesRun() == passesDrawn)
            return;
        passesDrawn = UIKit::Window::displayPassesRun();
        UIKit::Painter::renderScreen(window);
    });
    Foundation::RunLoop::main().addTimer(screen);
    std::optional<Pictures> pictures;
    if (row.pictured)
        pictures.emplace(window);
    auto recorder = std::make_shared<HostileRecorder>();
    web->setDelegate(recorder);
    // Each row watches a bound of the page itself.
    WebKit::PageLimits limits = pageBoundsAlone();
    // The slow rows fail at 3 s; the others get time enough to reach their own outcome on a
    // busy machine.
    limits.loadTime = row.errorCode == Foundation::URLErrorTimedOut ? 3s : 30s;
    limits.script.seconds = row.scriptTime;
    web->setPageLimits(limits);

    // The heartbeat, and the memory baseline: the high-water mark is reset where the kernel lets
    // a process do so, else growth is measured from the peak so far.
    Testing::MainLoopHeartbeat heartbeat;
    std::ofstream("/proc/self/clear_refs") << "5";
    size_t baseline = std::max(statusBytes("VmHWM:"), statusBytes("VmRSS:"));

    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    auto page = [&]() -> WebKit::Page* { return web->mainFrame().page(); };
    auto settled = [&] {
        if (recorder->error || (page() && page()->scriptsStopped()))
            return true;
        if (!recorder->finished)
            return false;
        return std::string_view(row.logLine).empty() || log.contains(row.logLine);
    };
    bool reached = Foundation::RunLoop::main().runUntil(settled, 60s);
    // What the page scheduled last (a refused navigation, a write) runs on the next turns.
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    screen->invalidate();
    pictures.reset();
    double longest = heartbeat.longestStall().count();
    double kept = heartbeat.keptShare();
    size_t growth = std::max(statusBytes("VmHWM:"), baseline) - baseline;

    SCOPED_TRACE(row.name);
    ASSERT_TRUE(reached) << "no outcome within a minute";
    EXPECT_LE(longest, WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
        << "the longest stall, s";
    EXPECT_GE(kept, 0.9) << "share of the heartbeats kept after the page settled";
    EXPECT_LE(growth, WebKit::PageMemoryBudget + MemoryMargin) << "peak memory growth, bytes";

    Outcome outcome = recorder->error                                                ? Outcome::Failed
                      : page() && page()->scriptsStopped()                           ? Outcome::Stopped
                      : row.outcome == Outcome::Refused && log.contains(row.logLine) ? Outcome::Refused
                                                                                     : Outcome::Loaded;
    EXPECT_STREQ(outcomeName(outcome), outcomeName(row.outcome));
    if (row.errorCode) {
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->code(), row.errorCode);
    }
    if (*row.logLine) {
        std::string stops;
        for (const std::string& line : log.lines())
            if (line.find("stopped") != std::string::npos)
                stops += "\n" + line;
        EXPECT_TRUE(log.contains(row.logLine)) << row.logLine << "\nwhat stopped:" << stops;
        // A stop, or a bound that the page keeps running into, is said in one line, once.
        if (row.outcome == Outcome::Stopped ||
            std::string_view(row.logLine).find("not made") != std::string::npos ||
            std::string_view(row.logLine).find("not requested") != std::string::npos)
            EXPECT_EQ(log.count(row.logLine), 1u) << ::testing::PrintToString(log.lines());
    }
    size_t stopLines = 0;
    for (const std::string& line : log.lines())
        stopLines += line.find("Script stopped") != std::string::npos ||
                     line.find("its scripts and timers are stopped") != std::string::npos;
    EXPECT_LE(stopLines, 1u) << ::testing::PrintToString(log.lines());
    if (*row.titleAfter) {
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), row.titleAfter);
    }
    std::printf("%s: outcome %s, longest stall %.3f s, heartbeats kept %.0f %%, memory growth %.1f MB\n",
                row.name, outcomeName(outcome), longest, kept * 100, double(growth) / (1 << 20));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostilePageTest, testing::ValuesIn(HostileRows),
                         [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

// `count` banners of 320x50, one under the other in `window`, each loading `url`.
std::vector<std::shared_ptr<UIKit::WebView>> bannersIn(UIKit::Window& window, int count,
                                                       const std::string& url)
{
    std::vector<std::shared_ptr<UIKit::WebView>> views;
    for (int i = 0; i < count; ++i) {
        views.push_back(Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, i * 60.0, 320, 50}));
        window.addSubview(views.back());
        views.back()->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url)));
    }
    return views;
}

bool allStopped(const std::vector<std::shared_ptr<UIKit::WebView>>& views)
{
    return std::all_of(views.begin(), views.end(), [](const auto& view) {
        return view->mainFrame().page() && view->mainFrame().page()->scriptsStopped();
    });
}

size_t nodesIn(const std::vector<std::shared_ptr<UIKit::WebView>>& views)
{
    size_t nodes = 0;
    for (const auto& view : views)
        if (auto* page = view->mainFrame().page())
            page->document().forEachInclusive([&](WebKit::Node&) { return ++nodes, true; });
    return nodes;
}

// The main loop was held at most about the script time limit at a time, and kept its beat once
// the pages were stopped. Gives the longest stall.
double expectTheLoopKeptItsBeat(const Testing::MainLoopHeartbeat& heartbeat)
{
    double longest = heartbeat.longestStall().count();
    EXPECT_LE(longest, WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
        << "the longest stall, s";
    EXPECT_GE(heartbeat.keptShare(), 0.9) << "share of the heartbeats kept after the pages stopped";
    return longest;
}

// Three ads whose scripts run away again and again at the same moments: each page's first run
// into the time limit stops its scripts, and it spends the main loop's turn, so the other
// pages' timers wait for the next turn and the heartbeat beats in between. However many pages
// loop, the loop is held about the limit at a time, never the limits of all of them together.
TEST(HostilePages, RunawayScriptsOfSeveralPagesStallTheLoopOneAtATime)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page",
         scriptPage("spin", "function spin() { setTimeout(spin, 300); for (;;) {} } setTimeout(spin, 300);"));
    std::vector<std::shared_ptr<UIKit::WebView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50}));
        views.back()->loadRequest(
            Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    }
    Testing::MainLoopHeartbeat heartbeat;
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return allStopped(views); }, 60s));
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    double longest = expectTheLoopKeptItsBeat(heartbeat);
    EXPECT_EQ(log.count("its scripts and timers are stopped: its scripts ran past the time limit of 2 s"), 3u)
        << "one run into the limit a page, said once";
    EXPECT_EQ(log.count("Script stopped"), 0u);
    std::printf("three runaway pages: longest stall %.3f s\n", longest);
}

// Four looping banners, shown and pictured: each runs away once and is stopped, and the stops
// come one a turn, so the loop is held about the script time limit at a time, not four times it.
TEST(HostilePages, LoopingBannersStallTheLoopOneAtATime)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page", scriptPage("loop", "setInterval(function () { for (;;) {} }, 10);"));
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    Testing::MainLoopHeartbeat heartbeat;
    auto views = bannersIn(*window, 4, server.url("/page"));
    std::optional<Pictures> pictures(std::in_place, window);

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return allStopped(views); }, 60s));
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    double longest = expectTheLoopKeptItsBeat(heartbeat);
    EXPECT_EQ(log.count("its scripts and timers are stopped: its scripts ran past the time limit of 2 s"), 4u)
        << "one run into the limit a page, said once";
    std::printf("four looping banners: longest stall %.3f s\n", longest);
}

// Two banners and a preloaded interstitial whose documents never end their first script, driven
// as the shell's script drives the application: wait a quarter of a second (the loop runs that
// long, then until it is idle), take a picture, again. Each page is stopped at the time limit, and
// after a stop the loop serves its timers and the picture before another page's script runs: no
// stretch between two pictures holds more than one stop, so the pictures keep coming.
TEST(HostilePages, PagesRunningAwayAtLoadLetAPictureThroughBetweenTwoStops)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page", "<script>while (true) {}</script>");
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    UIKit::TouchDriver driver;
    Testing::MainLoopHeartbeat heartbeat;
    using Clock = std::chrono::steady_clock;
    // In the main thread's running time, as the script time limit counts.
    Testing::RunningTime running;
    std::vector<Testing::RunningTime::Seconds> pictures{running.elapsed()}; // the launch, then each picture
    std::vector<size_t> stops{0};                                           // the stops logged by then
    const char* stopLine = "its scripts and timers are stopped: its scripts ran past the time limit of 2 s";
    auto views = bannersIn(*window, 3, server.url("/page"));
    for (auto until = Clock::now() + 60s; !allStopped(views) && Clock::now() < until;) {
        driver.wait(0.25);
        UIKit::Painter::renderScreen(window);
        pictures.push_back(running.elapsed());
        stops.push_back(log.count(stopLine));
    }

    ASSERT_TRUE(allStopped(views));
    EXPECT_EQ(log.count(stopLine), 3u) << "one run into the limit a page";
    double longestGap = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_LE(stops[i] - stops[i - 1], 1u) << "stops before picture " << i;
        longestGap = std::max(longestGap, (pictures[i] - pictures[i - 1]).count());
    }
    EXPECT_LE(longestGap, WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
        << "the longest time between two pictures, s";
    EXPECT_LE(heartbeat.longestStall().count(),
              WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
        << "the longest stall, s";
    std::printf("three pages running away at load: %zu pictures, the first after %.3f s, longest gap %.3f s, "
                "longest stall %.3f s\n",
                pictures.size() - 1, (pictures[1] - pictures[0]).count(), longestGap,
                heartbeat.longestStall().count());
}

// Four banners whose documents grow without end, pictured now and then: each alone keeps within
// what rendering its scripts' changes may cost a page, but they share the main loop, so that is
// one budget for all of them. They are stopped in turn with the default limits, the loop keeps
// its beat and the pictures keep coming; once stopped they give their documents back.
TEST(HostilePages, GrowingDocumentsOfSeveralPagesAreStoppedTogetherAndGrowNoMore)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page", scriptPage("grow", GrowingScript));
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    auto views = bannersIn(*window, 4, server.url("/page"));
    std::optional<Pictures> pictures(std::in_place, window);

    // The pages are stopped once rendering what they grew took the budget's processor time.
    ASSERT_TRUE(Testing::runUntilWithinRunningTime([&] { return allStopped(views); }, 60s))
        << nodesIn(views) << " nodes";
    heartbeat.markSettled();
    size_t nodes = nodesIn(views);
    int pictured = pictures->count();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    double longest = expectTheLoopKeptItsBeat(heartbeat);
    EXPECT_GE(pictures->count() - pictured, 4) << "pictures taken after the pages stopped";
    EXPECT_LE(nodesIn(views), 4 * 10u) << "nodes kept by the stopped pages";
    // The shared budget stops the costliest pages first. How many of the others fill their own
    // memory budget before rendering spends what is left of it depends on how fast layout runs
    // on the machine (half of them, where it runs fast): either bound stops a page, each page
    // once. The memory budget is seen by the page's heap as it grows, or by its frame tree, which
    // counts the layout too, whichever comes first.
    const size_t byRendering =
        log.count("its scripts and timers are stopped: laying out and painting what its scripts changed");
    const size_t byMemory = log.count("its scripts and timers are stopped: it spent its memory budget") +
                            log.count("its scripts and timers are stopped: its pages held more than");
    EXPECT_GE(byRendering, 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(byRendering + byMemory, 4u) << ::testing::PrintToString(log.lines());
    EXPECT_LE(peak.growthMb(), 4 * (WebKit::PageMemoryBudget >> 20) + double(MemoryMargin >> 20));
    std::printf("four growing pages: longest stall %.3f s, %zu nodes, memory growth %.0f MB\n", longest,
                nodes, peak.growthMb());
}

// Four banners whose runaway scripts grow their documents until a limit stops them (the memory
// budget, as often as the time limit): each stop spends the main loop's turn, as does a long
// layout, and a layout in a spent turn is cut short and made again later, so the loop is held
// about the time limit at a time however many pages run away; once laid out, the stopped pages
// cost the loop nothing more.
TEST(HostilePages, RunawayGrowthOfSeveralPagesStallsTheLoopOneAtATime)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page",
         scriptPage("runaway", "var line = new Array(4097).join('x '); setInterval(function () { for (;;) {"
                               "var row = document.createElement('div'); row.textContent = line;"
                               "document.body.appendChild(row); } }, 10);"));
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    auto views = bannersIn(*window, 4, server.url("/page"));
    std::optional<Pictures> pictures(std::in_place, window);

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return allStopped(views); }, 90s));
    // What they grew is laid out once, a page at a time (each within the layout's time limit).
    Foundation::RunLoop::main().runUntil([] { return false; }, 4 * WebKit::LayoutTimeLimit);
    // The watch is of what the stopped pages cost the loop, not of this test's own pictures
    // (each walks the hundreds of thousands of boxes they grew, a tenth of the loop on slow cores).
    pictures.reset();
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    double longest = expectTheLoopKeptItsBeat(heartbeat);
    // A page's budget holds its heap, its DOM, its bindings and its layout; the layout of a DOM a
    // runaway grew to the budget holds at most half the budget more. Twice the budget a page
    // leaves room for what the allocator keeps of its own.
    EXPECT_LE(peak.growthMb(),
              4 * 2 * (WebKit::PageMemoryBudget >> 20) * AllocatorShare + double(MemoryMargin >> 20));
    std::printf("four runaway pages: longest stall %.3f s, memory growth %.0f MB\n", longest,
                peak.growthMb());
}

// What a delegate that counts loads hears: the offers it allows (as an ad SDK may count a load
// when it lets it start), the starts, the finishes and the failures with their codes.
struct LoadCounts : UIKit::WebViewDelegate {
    int allowed = 0, started = 0, finished = 0;
    std::vector<long> failed;
    bool webViewShouldStartLoadWithRequest(UIKit::WebView&, const Foundation::URLRequestPtr&,
                                           UIKit::WebViewNavigationType) override
    {
        ++allowed;
        return true;
    }
    void webViewDidStartLoad(UIKit::WebView&) override { ++started; }
    void webViewDidFinishLoad(UIKit::WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& error) override
    {
        failed.push_back(error->code());
    }
    int ended() const { return finished + int(failed.size()); }
};

// Frames of another origin that go, every 20 ms for ten rounds, where no frame shows anything: a
// telephone, a message, the store's scheme, a file (refused before anyone is asked), an answer
// announced far too large, an answer no frame shows. Each of those loads is the frame's own: the
// delegate hears every load it let start, and every load that started, end once, and never a
// failure; only the page's own navigation to a message address fails, once.
TEST(HostilePages, FramesGoingWhereNoFrameLoadsEndTheirOwnLoadsAndNeverFailThePage)
{
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    other.on("GET", "/octets", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(64, '\0'), "application/octet-stream");
    });
    Testing::serveHostile(other, "/huge", Testing::HostileAnswer::AnnouncedTooLarge);
    html(other, "/done", "<p>done</p>");
    const std::string targets[] = {"tel:5550100",        "sms:5550100",      "itms-apps://store.test/app/id1",
                                   "file:///etc/passwd", other.url("/huge"), other.url("/octets")};
    std::string frames;
    for (size_t i = 0; i < std::size(targets); ++i) {
        const std::string path = "/frame" + std::to_string(i);
        html(other, path,
             "<script>var round = 0; window.onload = function () { var timer = setInterval(function () {"
             " if (++round > 10) { clearInterval(timer); location.href = '/done?" +
                 std::to_string(i) + "'; return; } location.href = '" + targets[i] +
                 "'; }, 20); };</script>");
        frames += "<iframe width=\"4\" height=\"4\" src=\"" + other.url(path) + "\"></iframe>";
    }
    html(server, "/page", "<html><head><title>page</title></head><body>" + frames + "</body></html>");

    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
    auto counts = std::make_shared<LoadCounts>();
    web->setDelegate(counts);
    // What is watched is how each load the frames make ends, not how many a frame may make
    // without a touch.
    WebKit::PageLimits limits;
    limits.loadsWithoutTouch = 100;
    web->setPageLimits(limits);
    Testing::MainLoopHeartbeat heartbeat;
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    auto done = [&] {
        size_t found = 0;
        for (const auto& request : other.requests())
            found += request.path == "/done";
        return found;
    };
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return done() == std::size(targets) && !web->isLoading(); }, 60s));
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    std::printf(
        "frames going nowhere: %d loads let start, %d started, %d finished, %zu failed; longest stall "
        "%.3f s\n",
        counts->allowed, counts->started, counts->finished, counts->failed.size(),
        heartbeat.longestStall().count());
    EXPECT_EQ(counts->failed, std::vector<long>{});
    EXPECT_EQ(counts->ended(), counts->started) << "every start ends once";
    EXPECT_EQ(counts->ended(), counts->allowed) << "every load let start ends once";
    EXPECT_GT(counts->started, int(std::size(targets)) * 10) << "the frames went";
    EXPECT_TRUE(log.contains("Not allowed to load local resource: file:///etc/passwd"));
    EXPECT_LE(heartbeat.longestStall().count(),
              WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());

    // The page's own navigation to a message address fails its load, and the page stays.
    web->stringByEvaluatingJavaScriptFromString("location.href = 'sms:5550100'");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !counts->failed.empty(); }, 10s));
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(counts->failed, std::vector<long>{WebKit::WebKitErrorCannotShowURL});
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "page");
}

// The reloop: a document that asks for itself again with a new address, then never ends its script.
constexpr const char* Reloop = "<script>location.replace('/x/reloop.html?r=' + Math.random())</script>"
                               "<script>while (true) {}</script>";

// A page whose scripts were stopped for running away stays stopped with its frames: whatever it
// (or a frame of it) asked for is dropped, and no document under /x/ is loaded after the pages
// were stopped. Each row is a main page at /page (which frames /x/ documents of both servers) and
// the document both servers answer at /x/..., with the pages whose stop is logged once each.
struct StoppedRow {
    const char* name;
    // The main page; "{other}" stands for the other server's origin.
    std::string page;
    std::string framed;
    size_t stopsLogged;
};

const StoppedRow StoppedRows[] = {
    {"FramesOfBothOriginsAskForThemselvesAgainThenLoop",
     "<html><body><iframe src=/x/reloop.html style='width:4px;height:4px'></iframe>"
     "<iframe src={other}/x/reloop.html style='width:4px;height:4px'></iframe></body></html>",
     Reloop, 2},
    {"PageAsksForItselfAgainThenLoops", Reloop, "", 1},
    {"PageAssignsThenLoops",
     "<script>location.assign('/x/next.html')</script><script>while (true) {}</script>", "", 1},
    {"PageSetsItsAddressThenLoops",
     "<script>location.href = '/x/next.html'</script><script>while (true) {}</script>", "", 1},
    {"PageReloadsThenLoops", "<script>location.reload()</script><script>while (true) {}</script>", "", 1},
    {"PageSubmitsAFormThenLoops",
     "<form action=/x/next.html><input name=q "
     "value=1></form><script>document.querySelector('form').submit()</script>"
     "<script>while (true) {}</script>",
     "", 1},
    // What the parser puts in after the stop asks for nothing either.
    {"FrameAfterTheLoop", "<script>while (true) {}</script><iframe src=/x/frame.html></iframe>", "", 1},
    // Frames that go to a new address every 50 ms, until the page around them runs away: they are
    // stopped with it (its stop logged once, theirs not at all).
    {"FramesStopWithTheirPage",
     "<html><body><iframe src=/x/tick.html></iframe><iframe src={other}/x/tick.html></iframe>"
     "<script>setTimeout(function () { for (;;) {} }, 500)</script></body></html>",
     "<script>setTimeout(function () { location.replace('/x/tick.html?r=' + Math.random()) }, 50)</script>",
     1},
};

void PrintTo(const StoppedRow& row, std::ostream* out)
{
    *out << row.name;
}

class StoppedPageTest : public testing::TestWithParam<StoppedRow> {};

TEST_P(StoppedPageTest, StaysStoppedWithItsFrames)
{
    const StoppedRow& row = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    auto framedLoads = std::make_shared<std::atomic<int>>(0);
    std::string page = row.page;
    for (auto at = page.find("{other}"); at != std::string::npos; at = page.find("{other}"))
        page.replace(at, 7, other.origin());
    html(server, "/page", page);
    for (auto* each : {&server, &other})
        each->onPrefix(
            "*", "/x/",
            [framedLoads, framed = row.framed](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                ++*framedLoads;
                w.setBody(framed.empty() ? "<html><body>next</body></html>" : framed, "text/html");
            });
    auto loads = [&] { return server.requestCount() + other.requestCount(); };
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->setPageLimits(pageBoundsAlone());
    Testing::MainLoopHeartbeat heartbeat;
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));

    const char* stopLine = "its scripts and timers are stopped";
    bool stopped =
        Foundation::RunLoop::main().runUntil([&] { return log.count(stopLine) >= row.stopsLogged; }, 30s);
    // What the stopped pages asked for last would start on the next turns.
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    size_t loadsWhenStopped = loads();
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    ASSERT_TRUE(stopped) << log.count(stopLine) << " stops logged";
    EXPECT_EQ(loads(), loadsWhenStopped) << "documents loaded after the pages were stopped";
    EXPECT_EQ(log.count(stopLine), row.stopsLogged) << "each stop logged once";
    if (row.framed == Reloop) {
        EXPECT_EQ(framedLoads->load(), 2) << "each frame's document loaded once";
    } else if (row.framed.empty()) {
        EXPECT_EQ(framedLoads->load(), 0) << "documents the stopped page asked for";
    }
    ASSERT_TRUE(web->mainFrame().page());
    std::vector<std::shared_ptr<WebKit::WebFrame>> frames = web->mainFrame().childFrames();
    for (const auto& frame : frames) {
        ASSERT_TRUE(frame->page());
        EXPECT_TRUE(frame->page()->scriptsStopped());
        EXPECT_FALSE(frame->isLoading());
    }
    expectTheLoopKeptItsBeat(heartbeat);
    std::printf("%s: %zu documents loaded, %zu stops logged, longest stall %.3f s\n", row.name, loads(),
                log.count(stopLine), heartbeat.longestStall().count());
}

INSTANTIATE_TEST_SUITE_P(Rows, StoppedPageTest, testing::ValuesIn(StoppedRows),
                         [](const testing::TestParamInfo<StoppedRow>& info) { return info.param.name; });

// A page that frames one runaway after another (each a new frame, so no stop of an old one holds
// it back) costs the loop one time limit per frame only until a few of its frames were stopped:
// then the page is stopped with all its frames, its own stop logged once, and frames no more.
TEST(HostilePages, APageThatFramesOneRunawayAfterAnotherIsStoppedAfterAFew)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page",
         "<html><body><script>setInterval(function () { var f = document.createElement('iframe');"
         " f.src = '/x/run.html?r=' + Math.random(); document.body.appendChild(f); }, 50)</script>"
         "</body></html>");
    auto framed = std::make_shared<std::atomic<int>>(0);
    server.onPrefix("GET", "/x/", [framed](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        ++*framed;
        w.setBody("<script>while (true) {}</script>", "text/html");
    });
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->setPageLimits(pageBoundsAlone());
    Testing::MainLoopHeartbeat heartbeat;
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));

    const std::string pageStop = "/page: its scripts and timers are stopped: " +
                                 std::to_string(WebKit::FrameTreeBudget::Limits{}.pagesStopped) +
                                 " of its frames had their scripts stopped";
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(pageStop); }, 60s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    int framedWhenStopped = framed->load();
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);

    ASSERT_TRUE(stopped) << framed->load() << " frames loaded, none stopped the page";
    EXPECT_EQ(log.count(pageStop), 1u);
    EXPECT_EQ(framed->load(), framedWhenStopped) << "frames loaded after the page was stopped";
    EXPECT_TRUE(web->mainFrame().page()->scriptsStopped());
    for (const auto& frame : web->mainFrame().childFrames())
        EXPECT_FALSE(frame->isLoading());
    expectTheLoopKeptItsBeat(heartbeat);
    std::printf("frames of one runaway after another: %d loaded, longest stall %.3f s\n", framed->load(),
                heartbeat.longestStall().count());
}

} // namespace
