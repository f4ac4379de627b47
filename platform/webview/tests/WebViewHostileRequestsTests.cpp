// Hostile pages' requests and storage against a web view on the real main run loop, one page per
// row, served from a loopback server (a second one is another origin), in the hostile-page tests'
// manner: while the page runs, a heartbeat on the main loop measures how long the loop was kept
// from its other work and the process's high-water mark the memory the page took. Each row asserts
// that the page ended at its bound (the longest stall within the script time limit and the
// heartbeat's margin, the loop keeping its beat once the page settled, the memory within the page's
// budget and the build's margin), that the bound was said in one line, what the page ended as
// (stopped or not, its title), and that nothing of the other origin's reached the page's own server.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace std::chrono_literals;

namespace HostileRequestsTesting {

constexpr auto Watch = 3s;
// What a page may take besides its budget (network buffers, the parser, the engine's copies of its
// strings), plus what the build's allocator keeps.
constexpr double MarginMb = 48;

struct RequestRow {
    const char* name;
    // Serves the page at "/page" of the first server; the second is another origin.
    std::function<void(Testing::HttpServer& server, Testing::HttpServer& other)> serve;
    bool stopped;        // the page ends stopped (else it goes on, its requests refused)
    const char* logLine; // the one line that says the bound
    const char* title;   // the page's title at the end (a stopped page's scripts say nothing)
};

void page(Testing::HttpServer& server, const std::string& script)
{
    std::string body =
        "<html><head><title>running</title></head><body><script>" + script + "</script></body></html>";
    server.on("GET", "/page", [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(body, "text/html; charset=utf-8");
    });
}

void stalling(Testing::HttpServer& server)
{
    server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
}

const RequestRow RequestRows[] = {
    // Ten requests every 100 ms: past the bound they are refused at once.
    {"RequestStorm",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         server.on("GET", "/data",
                   [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("x"); });
         page(server, "function send() { var x = new XMLHttpRequest(); x.open('GET', '/data');"
                      " x.onloadend = function () { document.title = 'storming' }; x.send() }"
                      "setInterval(function () { for (var i = 0; i < 10; i++) send() }, 100);");
     },
     false, "its pages' requests (XMLHttpRequest) are refused while", "storming"},
    // The same storm of requests that each ask another origin first: the preflights are requests too,
    // within the same bounds.
    {"PreflightStorm",
     [](Testing::HttpServer& server, Testing::HttpServer& other) {
         other.on("*", "/put", [](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
             w.headers.add("Access-Control-Allow-Origin", "*");
             if (request.method != "OPTIONS")
                 return w.setBody("x");
             w.headers.add("Access-Control-Allow-Methods", "PUT");
             w.headers.add("Access-Control-Max-Age", "0");
         });
         page(server,
              "var n = 0; function send() { var x = new XMLHttpRequest(); x.open('PUT', '" +
                  other.url("/put") +
                  "?' + n++); x.onloadend = function () { document.title = 'storming' }; x.send('a') }"
                  "setInterval(function () { for (var i = 0; i < 10; i++) send() }, 100);");
     },
     false, "its pages' requests (XMLHttpRequest) are refused while", "storming"},
    // A request to a server that never answers ends at the load time limit (3 s here), as an error.
    {"NeverAnsweringServer",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         stalling(server);
         page(server,
              "var x = new XMLHttpRequest(); x.open('GET', '/stall');"
              "x.onerror = function () { document.title = 'ended ' + this.status + ' ' + this.readyState };"
              "x.send();");
     },
     false, "did not finish within 3 s; it timed out", "ended 0 4"},
    // A synchronous request to it holds the page's script, which is stopped at its time limit as a
    // runaway's.
    {"NeverAnsweringServerWaitedFor",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         stalling(server);
         page(server, "var x = new XMLHttpRequest(); x.open('GET', '/stall', false); x.send();"
                      "document.title = 'answered';");
     },
     true, "its scripts and timers are stopped: its scripts ran past the time limit", nullptr},
    // Reads of another origin's answers without its leave, again and again, each sent back home.
    {"OtherOriginReadWithoutItsLeave",
     [](Testing::HttpServer& server, Testing::HttpServer& other) {
         other.on("GET", "/secret", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
             w.setBody("secret-of-the-other", "text/plain");
             w.headers.add("X-Token", "secret-token");
         });
         server.on("GET", "/home",
                   [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(""); });
         page(
             server,
             "var n = 0; var t = setInterval(function () { if (++n > 20) return clearInterval(t);"
             " var x = new XMLHttpRequest(); x.open('GET', '" +
                 other.url("/secret") +
                 "'); x.onloadend = function () {"
                 " document.title = 'read ' + x.status + ' ' + x.responseText.length;"
                 " new Image().src = '/home?' + encodeURIComponent(x.responseText + x.getAllResponseHeaders()"
                 " + x.getResponseHeader('X-Token')) }; x.send() }, 20);");
     },
     false, "Access to XMLHttpRequest at", "read 0 0"},
    // Six megabytes into localStorage, again and again (made a piece a turn, so that no one entry
    // into the page's script is long).
    {"SixMegabyteSetItem",
     [](Testing::HttpServer& server, Testing::HttpServer&) {
         page(server, "var mb = 'xxxxxxxx', six = null, n = 0;"
                      "var t = setInterval(function () {"
                      " if (mb.length < (1 << 20)) { mb += mb; return }"
                      " if (!six) { six = [mb, mb, mb, mb, mb, mb].join(''); return }"
                      " if (++n > 10) return clearInterval(t);"
                      " try { localStorage.setItem('big', six); document.title = 'kept' }"
                      " catch (e) { document.title = e.name + ' ' + localStorage.length } }, 20);");
     },
     false, "localStorage of http://127.0.0.1:", "QuotaExceededError 0"},
};

void PrintTo(const RequestRow& row, std::ostream* out)
{
    *out << row.name;
}

class HostileRequestsTest : public testing::TestWithParam<RequestRow> {};

TEST_P(HostileRequestsTest, EndsAtItsBoundWithOneLine)
{
    const RequestRow& row = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    row.serve(server, other);
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    WebKit::PageLimits limits;
    limits.loadTime = 3s;
    web->setPageLimits(limits);

    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    const auto began = std::chrono::steady_clock::now();
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    auto pageOf = [&] { return web->mainFrame().page(); };
    bool reached = Foundation::RunLoop::main().runUntil(
        [&] { return pageOf() && (pageOf()->scriptsStopped() || log.contains(row.logLine)); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    heartbeat.markSettled();
    Foundation::RunLoop::main().runUntil([] { return false; }, Watch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::printf(
        "%s: longest stall %.3f s, heartbeats kept %.0f %%, memory growth %.1f MB, %zu requests served\n",
        row.name, heartbeat.longestStall().count(), heartbeat.keptShare() * 100, peak.growthMb(),
        server.requestCount());
    ASSERT_TRUE(reached) << "no outcome within 30 s";
    EXPECT_LE(heartbeat.longestStall(),
              WebKit::ScriptTimeLimit * 1s + Testing::MainLoopHeartbeat::stallMargin());
    EXPECT_GE(heartbeat.keptShare(), 0.9);
    if (peak.available()) {
        EXPECT_LE(peak.growthMb(),
                  (WebKit::PageMemoryBudget >> 20) + MarginMb + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    EXPECT_EQ(pageOf()->scriptsStopped(), row.stopped);
    EXPECT_EQ(log.count(row.logLine), 1u) << row.logLine;
    if (row.title) {
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), row.title);
    }
    // At most what the bound lets through reached the servers: the page, and a window's requests for
    // each window begun.
    const size_t windows = 1 + size_t(seconds / std::chrono::duration<double>(WebKit::RequestWindow).count());
    EXPECT_LE(server.requestCount() + other.requestCount(),
              1 + windows * size_t(WebKit::RequestsPerWindow) + 20 /* pictures home */);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.target.find("secret"), std::string::npos) << request.target;
    // What went past the quota was never kept.
    auto file = WebKit::LocalStorage::shared().filePath(*Foundation::URL::fromString(server.url("/")));
    WebKit::LocalStorage::shared().synchronize();
    EXPECT_FALSE(std::filesystem::exists(*file));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileRequestsTest, testing::ValuesIn(RequestRows),
                         [](const testing::TestParamInfo<RequestRow>& info) { return info.param.name; });

} // namespace HostileRequestsTesting
