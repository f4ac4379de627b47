#include "platform/webview/WebViewBridge.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace UIKit;
using namespace std::chrono_literals;
using Bridge = WebViewBridge;

namespace {

// The three ways of writing commands the SDKs' pages use.
const Bridge::Form GmsgForm{.schemes = {"gmsg"}, .separators = "&;"};
const Bridge::Form RichMediaForm{.schemes = {"mraid", "ormma"},
                                 .nameIn = Bridge::NameIn::Host,
                                 .escapes = Bridge::Escapes::Script,
                                 .secondEquals = Bridge::SecondEquals::EndsValue};
const Bridge::Form VendorForm{.schemes = {"zorvel"},
                              .hosts = {"zorvelcall"},
                              .nameIn = Bridge::NameIn::Host,
                              .escapes = Bridge::Escapes::Script,
                              .plusIsSpace = true,
                              .secondEquals = Bridge::SecondEquals::EndsValue};

std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(WebViewBridgeTest, ReadsACommandURLIntoItsNameAndParameters)
{
    using Parameters = std::map<std::string, std::string>;
    struct Case {
        const Bridge::Form& form;
        std::string url;
        const char* name; // nullptr: no command
        Parameters parameters;
    } cases[] = {
        // The UTF-8 percent form; "+" kept; separators "&" and ";" in runs; any host, any case.
        {GmsgForm, "GMSG://x/log?string=%D0%9F%D1%80%D0%B8+%E2%82%AC;;n=1&&n=2", "log",
         Parameters{{"string", "При+€"}, {"n", "2"}}},
        // A piece with a missing "=", with a second "=", or with an escape that is no UTF-8:
        // skipped, the rest kept.
        {GmsgForm, "gmsg://x/m?a=b=c&d&e=%C3&Key=v%3Dw", "m", Parameters{{"Key", "v=w"}}},
        {GmsgForm, "gmsg://x/", nullptr, {}},
        {GmsgForm, "https://x/m?a=1", nullptr, {}},
        // What a page's escape() writes: Latin-1 %XX; a UTF-8 run still reads as UTF-8; a
        // second "=" ends the value.
        {RichMediaForm, "mraid://open?a=%E9t%E9&c=%C3%A9&f=x=y&g", "open",
         Parameters{{"a", "été"}, {"c", "é"}, {"f", "x"}}},
        {RichMediaForm, "ormma://resize?w=300&h=250", "resize", Parameters{{"w", "300"}, {"h", "250"}}},
        {RichMediaForm, "mraid://close", "close", {}},
        // "+" a space; the host must be one of the bridge's.
        {VendorForm, "zorvel://zorvelcall?event=expand&url=a+b%20c", "zorvelcall",
         Parameters{{"event", "expand"}, {"url", "a b c"}}},
        {VendorForm, "zorvel://elsewhere?event=expand", nullptr, {}},
        {VendorForm, "mraid://zorvelcall?event=expand", nullptr, {}},
    };
    for (const Case& c : cases) {
        Bridge bridge("Test", c.form);
        auto url = Foundation::URL::fromString(c.url);
        ASSERT_TRUE(url) << c.url;
        auto command = bridge.read(*url);
        ASSERT_EQ(bool(command), c.name != nullptr) << c.url;
        if (!command)
            continue;
        EXPECT_EQ(command->name, c.name) << c.url;
        Parameters read;
        for (const auto& [key, value] : command->parameters)
            read[key] = value.stringValue();
        EXPECT_EQ(read, c.parameters) << c.url;
    }

    // Escapes no URL holds, but a query text may: %uXXXX (a surrogate pair joined, a lone one
    // replaced) and a malformed escape, skipped in the UTF-8 form, kept as written in the
    // escape() form.
    EXPECT_EQ(Bridge::readQuery("a=%zz&b=1&c=%u00E9", GmsgForm), (Foundation::Dictionary{{"b", "1"}}));
    EXPECT_EQ(
        Bridge::readQuery("a=%u041F%u0440%u0438&b=%uD83D%uDE00&c=%uD83Dx&d=100%25%&e=%zz%4%u12", VendorForm),
        (Foundation::Dictionary{
            {"a", "При"}, {"b", "😀"}, {"c", "\uFFFDx"}, {"d", "100%%"}, {"e", "%zz%4%u12"}}));
}

TEST(WebViewBridgeTest, ACommandPastItsBoundsIsNotRead)
{
    Bridge::Form form = GmsgForm;
    form.maxLength = 1000;
    form.maxParameters = 8;
    Bridge bridge("Test", form);
    std::string head = "gmsg://x/m?";
    auto read = [&](const std::string& query) {
        return bridge.read(*Foundation::URL::fromString(head + query));
    };

    EXPECT_TRUE(read("v=" + std::string(1000 - head.size() - 2, 'a')));
    EXPECT_FALSE(read("v=" + std::string(1000 - head.size() - 1, 'a')));
    EXPECT_TRUE(read(repeated("a=1&", 8)));
    // Pieces count whether or not they hold an "=".
    EXPECT_FALSE(read(repeated("a=1&", 8) + "b"));
    EXPECT_FALSE(Bridge::readQuery(repeated("k&", 100000), GmsgForm));
}

TEST(WebViewBridgeTest, AnAnswerCallsThePageFunctionWithItsTextsQuoted)
{
    auto web = Foundation::Object::create<WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->loadHTMLString("<script>var got = []; window.bridge = {fire: function () {"
                        "got = Array.prototype.slice.call(arguments); return 'ok'; }};</script>",
                        std::nullopt);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 5s));

    const std::string hostile = "it's \"</script><!-- \\ \u2028 '); alert(1); ('";
    auto outcome = Bridge::answer(*web, "window.bridge.fire",
                                  {hostile, 2.5, 7, true, Bridge::Argument::json("{\"a\":[1]}")});
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, "ok");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("JSON.stringify(got)"),
              R"(["it's \"</script><!-- \\ \u2028 '); alert(1); ('",2.5,7,true,{"a":[1]}])");

    for (const char* name : {"alert(1);f", "a..b", "1a", "", "a.", "a b"})
        EXPECT_THROW(Bridge::callScript(name), Foundation::Exception) << name;
    EXPECT_EQ(Bridge::callScript("window.$x_1.y"), "window.$x_1.y();");
}

// A delegate that hands every request to a bridge and keeps what it took.
struct BridgeDelegate : WebViewDelegate {
    Bridge bridge{"TestBridgeDelegate", GmsgForm};
    std::vector<std::string> taken;
    std::vector<Bridge::Verdict> verdicts;

    bool webViewShouldStartLoadWithRequest(WebView& webView, const Foundation::URLRequestPtr& request,
                                           WebViewNavigationType) override
    {
        auto received = bridge.receive(webView, request);
        if (received.verdict == Bridge::Verdict::NotACommand)
            return true;
        verdicts.push_back(received.verdict);
        if (received.command)
            taken.push_back(received.command->name + " " + received.command->parameters["v"].stringValue());
        return false;
    }
    size_t count(Bridge::Verdict verdict) const
    {
        return size_t(std::count(verdicts.begin(), verdicts.end(), verdict));
    }
};

// A page's script making a long text by doubling: a few steps, where joining an array of that
// many elements could run past the script time limit on a loaded machine under the sanitizers.
#define GROWN "function grown(s, n) { while (s.length < n) s += s; return s.slice(0, n); }"

class WebViewBridgeReceiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        web->setDelegate(delegate);
    }
    void page(const std::string& path, const std::string& html)
    {
        server.on("GET", path, [html](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(html, "text/html; charset=utf-8");
        });
    }
    // Generous, and in the main thread's running time: a flood of long commands under the
    // sanitizers takes it seconds of processor time, which a loaded machine hands out slowly.
    void waitForCommands(size_t count)
    {
        ASSERT_TRUE(
            Testing::runUntilWithinRunningTime([&] { return delegate->verdicts.size() >= count; }, 60s));
    }

    Testing::HttpServer server;
    std::shared_ptr<WebView> web = Foundation::Object::create<WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    std::shared_ptr<BridgeDelegate> delegate = std::make_shared<BridgeDelegate>();
};

TEST_F(WebViewBridgeReceiveTest, TakesCommandsOnlyFromTheWebViewsOwnMainPageAndLogsADropOncePerPage)
{
    // Its own page sends one command; its child frame (someone else's page) sends two.
    page("/ad", "<iframe src=\"/frame\"></iframe><script>location.href = 'gmsg://x/own?v=%D0%B4%D0%B0';"
                "</script>");
    page("/frame", "<script>location.href = 'gmsg://x/child?v=1';"
                   "setTimeout(function () { location.href = 'gmsg://x/child?v=2'; }, 10);</script>");
    page("/landing", "<script>location.href = 'gmsg://x/landing?v=1';</script>");
    Testing::LogCapture log;
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/ad"))));
    waitForCommands(3);
    EXPECT_EQ(delegate->taken, std::vector<std::string>{"own да"});
    EXPECT_EQ(delegate->count(Bridge::Verdict::Dropped), 2u);
    EXPECT_EQ(
        log.count("TestBridgeDelegate: dropped the command \"child\" from a page other than the web view's "
                  "own (further ones on this page are not logged)"),
        1u);

    // A page a link went to speaks for nobody either.
    web->stringByEvaluatingJavaScriptFromString("location.href = '" + server.url("/landing") + "'");
    waitForCommands(4);
    EXPECT_EQ(delegate->taken.size(), 1u);
    EXPECT_EQ(delegate->verdicts.back(), Bridge::Verdict::Dropped);
    EXPECT_TRUE(log.contains("dropped the command \"landing\""));

    // Offered from outside any page: dropped.
    EXPECT_EQ(delegate->bridge
                  .receive(*web, Foundation::URLRequest::requestWithURL(
                                     Foundation::URL::fromString("gmsg://x/outside?v=1")))
                  .verdict,
              Bridge::Verdict::Dropped);
}

TEST_F(WebViewBridgeReceiveTest, AnOverlongCommandOfTheOwnPageIsDroppedWithOneLine)
{
    page("/ad",
         "<script>" GROWN "var long = grown('a', 300 * 1024);"
         "location.href = 'gmsg://x/big?v=' + long;"
         "setTimeout(function () { location.href = 'gmsg://x/many?' + new Array(100).join('v=1&'); }, 10);"
         "setTimeout(function () { location.href = 'gmsg://x/'; }, 20);"
         "setTimeout(function () { location.href = 'gmsg://x/small?v=1'; }, 30);</script>");
    Testing::LogCapture log;
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/ad"))));
    waitForCommands(4);
    EXPECT_EQ(delegate->verdicts,
              (std::vector<Bridge::Verdict>{Bridge::Verdict::Dropped, Bridge::Verdict::Dropped,
                                            Bridge::Verdict::Unnamed, Bridge::Verdict::Command}));
    EXPECT_EQ(delegate->taken, std::vector<std::string>{"small 1"});
    EXPECT_EQ(log.count("TestBridgeDelegate: dropped a command URL of "), 1u);
    EXPECT_EQ(log.count("TestBridgeDelegate: dropped"), 1u) << "once per page";
}

// A page that floods its bridge with commands past the bounds, long ones and ones of many
// pieces, one per turn, stalls the main loop no longer than a script may run and costs little
// memory (each is refused before its parameters are read); one line tells of them all, and
// the page's proper command afterwards is taken.
TEST_F(WebViewBridgeReceiveTest, AFloodOfCommandsPastTheBoundsCostsLittleAndWritesOneLine)
{
    page("/ad", "<script>" GROWN "var long = 'gmsg://x/big?v=' + grown('a', 300 * 1024);"
                "var many = 'gmsg://x/many?' + grown('v=1&', 4 * 20000);"
                "var sent = 0; function next() {"
                "  if (sent++ < 60) { location.href = sent % 2 ? long : many; setTimeout(next, 0); }"
                "  else location.href = 'gmsg://x/small?v=1'; }"
                "next();</script>");
    Testing::LogCapture log;
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    // What the bridge's reading costs is watched here, not the page's share of script time, which
    // building the flood's long addresses would spend under the sanitizers.
    WebKit::PageLimits limits;
    limits.tree.scriptTime = 2 * limits.tree.scriptWindow; // more than a window holds
    web->setPageLimits(limits);
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/ad"))));
    waitForCommands(61);
    double longest = heartbeat.longestStall().count();
    double growth = peak.growthMb();

    EXPECT_EQ(delegate->count(Bridge::Verdict::Dropped), 60u);
    EXPECT_EQ(delegate->taken, std::vector<std::string>{"small 1"});
    EXPECT_EQ(log.count("TestBridgeDelegate: dropped"), 1u);
    EXPECT_LE(longest, WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
        << "the longest stall, s";
    if (peak.available()) {
        EXPECT_LE(growth, 64 + Testing::MemoryPeak::allocatorAllowanceMb()) << "peak memory growth, MB";
    }
    std::printf("a flood of 60 commands past the bounds: longest stall %.3f s, memory growth %.1f MB\n",
                longest, growth);
}

} // namespace
