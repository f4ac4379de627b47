// The ad page's command bridge, driven the way a page drives it: a page in a web view whose
// delegate offers every load to the bridge (refusing what it takes) sends command URLs, and a
// recording delegate shows what the bridge asked of the ad view. The page's stand-ins for the
// two script bridges record the acknowledgements and the bridge's own answers, so what came
// back into the page is read back from it.
#include "sdk/cadrelle/CdJavascriptBridge.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/cadrelle/CdJSON.h"
#include "sdk/cadrelle/CdJavascriptBridgeDelegate.h"
#include "sdk/cadrelle/NSDate_Extended.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace Foundation;
using namespace std::chrono_literals;

namespace CdJavascriptBridgeTests {

constexpr auto Wait = 5s;

// Each operation the bridge asks for, as one line.
class Recording : public CdJavascriptBridgeDelegate {
public:
    void showAd(UIKit::WebView&) override { calls.push_back("showAd"); }
    void hideAd(UIKit::WebView&) override { calls.push_back("hideAd"); }
    void expandTo(const std::optional<URL>& url, bool withAdButton, UIKit::WebView&) override
    {
        calls.push_back(format("expandTo %@ %d", url ? url->absoluteString() : "nil", withAdButton));
    }
    void closeAd(UIKit::WebView&) override { calls.push_back("closeAd"); }
    void resizeToWidth(float width, float height, UIKit::WebView&) override
    {
        calls.push_back(format("resizeToWidth %g %g", width, height));
    }
    CoreGraphics::Rect defaultAdSize() const override { return {1, 2, 300, 250}; }
    void openBrowser(const URL& url) override { calls.push_back("openBrowser " + url.absoluteString()); }
    CoreGraphics::Rect rectAccordingToOrientation(const CoreGraphics::Rect& rect) const override
    {
        return rect;
    }
    void changeOrientation(bool allow, const std::string& force) override
    {
        calls.push_back(format("changeOrientation %d %@", allow, force));
    }
    void addEventToCalenderForDate(const CdCalendarEventObject& event) override
    {
        calls.push_back(format("addEvent %@|%@|%@|%@|%@", event.description.value_or("-"),
                               event.summary.value_or("-"), event.start.value_or("-"),
                               event.end.value_or("-"), event.location.value_or("-")));
    }
    bool mraidResizeToWidth(float width, float height, const std::string& position, float x, float y,
                            bool offscreen, UIKit::WebView&) override
    {
        calls.push_back(format("mraidResize %g %g %@ %g %g %d", width, height, position, x, y, offscreen));
        return resizes;
    }
    void playVideo(const URL& url) override { calls.push_back("playVideo " + url.absoluteString()); }
    void playVideo(const URL& url, UIKit::WebView&) override
    {
        calls.push_back("playVideo:inWebView " + url.absoluteString());
    }

    std::vector<std::string> calls;
    bool resizes = true;
};

// The web view's delegate as the ad view's navigation policy begins: the bridge first, and what
// it takes never loads.
class Host : public UIKit::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(UIKit::WebView& web, const URLRequestPtr& request,
                                           UIKit::WebViewNavigationType) override
    {
        taken.push_back(bridge.processURL(request, web));
        return taken.back() == CdJavascriptBridge::Taken::No;
    }
    CdJavascriptBridge bridge;
    std::vector<CdJavascriptBridge::Taken> taken;
};

// The page's stand-ins for the script bridges and the MRAID setters.
constexpr const char* Page = R"(<html><body><p>ad</p><script>
window.acks = []; window.calls = [];
window.ormmaview = { nativeCallComplete: function (c) { acks.push('ormma:' + c); } };
window.mraidbridge = { nativeCallComplete: function (c) { acks.push('mraid:' + c); } };
function size(name) { return function (s) { calls.push(name + ' ' + s.width + 'x' + s.height); }; }
function rect(name) { return function (r) { calls.push(name + ' ' + r.x + ',' + r.y + ' ' + r.width + 'x' + r.height); }; }
window.mraid = { setScreenSize: size('screen'), setMraidMaxSize: size('max'),
                 setCurrentPosition: rect('current'), setMraidDefaultPosition: rect('default') };
</script></body></html>)";

class CdJavascriptBridgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        window->makeKeyAndVisible();
        window->addSubview(web);
        host->bridge.setBridgeDelegate(recording);
        web->setDelegate(host);
        web->loadHTMLString(Page, URL::fromString("http://127.0.0.1:9/ad"));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, Wait));
    }
    std::string run(const std::string& script) { return web->stringByEvaluatingJavaScriptFromString(script); }
    // The page's own script goes to the URL; waits for the bridge to have been offered it.
    void send(const std::string& url)
    {
        const size_t before = host->taken.size();
        run("location.href = " + WebKit::scriptLiteral(url) + ";");
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return host->taken.size() > before; }, Wait)) << url;
    }
    std::string drain(const char* list)
    {
        return run(std::string("var s = ") + list + ".join(' | '); " + list + ".length = 0; s");
    }

    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    std::shared_ptr<UIKit::WebView> web = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 430, 320, 50});
    std::shared_ptr<Recording> recording = std::make_shared<Recording>();
    std::shared_ptr<Host> host = std::make_shared<Host>();
};

// Each command reaches its operation with its parameters read natively (escape()'s forms and
// UTF-8), the bridge's own answers reach the page, and every command, known or not, is
// acknowledged to both script bridges with the command as received.
TEST_F(CdJavascriptBridgeTest, EachCommandURLReachesItsOperationAndIsAcknowledgedToBothBridges)
{
    struct Case {
        const char* url;
        const char* call;   // what the delegate heard ("" nothing)
        const char* answer; // what the bridge evaluated in the page ("" nothing)
        const char* ack;
    };
    const Case cases[] = {
        {"mraid://close", "closeAd", "", "close"},
        {"mraid://Close", "", "", "Close"},
        {"ormma://show", "showAd", "", "show"},
        {"ormma-x://hide", "hideAd", "", "hide"},
        {"mraid://service", "", "", "service"},
        {"mraid://expand", "expandTo nil 1", "", "expand"},
        {"mraid://expand?shouldUseCustomClose=false&isModal=true&url=http%3A%2F%2F127.0.0.1%2Fbig",
         "expandTo http://127.0.0.1/big 0", "", "expand"},
        {"ormma://resize?w=300&h=250", "resizeToWidth 300 250", "", "resize"},
        {"ormma://resize", "resizeToWidth 0 0", "", "resize"},
        {"mraid-x://changeOrientation?allowOrientationChange=false&forceOrientation=landscape",
         "changeOrientation 0 landscape", "", "changeorientation"},
        {"mraid://changeOrientation?x=1", "changeOrientation 1 none", "", "changeorientation"},
        {"mraid://mraidresize?width=320&height=250&customClosePos=bottom-left&offsetX=-10&offsetY=5&"
         "allowOffscreen=false",
         "mraidResize 320 250 bottom-left -10 5 0", "", "mraidresize"},
        {"mraid://mraidresize?width=300&height=100", "mraidResize 300 100 top-right 0 0 1", "",
         "mraidresize"},
        {"mraid://calendar?eventData=%7B%22description%22%3A%22%D0%A1%D0%B5%D1%80%D0%B8%D0%B0%D0%BB%22%2C%"
         "22summary%22%3A%22s%22%2C%22start%22%3A%222013-05-01T10%3A00%3A00Z%22%2C%22location%22%3A%22M%22%"
         "7D",
         "addEvent Сериал|s|2013-05-01T10:00:00Z|-|M", "", "calendar"},
        // Without a summary, or with data that is no JSON object, nothing is added.
        {"mraid://calendar?eventData=%7B%22description%22%3A%22d%22%2C%22start%22%3A%22x%22%7D", "", "",
         "calendar"},
        {"mraid://calendar?eventData=%5B1%5D", "", "", "calendar"},
        {"mraid://playVideo?url=http%3A%2F%2F127.0.0.1%2Fv.mp4", "playVideo:inWebView http://127.0.0.1/v.mp4",
         "", "playvideo"},
        {"mraid://SetScreenSize?x=1", "", "screen 320x480", "setscreensize"},
        {"mraid://setMraidMaxSize", "", "max 320x460", "setMraidMaxSize"},
        {"mraid://setCurrentPosition", "", "current 0,430 320x50", "setCurrentPosition"},
        {"mraid://setMraidDefaultPosition", "", "default 1,2 300x250", "setMraidDefaultPosition"},
        {"ormma://sms?to=5550100&body=Hi", "", "", "sms"},
        {"mraid://frobnicate?a=1", "", "", "frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        recording->calls.clear();
        // The user touched the ad first: a calendar event or a video needs it.
        web->notifyUserActivation();
        send(c.url);
        EXPECT_EQ(host->taken.back(), CdJavascriptBridge::Taken::Yes);
        EXPECT_EQ(recording->calls,
                  c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(drain("calls"), c.answer);
        EXPECT_EQ(drain("acks"), std::string("ormma:") + c.ack + " | mraid:" + c.ack);
    }
}

// The page's own texts go back into it as they are: a quote, a backslash or a line separator in
// a command or a parameter runs nothing (they were pasted between quotes, in the
// acknowledgement and in an evaluated "unescape('…')").
TEST_F(CdJavascriptBridgeTest, AQuoteInACommandOrAParameterRunsNothingInThePage)
{
    const std::string commands[] = {
        "mraid://close');window.pwned=1;('",
        "mraid://close\\');window.pwned=1;//",
        "ormma://open?url=');window.pwned++;('",
        "mraid://expand?url=%27);window.pwned=1;(%27&shouldUseCustomClose='+(window.pwned=1)+'",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        send(command);
        EXPECT_EQ(run("typeof window.pwned"), "undefined");
        EXPECT_EQ(run("acks.length"), "2") << "acknowledged to both bridges";
        drain("acks");
    }
    // The acknowledgement carries the command exactly as its URL has it.
    send("mraid://it's\"\\%E2%80%A8</script>");
    EXPECT_EQ(run("acks[0]"), "ormma:it's%22%5C%E2%80%A8%3C/script%3E");
}

// A command counts only when the ad's own main page sent it: a frame's (an iframe of the ad, a
// page it framed) is refused and runs nothing. Console lines come from frames (the console
// replacement writes them through iframes) and are logged.
TEST_F(CdJavascriptBridgeTest, AFramesCommandRunsNothingButItsConsoleLineIsLogged)
{
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script>location.href = 'mraid://close'; setTimeout(function () {"
                  " location.href = 'ios-log:%20from%20a%20frame'; }, 10);</script>",
                  "text/html");
    });
    Testing::LogCapture log;
    run("var f = document.createElement('iframe'); f.src = " + WebKit::scriptLiteral(server.url("/frame")) +
        "; document.body.appendChild(f);");
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return log.contains("Cadrelle: Web console: ios-log: from a frame"); }, Wait));
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_EQ(drain("acks"), "");
    EXPECT_EQ(std::count(host->taken.begin(), host->taken.end(), CdJavascriptBridge::Taken::Dropped), 1);
}

// A console line is logged with its spaces; a calendar subscription is logged and handed to the
// system, which, as any opening, needs a touch of the ad.
TEST_F(CdJavascriptBridgeTest, ConsoleLinesAreLoggedAndCalendarSubscriptionsGoToTheSystemAfterATouch)
{
    Testing::LogCapture log;
    send("ios-log:%20ready");
    EXPECT_EQ(host->taken.back(), CdJavascriptBridge::Taken::Yes);
    EXPECT_TRUE(log.contains("Cadrelle: Web console: ios-log: ready"));

    auto application = UIKit::Application::sharedApplication();
    send("webcal://127.0.0.1/premieres.ics");
    EXPECT_EQ(host->taken.back(), CdJavascriptBridge::Taken::Yes);
    EXPECT_TRUE(log.contains("Cadrelle: webcal: webcal://127.0.0.1/premieres.ics"));
    EXPECT_TRUE(application->openedURLs().empty()) << "no touch";
    web->notifyUserActivation();
    send("webcal://127.0.0.1/premieres.ics");
    EXPECT_EQ(application->openedURLs(), std::vector{*URL::fromString("webcal://127.0.0.1/premieres.ics")});
    EXPECT_EQ(drain("acks"), "") << "no command";
}

// Opening an address leaves the ad: only after a touch of it, once per touch. A "mailto" text is
// escaped before it becomes an address; a web address with a space gives none.
TEST_F(CdJavascriptBridgeTest, OpenNeedsATouchAndEscapesOnlyAMailAddress)
{
    send("mraid://open?url=http%3A%2F%2F127.0.0.1%2Fl");
    EXPECT_TRUE(recording->calls.empty()) << "no touch";
    EXPECT_EQ(drain("acks"), "ormma:open | mraid:open");
    const std::pair<const char*, const char*> cases[] = {
        {"mraid://open?url=mailto%3Ainfo%20desk", "openBrowser mailto:info%20desk"},
        {"ormma://open?url=http%3A%2F%2F127.0.0.1%2Fl", "openBrowser http://127.0.0.1/l"},
        {"mraid://click?url=http%3A%2F%2F127.0.0.1%2Fc", "openBrowser http://127.0.0.1/c"},
        {"mraid://open?url=http%3A%2F%2F127.0.0.1%2Fa%20b", ""},
    };
    for (const auto& [url, call] : cases) {
        SCOPED_TRACE(url);
        recording->calls.clear();
        web->notifyUserActivation();
        send(url);
        EXPECT_EQ(recording->calls, call[0] ? std::vector<std::string>{call} : std::vector<std::string>{});
    }
}

TEST(CdJavascriptBridgeReading, CommandURLsReadNatively)
{
    auto read = CdJavascriptBridge::readCommandURL("mraid://Open?url=%u0420%D1%83%41&a=1=2&b&url2=%zz");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->command, "open");
    ASSERT_TRUE(read->parameters);
    EXPECT_EQ((*read->parameters)["url"].stringValue(), "РуA");
    EXPECT_EQ((*read->parameters)["a"].stringValue(), "1") << "a second \"=\" ends the value";
    EXPECT_FALSE(read->parameters->contains("b"));
    EXPECT_EQ((*read->parameters)["url2"].stringValue(), "%zz");
    read = CdJavascriptBridge::readCommandURL("ormma://Close");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->command, "Close");
    EXPECT_FALSE(read->parameters);
    EXPECT_FALSE(CdJavascriptBridge::readCommandURL("http://close"));
    EXPECT_FALSE(CdJavascriptBridge::readCommandURL("MRAID://close"));
}

TEST(CdJavascriptBridgeReading, DictionaryReadersAndTheirDefaults)
{
    const std::optional<Dictionary> d = Dictionary{{"t", "true"}, {"f", "false"}, {"y", " Yes"},  {"n", "0"},
                                                   {"w", "12.5"}, {"s", " \n "},  {"x", " a b\n"}};
    EXPECT_TRUE(CdJavascriptBridge::boolFromDictionary(d, "t", false));
    EXPECT_FALSE(CdJavascriptBridge::boolFromDictionary(d, "f", true));
    EXPECT_TRUE(CdJavascriptBridge::boolFromDictionary(d, "y", false));
    EXPECT_FALSE(CdJavascriptBridge::boolFromDictionary(d, "n", true));
    EXPECT_TRUE(CdJavascriptBridge::boolFromDictionary(d, "missing", true));
    EXPECT_TRUE(CdJavascriptBridge::boolFromDictionary(std::nullopt, "t", true));
    EXPECT_FLOAT_EQ(CdJavascriptBridge::floatFromDictionary(d, "w", 0), 12.5f);
    EXPECT_FLOAT_EQ(CdJavascriptBridge::floatFromDictionary(d, "missing", 7), 7.f);
    EXPECT_FALSE(CdJavascriptBridge::requiredStringFromDictionary(d, "s"));
    EXPECT_EQ(CdJavascriptBridge::requiredStringFromDictionary(d, "x"), "a b");
    EXPECT_EQ(CdJavascriptBridge::requiredStringFromDictionary(d, "s", "none"), "none");
}

TEST(NSDateExtended, ReadsOnlyTheUtcFormWithWholeSeconds)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2013-05-01T10:00:00Z", 1367402400},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"2013-05-01T10:00:00+02:00", std::nullopt},
        {"2013-05-01T10:00:00.5Z", std::nullopt},
        {"2013-05-01 10:00:00Z", std::nullopt},
        {"2013-05-01T10:00:00Z ", std::nullopt},
        {"2013-05-01T10:00:000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        std::optional<Date> date = NSDate_Extended::parseRFC3339Date(text);
        EXPECT_EQ(date ? std::optional(date->timeIntervalSince1970()) : std::nullopt, seconds) << text;
    }
}

} // namespace CdJavascriptBridgeTests
