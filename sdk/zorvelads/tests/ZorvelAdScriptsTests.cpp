// The scripts of the vendor's ad pages, run in the page host as the ad view runs them: a
// delegate that evaluates them as each load starts (the three texts, the install statement, the
// onload hook) and reads every bridge call the page makes with the ad view's reader, answering
// each with callComplete as the ad view does. The calls each script makes and the URLs they
// become, one call out at a time, the MRAID object's states, events, close button and switch-off,
// the MRAID check, the template engine with the kept templates put into its cache, and values that reach the reader as the page gave them.
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvelads/ZorvelAdScripts.h"
#include "sdk/zorvelads/ZorvelAdTemplates.h"
#include "sdk/zorvelads/ZorvelBridgeCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace ZorvelAdScriptsTests {

constexpr auto Wait = 5s;

// What the ad view does around its page, for these tests.
class AdPage : public UIKit::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(UIKit::WebView& web, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType) override
    {
        ZorvelBridgeCall::Received received = ZorvelBridgeCall::receive(web, request);
        if (received.verdict == ZorvelBridgeCall::Verdict::NotACall)
            return true;
        urls.push_back(request->url()->absoluteString());
        if (received.call)
            calls.push_back(*received.call);
        if (answers)
            web.stringByEvaluatingJavaScriptFromString("zorveladapter.callComplete()");
        return false;
    }
    void webViewDidStartLoad(UIKit::WebView& web) override
    {
        if (withTemplate)
            web.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::hogan());
        web.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::zorvelBridge());
        web.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::mraid());
        web.stringByEvaluatingJavaScriptFromString(
            ZorvelAdScripts::installStatement(withTemplate, takeover, CoreGraphics::Size{320, 480}));
        web.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::onloadHook());
    }

    bool withTemplate = false;
    bool takeover = false;
    bool answers = true;
    std::vector<std::string> urls;
    std::vector<ZorvelBridgeCall> calls;
};

class ZorvelAdScriptsTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setDelegate(page);
    }

    // A frame of binding 2: the markup with no base URL. The onload hook's call is waited for
    // and cleared.
    void load(const std::string& html)
    {
        page->urls.clear();
        web->loadHTMLString("<html><head></head><body>" + html + "</body></html>", std::nullopt);
        ASSERT_TRUE(RunLoop().runUntil([&] { return !web->isLoading() && !page->urls.empty(); }, Wait));
        ASSERT_EQ(page->urls, std::vector<std::string>{"zorvel://zorvelcall?event=didCompleteFullLoad"});
        page->urls.clear();
        page->calls.clear();
    }
    static Foundation::RunLoop& RunLoop() { return Foundation::RunLoop::main(); }
    std::string run(std::string_view script) { return web->stringByEvaluatingJavaScriptFromString(script); }
    bool called(size_t count)
    {
        return RunLoop().runUntil([&] { return page->urls.size() >= count; }, Wait);
    }
    // Lets pending frame loads come, for checking that none does.
    void settle()
    {
        RunLoop().runUntil([] { return false; }, 50ms);
    }
    // The page's listeners record each MRAID event as "name:arg,arg" in window.seen.
    void listen()
    {
        run("window.seen = [];");
        for (const char* event : {"ready", "error", "stateChange", "viewableChange", "info"})
            run(std::string("mraid.addEventListener('") + event + "', function () { seen.push('" + event +
                ":' + Array.prototype.slice.call(arguments).join()); });");
        ASSERT_TRUE(called(5));
        page->urls.clear();
    }
    std::string seen() { return run("var s = window.seen.join(' | '); window.seen = []; s"); }
    std::string closeButton()
    {
        return run("var b = document.getElementById('zorvel-mraid-default-close');"
                   "b ? b.getAttribute('src') + ' ' + b.getAttribute('style') : 'none'");
    }

    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    std::shared_ptr<UIKit::WebView> web =
        Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    std::shared_ptr<AdPage> page = std::make_shared<AdPage>();
};

// Every call the bridge and the MRAID object send, on a fresh inline page in the default state.
TEST_F(ZorvelAdScriptsTest, EachCallMakesItsURL)
{
    constexpr const char* Call = "zorvel://zorvelcall?event=";
    struct Case {
        const char* script;
        std::vector<std::string> urls;
    } cases[] = {
        {"zorveladapter.executeCall('clicked')", {"clicked"}},
        {"zorveladapter.executeCall('logEvent', 'a', 1, 'b', null, 'c', undefined, 'd', 'x y&z=1', 'odd')",
         {"logEvent&a=1&d=x%20y%26z%3D1"}},
        {"zorveladapter.executeCall('a&b=c', 'k', '\\uD800')", {"a%26b%3Dc"}},
        {"mraid.expand()", {"expand&width=320&height=480"}},
        {"mraid.expand('http://127.0.0.1/big?a=1')",
         {"expand&width=320&height=480&url=http%3A%2F%2F127.0.0.1%2Fbig%3Fa%3D1"}},
        {"mraid.setExpandProperties({width: 300, height: NaN, useCustomClose: 'yes', isModal: true});"
         "mraid.expand()",
         {"expand&width=300&height=480"}},
        {"mraid.expand(); mraid.expand()", {"expand&width=320&height=480"}},
        {"mraid.expand(); mraid.close(); mraid.close(); mraid.close()",
         {"expand&width=320&height=480", "collapse", "adWillClose"}},
        {"mraid.open('http://127.0.0.1/landing')", {"open&url=http%3A%2F%2F127.0.0.1%2Flanding"}},
        {"mraid.addEventListener('ready', function () {})", {"eventListenerAdded"}},
        {"mraid.addEventListener('bogus', function () {})", {"eventListenerAdded"}},
    };
    for (const Case& c : cases) {
        load("<p>ad</p>");
        run(ZorvelAdScripts::stateReport("default"));
        run(c.script);
        ASSERT_TRUE(called(c.urls.size())) << c.script;
        settle();
        std::vector<std::string> expected;
        for (const std::string& url : c.urls)
            expected.push_back(Call + url);
        EXPECT_EQ(page->urls, expected) << c.script;
    }
}

// One call is out at a time: the next waits for the ad view's answer, and calls go out in the
// order the page made them.
TEST_F(ZorvelAdScriptsTest, CallsWaitForTheAnswerAndGoOutInOrder)
{
    load("<p>ad</p>");
    page->answers = false;
    run("zorveladapter.executeCall('a'); zorveladapter.executeCall('b'); zorveladapter.executeCall('c');");
    ASSERT_TRUE(called(1));
    settle();
    EXPECT_EQ(page->urls, std::vector<std::string>{"zorvel://zorvelcall?event=a"});
    for (const char* next : {"b", "c"}) {
        page->urls.clear();
        run("zorveladapter.callComplete()");
        ASSERT_TRUE(called(1));
        settle();
        EXPECT_EQ(page->urls, std::vector<std::string>{std::string("zorvel://zorvelcall?event=") + next});
    }
    page->urls.clear();
    run("zorveladapter.callComplete(); zorveladapter.callComplete();");
    settle();
    EXPECT_TRUE(page->urls.empty());
    run("zorveladapter.executeCall('d')"); // nothing is out: sent at once
    ASSERT_TRUE(called(1));
    EXPECT_EQ(page->urls, std::vector<std::string>{"zorvel://zorvelcall?event=d"});
}

// What a page passes reaches the ad view's reader as it was given: Cyrillic, "+", the query's
// own separators, escapes of its own, quotes and characters past the BMP.
TEST_F(ZorvelAdScriptsTest, ValuesReachTheReaderAsGiven)
{
    const std::string text = "Привет + мир & a=b 100% %u041F %E9 \"q\" 'q' 😀 ";
    load("<p>ad</p>");
    run("zorveladapter.executeCall('logEvent', 'текст', " + WebKit::scriptLiteral(text) +
        ", 'plus', '1+1');");
    ASSERT_TRUE(called(1));
    ASSERT_EQ(page->calls.size(), 1u);
    std::map<std::string, std::string> params;
    for (const auto& [key, value] : page->calls[0].params)
        params[key] = value.stringValue();
    EXPECT_EQ(params,
              (std::map<std::string, std::string>{{"event", "logEvent"}, {"текст", text}, {"plus", "1+1"}}));
    EXPECT_EQ(page->calls[0].eventWithQuery(), "logEvent?" + *page->calls[0].query);
}

// The state the ad view reports, and the object's own moves: each change tells "info", leaving
// "loading" tells "ready", entering or leaving "hidden" tells "viewableChange", and every change
// ends with "stateChange"; the current state and an unknown one change nothing.
TEST_F(ZorvelAdScriptsTest, StateChangesTellTheirEvents)
{
    load("<p>ad</p>");
    listen();
    run("window.namedListener = function (s) { seen.push('named:' + s); };"
        "mraid.addEventListener('stateChange', 'namedListener');");
    EXPECT_EQ(run("mraid.getVersion() + ' ' + mraid.getState() + ' ' + mraid.isViewable()"),
              "1.0 loading true");
    struct Step {
        const char* state;
        const char* events;
        const char* after;
    } steps[] = {
        {"default",
         "info:State changes from loading to default | ready: | stateChange:default | named:default",
         "default true"},
        {"default", "", "default true"},
        {"resized", "", "default true"},
        {"expanded", "info:State changes from default to expanded | stateChange:expanded | named:expanded",
         "expanded true"},
        {"hidden",
         "info:State changes from expanded to hidden | viewableChange:false | stateChange:hidden | "
         "named:hidden",
         "hidden false"},
        {"default",
         "info:State changes from hidden to default | viewableChange:true | stateChange:default | "
         "named:default",
         "default true"},
    };
    for (const Step& step : steps) {
        run(ZorvelAdScripts::stateReport(step.state));
        EXPECT_EQ(seen(), step.events) << step.state;
        EXPECT_EQ(run("mraid.getState() + ' ' + mraid.isViewable()"), step.after) << step.state;
    }
    run("mraid.removeEventListener('stateChange', 'namedListener'); mraid.removeEventListener('info');");
    run("mraid.addEventListener('stateChange', 5); mraid.addEventListener('unknown', function () {});");
    run(ZorvelAdScripts::stateReport("expanded"));
    EXPECT_EQ(seen(), "error:An MRAID listener must be a function or its name,addEventListener | "
                      "error:Unknown MRAID event: unknown,addEventListener | stateChange:expanded");
}

// The close button comes from the server the ads come from, also when its address was set apart
// from the host the analytics agent watches (as the shell points both at the demo).
TEST_F(ZorvelAdScriptsTest, TheCloseButtonComesFromTheAdServersOrigin)
{
    ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
    ZorvelNetworkUtil::setAdServerUrl("https://ads.zorvel.com/v5/getAds.do");
    EXPECT_EQ(ZorvelAdScripts::closeButtonImageURL(),
              "https://ads.zorvel.com/adSpaceStyles/images/bttn-close-bw.png");
    ZorvelNetworkUtil::setAdServerUrl("http://127.0.0.1:8080/v5/getAds.do");
    EXPECT_EQ(ZorvelAdScripts::closeButtonImageURL(),
              "http://127.0.0.1:8080/adSpaceStyles/images/bttn-close-bw.png");
}

// The default close button shows while the ad has no close of its own and is an interstitial or
// expanded; a click on it closes the ad as mraid.close() does.
TEST_F(ZorvelAdScriptsTest, TheDefaultCloseButtonShowsForInterstitialsAndExpandedAdsAndCloses)
{
    const std::string button = ZorvelAdScripts::closeButtonImageURL() +
                               " position: absolute; top: 10px; right: 10px; width: 50px; height: 50px; "
                               "z-index: 10000;";
    EXPECT_EQ(ZorvelAdScripts::closeButtonImageURL(),
              "https://ads.zorvel.com/adSpaceStyles/images/bttn-close-bw.png");
    struct Case {
        bool takeover;
        const char* script;
        bool shown;
        const char* click;
    } cases[] = {
        {false, "", false, ""},
        {false, "mraid.expand()", true, "collapse"},
        {false, "mraid.useCustomClose(true); mraid.expand()", false, ""},
        {false, "mraid.expand(); mraid.setExpandProperties({useCustomClose: true})", false, ""},
        {true, "", true, "adWillClose"},
        {true, "mraid.useCustomClose(true)", false, ""},
        {true, "mraid.useCustomClose(true); mraid.useCustomClose(false)", true, "adWillClose"},
    };
    for (const Case& c : cases) {
        page->takeover = c.takeover;
        load("<p>ad</p>");
        EXPECT_EQ(closeButton(), "none");
        run(ZorvelAdScripts::stateReport("default"));
        run(c.script);
        settle();
        page->urls.clear();
        EXPECT_EQ(closeButton(), c.shown ? button : "none") << c.script;
        if (!c.shown)
            continue;
        run("document.getElementById('zorvel-mraid-default-close').click()");
        ASSERT_TRUE(called(1)) << c.script;
        EXPECT_EQ(page->urls, std::vector<std::string>{std::string("zorvel://zorvelcall?event=") + c.click});
        EXPECT_EQ(run("mraid.getPlacementType() + ' ' + mraid.getState()"),
                  c.takeover ? "interstitial hidden" : "inline default");
    }
}

// Switched off, the object removes its close button, answers empty texts, sends nothing and
// takes no state; only the placement type still answers.
TEST_F(ZorvelAdScriptsTest, DisabledMraidIsInert)
{
    page->takeover = true;
    load("<p>ad</p>");
    run(ZorvelAdScripts::stateReport("default"));
    ASSERT_NE(closeButton(), "none");
    EXPECT_EQ(run("JSON.stringify(mraid.getExpandProperties())"),
              "{\"width\":320,\"height\":480,\"useCustomClose\":false,\"isModal\":true}");
    run(ZorvelAdScripts::mraidDisable());
    EXPECT_EQ(closeButton(), "none");
    run("mraid.expand(); mraid.open('http://127.0.0.1/x'); mraid.close(); "
        "mraid.addEventListener('ready', function () {});");
    run(ZorvelAdScripts::stateReport("expanded"));
    settle();
    EXPECT_TRUE(page->urls.empty());
    EXPECT_EQ(run("'[' + mraid.getVersion() + '][' + mraid.getState() + '] ' + mraid.isViewable() + ' ' + "
                  "mraid.getPlacementType() + ' ' + JSON.stringify(mraid.getExpandProperties())"),
              "[][] false interstitial {}");
    EXPECT_EQ(closeButton(), "none");
    // Without an MRAID object the native side's calls do nothing.
    run("window.mraid = undefined;");
    EXPECT_EQ(run(ZorvelAdScripts::stateReport("default") + ZorvelAdScripts::mraidDisable().data() + "'ok'"),
              "ok");
}

// A page that loads a script of its own whose address ends in "mraid.js" is an MRAID ad.
TEST_F(ZorvelAdScriptsTest, TheMraidCheckFindsTheAdsOwnMraidScript)
{
    struct Case {
        const char* markup;
        const char* found;
    } cases[] = {
        {"<p>ad</p>", ""},
        {"<script src='http://127.0.0.1:9/lib/mraid.js'></script>", "http://127.0.0.1:9/lib/mraid.js"},
        {"<script src='http://127.0.0.1:9/mraid.js?v=1'></script>", ""},
        {"<script src='http://127.0.0.1:9/mraidxjs'></script>", ""},
        {"<img src='http://127.0.0.1:9/mraid.js'>", ""},
    };
    for (const Case& c : cases) {
        load(c.markup);
        EXPECT_EQ(run(ZorvelAdScripts::mraidCheck()), c.found) << c.markup;
        EXPECT_EQ(run("mraidjsLoaded"), c.found) << c.markup;
    }
}

// With template data the page carries the engine, and its body renders as a template of it.
TEST_F(ZorvelAdScriptsTest, TheBodyRendersWithTheTemplateData)
{
    page->withTemplate = true;
    load("<h1>{{title}}</h1>{{#items}}<i>{{name}}</i>{{/items}}");
    run("content = {\"title\": \"Сериал & ко\", \"items\": [{\"name\": \"Один\"}, {\"name\": \"Два\"}]}");
    EXPECT_EQ(
        run("var compiled = Hogan.compile(document.body.innerHTML);var renderedHogan = "
            "compiled.render(content);document.body.innerHTML = renderedHogan;document.body.innerHTML;"),
        "<h1>Сериал &amp; ко</h1><i>Один</i><i>Два</i>");
    EXPECT_EQ(run("typeof window.Hogan + ' ' + zorvelAdapterAvailable"), "object true");
}

constexpr std::string_view Render =
    "var compiled = Hogan.compile(document.body.innerHTML);var renderedHogan = "
    "compiled.render(content);document.body.innerHTML = renderedHogan;document.body.innerHTML;";

// A page whose engine's cache holds the kept template renders exactly as its own compile does,
// without compiling: its scan is never called. A body with a character beyond U+FFFF (which a
// script literal cannot give back to the page as the same string) is not kept and stays with
// the page's own compile.
TEST_F(ZorvelAdScriptsTest, AKeptTemplateInThePagesCacheRendersAsItsOwnCompileWould)
{
    struct Case {
        const char* body;
        const char* content;
        bool kept;
    } cases[] = {
        {"<h1>{{title}}</h1>{{#items}}<i>{{name}}</i>{{/items}}{{^none}}<b>пусто</b>{{/none}}",
         R"({"title":"Сериал & <ко> \"x\" 'y'","items":[{"name":"Один"},{"name":"Два"}]})", true},
        {"<p>{{{raw}}} {{&amp;raw}} {{a.b.c}}</p>\n<p>\"q\" \\ '{{! note }}'</p>",
         R"({"raw":"<em>ё</em>","a":{"b":{"c":"deep"}}})", true},
        {"<p>{{=<% %>=}}<%name%> {{name}}</p>", R"({"name":"Кино"})", true},
        {"<script>var s = '</p>';</script><p>{{#on}}{{.}}{{/on}}</p>", R"({"on":["a","б"]})", true},
        {"<p>😀 {{name}}</p>", R"({"name":"Кино"})", false},
    };
    page->withTemplate = true;
    for (const Case& c : cases) {
        ZorvelAdTemplates templates;
        load(c.body);
        run(std::string("content = ") + c.content + ";");
        const std::string text = run("document.body.innerHTML");
        // What the page's own compile renders, made without touching its cache.
        const std::string own =
            run("var t = document.body.innerHTML; Hogan.generate(Hogan.parse(Hogan.scan(t), t, {}), t, {})"
                ".render(content)");
        ASSERT_FALSE(own.empty()) << c.body;

        std::optional<std::string> code = templates.codeFor(text);
        ASSERT_EQ(code.has_value(), c.kept) << c.body;
        run("window.scans = 0; var scan = Hogan.scan; Hogan.scan = function () { scans++; "
            "return scan.apply(this, arguments); };");
        if (code)
            run(ZorvelAdScripts::templateCacheFill(text, *code));
        EXPECT_EQ(run("Hogan.compile(document.body.innerHTML).render(content)"), own) << c.body;
        EXPECT_EQ(run("scans"), c.kept ? "0" : "1") << c.body;
    }
}

// The fill leaves alone a page whose window.Hogan is its own object, whatever it is, and never
// throws into the page.
TEST_F(ZorvelAdScriptsTest, ThePagesOwnEngineIsLeftToIt)
{
    page->withTemplate = true;
    ZorvelAdTemplates templates;
    load("<p>{{name}}</p>");
    const std::string text = run("document.body.innerHTML");
    std::optional<std::string> code = templates.codeFor(text);
    ASSERT_TRUE(code);
    const std::string fill = ZorvelAdScripts::templateCacheFill(text, *code);
    struct Case {
        const char* own;
        const char* after;
        const char* expected;
    } cases[] = {
        {"window.Hogan = {compile: function () { return {render: function () { return 'own'; }}; }};",
         "Hogan.compile('x').render({})", "own"},
        {"window.Hogan = null;", "String(window.Hogan)", "null"},
        {"window.Hogan = {cache: 5, Template: function () { throw new Error('no'); }};", "Hogan.cache", "5"},
        {"window.Hogan = {cache: {}, Template: function () { throw new Error('no'); }};",
         "Object.keys(Hogan.cache).length", "0"},
        {"Object.defineProperty(Hogan, 'cache', {get: function () { throw 1; }});", "typeof Hogan.Template",
         "function"},
    };
    for (const Case& c : cases) {
        load("<p>{{name}}</p>");
        run(c.own);
        run("window.thrown = 'no'; try {" + fill + "} catch (e) { thrown = 'yes'; }");
        EXPECT_EQ(run("thrown"), "no") << c.own;
        EXPECT_EQ(run(c.after), c.expected) << c.own;
    }
}

namespace TemplatesTesting {

std::string compiledInAPage(const std::string& code, const std::string& data)
{
    return "new Hogan.Template(new Function('c', 'p', 'i', " + WebKit::scriptLiteral(code) + "), '', Hogan, {})"
           ".render(" + data + ")";
}

} // namespace TemplatesTesting

// Each text has its own code; a text asked again is not compiled again; a text the engine cannot
// compile (an unclosed section, a line separator a string literal cannot hold) keeps nothing.
TEST_F(ZorvelAdScriptsTest, TemplatesAreCompiledOncePerTextAndOnlyWhenTheyCompile)
{
    ZorvelAdTemplates templates;
    std::optional<std::string> a = templates.codeFor("<p>{{a}}</p>");
    std::optional<std::string> b = templates.codeFor("<p>{{b}}</p>");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(templates.codeFor("<p>{{a}}</p>"), a);
    EXPECT_EQ(templates.compiles(), 2u);

    page->withTemplate = true;
    load("");
    EXPECT_EQ(run(TemplatesTesting::compiledInAPage(*a, "{a: '<1>', b: 2}")), "<p>&lt;1&gt;</p>");
    EXPECT_EQ(run(TemplatesTesting::compiledInAPage(*b, "{a: '<1>', b: 2}")), "<p>2</p>");

    for (const char* broken : {"{{#open}}x", "{{/close}}", "{{#a}}{{/b}}", "a\u2028{{b}}"}) {
        EXPECT_FALSE(templates.codeFor(broken)) << broken;
        EXPECT_FALSE(templates.contains(broken)) << broken;
    }
    EXPECT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates.codeFor("<p>{{b}}</p>"), b);
}

// The kept templates stay within their count and bytes: the least recently used goes first, and
// a template larger than the whole budget is not kept.
TEST_F(ZorvelAdScriptsTest, KeptTemplatesAreBoundedLeastRecentlyUsedFirst)
{
    ZorvelAdTemplates byCount({.entries = 3, .bytes = 1u << 20});
    for (const char* text : {"1{{a}}", "2{{a}}", "3{{a}}"})
        ASSERT_TRUE(byCount.codeFor(text));
    ASSERT_TRUE(byCount.codeFor("1{{a}}"));
    ASSERT_TRUE(byCount.codeFor("4{{a}}"));
    EXPECT_EQ(byCount.size(), 3u);
    EXPECT_TRUE(byCount.contains("1{{a}}"));
    EXPECT_FALSE(byCount.contains("2{{a}}"));
    EXPECT_TRUE(byCount.contains("3{{a}}"));
    EXPECT_TRUE(byCount.contains("4{{a}}"));

    ZorvelAdTemplates byBytes({.entries = 64, .bytes = 1000});
    const std::string big(150, 'x');
    ASSERT_TRUE(byBytes.codeFor(big + "1{{a}}"));
    const size_t one = byBytes.bytes();
    ASSERT_GT(one, 150u);
    ASSERT_LE(one * 2, 1000u);
    ASSERT_GT(one * 3, 1000u);
    ASSERT_TRUE(byBytes.codeFor(big + "2{{a}}"));
    ASSERT_TRUE(byBytes.codeFor(big + "3{{a}}"));
    EXPECT_LE(byBytes.bytes(), 1000u);
    EXPECT_FALSE(byBytes.contains(big + "1{{a}}"));
    EXPECT_TRUE(byBytes.contains(big + "3{{a}}"));
    // Too large to keep: over half the budget is not compiled here; a text whose code takes it
    // over the budget has its code handed out, not kept, and what was kept stays.
    EXPECT_FALSE(byBytes.codeFor(std::string(501, 'y')));
    const size_t compiles = byBytes.compiles();
    const std::string costly = std::string(450, 'z') + "{{a}}{{b}}{{c}}{{d}}";
    std::optional<std::string> code = byBytes.codeFor(costly);
    ASSERT_TRUE(code);
    ASSERT_GT(costly.size() + code->size(), 1000u);
    EXPECT_FALSE(byBytes.contains(costly));
    EXPECT_EQ(byBytes.compiles(), compiles + 1);
    EXPECT_TRUE(byBytes.contains(big + "3{{a}}"));
    EXPECT_LE(byBytes.bytes(), 1000u);
}

} // namespace ZorvelAdScriptsTests
