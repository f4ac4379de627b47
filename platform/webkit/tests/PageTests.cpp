#include "platform/webkit/Page.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/ScriptLiteral.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

using namespace WebKit;

namespace {

constexpr const char* PageURL = "http://127.0.0.1:8080/ads/page.html";

struct Navigation {
    std::string url;
    NavigationType type;
    bool replace;
    bool newWindow;
    bool operator==(const Navigation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Navigation& n)
{
    return out << n.url << " type " << int(n.type) << (n.replace ? " replace" : "")
               << (n.newWindow ? " new window" : "");
}

// Serves fetches from a map, each answer on a later turn of the main loop.
struct FakeClient : PageClient {
    std::map<std::string, std::string> resources;
    std::vector<std::string> fetched;
    std::vector<Navigation> navigations;
    std::vector<std::string> frames;
    std::vector<std::string> console;
    int finished = 0;

    void pageRequestsNavigation(Page&, const std::string& url, NavigationType type, bool replace,
                                bool newWindow) override
    {
        navigations.push_back({url, type, replace, newWindow});
    }
    void pageRequestsFrameLoad(Page&, Element& frame, const std::string& url) override
    {
        frames.push_back(frame.tagName() + " " + url);
    }
    void pageFetches(Page&, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        fetched.push_back(url);
        auto it = resources.find(url);
        auto body = it == resources.end() ? std::nullopt : std::optional<std::string>(it->second);
        Dispatch::Queue::main().async([done = std::move(done), body] { done(body); });
    }
    void pageDidFinishLoad(Page&) override { ++finished; }
    void pageConsoleMessage(Page&, std::string_view level, std::string_view text) override
    {
        console.push_back(std::string(level) + ": " + std::string(text));
    }
};

PageSettings smallLimits()
{
    PageSettings settings;
    settings.userAgent = "Mozilla/5.0 (iPhone; CPU iPhone OS 6_1 like Mac OS X) AppleWebKit/536.26";
    // Long enough for a busy machine running the sanitizers, short enough for the loops that
    // must be stopped.
    settings.limits.script.seconds = 1.0;
    settings.limits.script.memoryBytes = 32u << 20;
    return settings;
}

class PageTest : public ::testing::Test {
protected:
    PageTest() { page.document().setURL(PageURL); }

    // A document made by script: html, head with a title, body with a link and a box.
    void buildByScript()
    {
        run("var html = document.appendChild(document.createElement('html'));"
            "var head = html.appendChild(document.createElement('head'));"
            "var body = html.appendChild(document.createElement('body'));"
            "var title = head.appendChild(document.createElement('title'));"
            "title.appendChild(document.createTextNode('Hello'));"
            "var link = body.appendChild(document.createElement('a'));"
            "link.setAttribute('href', '../click?id=1'); link.id = 'link';"
            "link.appendChild(document.createTextNode('Tap me'));"
            "var box = body.appendChild(document.createElement('div')); box.id = 'box';");
    }

    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }

    Element& byId(const char* id)
    {
        Element* element = page.document().elementById(id);
        EXPECT_NE(element, nullptr) << id;
        return *element;
    }

    Testing::ManualClock clock;
    FakeClient client;
    Page page{client, smallLimits()};
};

} // namespace

// The log names a page by its address without the user part, and a page at about:blank by the
// address its host named, when it named one.
TEST(PageAddressForLog, IsTheDocumentsOrTheHostsWithoutAUserPart)
{
    struct Row {
        const char* url;
        const char* named;
        const char* logged;
    };
    const Row rows[] = {
        {"http://127.0.0.1/ad.html", "", "http://127.0.0.1/ad.html"},
        {"http://alice:s3cretPW@127.0.0.1/ad.html", "", "http://127.0.0.1/ad.html"},
        {"about:blank", "", "about:blank"},
        {"about:blank", "http://bob:pw@127.0.0.1:8080/v5/getAds.do", "http://127.0.0.1:8080/v5/getAds.do"},
        {"http://127.0.0.1/x.html", "http://127.0.0.1/v5/getAds.do", "http://127.0.0.1/x.html"},
    };
    for (const Row& row : rows) {
        FakeClient client;
        PageSettings settings = smallLimits();
        settings.markupSourceAddress = row.named;
        Page page(client, settings);
        page.document().setURL(row.url);
        EXPECT_EQ(page.addressForLog(), row.logged) << row.url << " named " << row.named;
    }
}

TEST_F(PageTest, ScriptSeesTheDocumentThroughOneWrapperPerNode)
{
    buildByScript();
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"document.body === document.body && document.body === body", "true"},
        {"document.documentElement.firstChild === head && head.nextSibling === body", "true"},
        {"body.parentNode === html && html.parentNode === document", "true"},
        {"document.title", "Hello"},
        {"document.getElementById('link').nodeName + ' ' + link.tagName + ' ' + link.nodeType", "A A 1"},
        {"link.firstChild.nodeType + ' ' + link.firstChild.nodeName + ' ' + link.firstChild.data",
         "3 #text Tap me"},
        {"body.childNodes.length + ' ' + (body.childNodes[1] === box)", "2 true"},
        {"document.getElementsByTagName('DIV')[0] === box", "true"},
        {"link.href", "http://127.0.0.1:8080/click?id=1"},
        {"link.getAttribute('href') + ' ' + link.hasAttribute('href') + ' ' + link.getAttribute('nope')",
         "../click?id=1 true null"},
        {"box.className = 'a b'; document.getElementsByClassName('b')[0] === box", "true"},
        {"box.style.zIndex = 2147483646; box.style.webkitTouchCallout = 'none'; box.style.cssText",
         "z-index: 2147483646; -webkit-touch-callout: none;"},
        {"box.style.zIndex + ' ' + (box.style === box.style)", "2147483646 true"},
        // Sizes come from the layout, which reads what script wrote into the style.
        {"box.style.width = '120px'; box.style.height = '30px'; box.offsetWidth + 'x' + box.offsetHeight",
         "120x30"},
        {"box.style.display = 'none'; box.offsetWidth", "0"},
        {"box.style.setProperty('display', 'block'); box.style.getPropertyValue('display') + ' ' + "
         "box.offsetWidth",
         "block 120"},
        {"body.textContent", "Tap me"},
        {"document.URL + ' ' + document.readyState", "http://127.0.0.1:8080/ads/page.html loading"},
        {"document.title = 'Другой'; document.title", "Другой"},
        {"var t = document.createTextNode('x'); box.appendChild(t); box.removeChild(t) === t && "
         "!t.parentNode",
         "true"},
        {"box.insertBefore(document.createElement('span'), null).parentNode === box && box.lastChild.tagName",
         "SPAN"},
        {"var list = document.createElement('ul'); list.innerHTML = '<li>b</li>'; box.appendChild(list);"
         "var b = list.firstChild; b.insertAdjacentHTML('beforebegin', '<li>a</li>');"
         "b.insertAdjacentHTML('afterend', '<li>c</li><script>never = 1<\\/script>');"
         "list.insertAdjacentHTML('afterBegin', '<li>0</li>'); list.insertAdjacentHTML('beforeend', 'd');"
         "list.textContent + ' ' + typeof never + ' ' + box.removeChild(list).tagName",
         "0abcnever = 1d undefined UL"},
        {"try { box.insertAdjacentHTML('inside', 'x') } catch (e) { e.name }", "SyntaxError"},
        {"try { document.createElement('p').insertAdjacentHTML('afterend', 'x') } catch (e) { e.name }",
         "NoModificationAllowedError"},
        {"try { box.appendChild(body) } catch (e) { e.name }", "HierarchyRequestError"},
        {"try { box.removeChild(link) } catch (e) { e.name }", "NotFoundError"},
        {"try { box.appendChild('text') } catch (e) { e.name }", "TypeError"},
        {"document.querySelector('body > a#link') === link && body.querySelectorAll('a, div').length", "2"},
        {"try { document.querySelector('a:hover') } catch (e) { e.name }", "SyntaxError"},
        {"typeof Duktape + ' ' + typeof CBOR", "undefined undefined"},
        {"navigator.platform + ' ' + navigator.language + ' ' + screen.width + 'x' + screen.height + ' ' +"
         " innerWidth + 'x' + innerHeight + ' ' + devicePixelRatio + ' ' + orientation",
         "iPhone en-us 320x480 320x480 1 0"},
        {"navigator.appVersion.indexOf('5.0 (iPhone; CPU iPhone OS 6_1') == 0 && window === self && top === "
         "window",
         "true"},
        {"escape('a b&\u00fc') + ' ' + unescape('%41%u0439') + ' ' + JSON.stringify({a: [1]})",
         "a%20b%26%FC A\u0439 {\"a\":[1]}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.expression), c.value) << c.expression;
    EXPECT_EQ(byId("box").styleValue("z-index"), "2147483646");
    EXPECT_EQ(page.document().title(), "Другой");
}

TEST_F(PageTest, WrappersHoldTheirNodesAndConnectedOnesKeepWhatScriptPutOnThem)
{
    buildByScript();
    run("(function () { var kept = document.createElement('p'); kept.id = 'kept';"
        "  window.held = kept; box.mark = 'on the box'; })();");
    // Dropped wrappers of connected nodes come back as the same object, with their properties.
    EXPECT_EQ(run("document.getElementById('box').mark"), "on the box");
    // A detached node lives as long as script holds it, and goes in later.
    EXPECT_EQ(run("body.appendChild(held); document.getElementById('kept') === held"), "true");
    run("body.removeChild(held); held = null;");
    EXPECT_EQ(page.document().elementById("kept"), nullptr);
}

TEST(PageEndTest, NodesOnlyItsScriptHeldGoWithThePage)
{
    Testing::ManualClock clock;
    FakeClient client;
    std::weak_ptr<WebKit::Node> held, connected;
    {
        Page page{client, smallLimits()};
        page.document().setURL(PageURL);
        ASSERT_TRUE(page.evaluate("var html = document.appendChild(document.createElement('html'));"
                                  "var p = html.appendChild(document.createElement('p')); p.id = 'held';"
                                  "html.appendChild(document.createElement('div')).id = 'connected';")
                        .ok);
        held = page.document().elementById("held")->shared_from_this();
        connected = page.document().elementById("connected")->shared_from_this();
        ASSERT_TRUE(page.evaluate("html.removeChild(p); window.kept = p;").ok);
        EXPECT_FALSE(held.expired()); // its wrapper holds it
    }
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(connected.expired());
}

TEST_F(PageTest, EventsRunCaptureTargetAndBubbleListenersUpToTheWindow)
{
    buildByScript();
    run("var log = [];"
        "function note(where) { return function (e) {"
        "  log.push(where + ':' + e.eventPhase + ':' + (e.target === box) + ':' + (e.currentTarget === "
        "this)); }; }"
        "window.addEventListener('ping', note('window-capture'), true);"
        "document.addEventListener('ping', note('document'));"
        "body.addEventListener('ping', note('body'));"
        "box.addEventListener('ping', note('box'));"
        "window.addEventListener('ping', note('window'));"
        "var e = document.createEvent('Events'); e.initEvent('ping', true, true);"
        "var allowed = box.dispatchEvent(e);");
    EXPECT_EQ(run("log.join(' ')"), "window-capture:1:true:true box:2:true:true body:3:true:true "
                                    "document:3:true:true window:3:true:true");
    EXPECT_EQ(run("allowed + ' ' + e.defaultPrevented"), "true false");

    // stopPropagation ends the walk, preventDefault answers false, a removed listener stays quiet,
    // and `on…` handler properties run after the listeners.
    run("log = []; body.addEventListener('pong', function (e) { log.push('body'); e.stopPropagation(); });"
        "var quiet = function () { log.push('quiet'); }; box.addEventListener('pong', quiet);"
        "box.removeEventListener('pong', quiet);"
        "box.onpong = function (e) { log.push('handler'); e.preventDefault(); };"
        "document.addEventListener('pong', function () { log.push('document'); });");
    EXPECT_EQ(
        run("box.dispatchEvent(new Event('pong', {bubbles: true, cancelable: true})) + ' ' + log.join(' ')"),
        "false handler body");
}

TEST_F(PageTest, TheOrientationShimOfTheAdViewsWorks)
{
    buildByScript();
    run("var seen = []; window.addEventListener('orientationchange', function () { "
        "seen.push(window.orientation); });");
    run("window.__defineGetter__('orientation',function(){return 90;});"
        "(function(){var event = document.createEvent('Events');event.initEvent('orientationchange', true, "
        "false);"
        "window.dispatchEvent(event);})();");
    EXPECT_EQ(run("seen.join()"), "90");
    page.setOrientation(180); // the page's own getter stays, as on the device
    EXPECT_EQ(run("seen.join()"), "90,90");
    run("window.onresize = function () { seen.push(innerWidth + 'x' + innerHeight); };");
    page.setViewport({480, 320});
    EXPECT_EQ(run("seen.join()"), "90,90,480x320");
}

TEST_F(PageTest, NavigationsTheScriptStartsGoToTheClientResolved)
{
    buildByScript();
    run("window.location = 'mraid://open?url=' + encodeURIComponent('http://127.0.0.1/x?a=1&b=2');");
    run("location.replace('next.html');");
    run("document.location.href = '/top#frag';");
    run("window.open('https://127.0.0.1/new', '_blank');");
    run("location.assign('gmsg://127.0.0.1/loadAdURL?request_id=1&url=' + escape('http://127.0.0.1/a b'));");
    std::vector<Navigation> expected = {
        {"mraid://open?url=http%3A%2F%2F127.0.0.1%2Fx%3Fa%3D1%26b%3D2", NavigationType::Other, false, false},
        {"http://127.0.0.1:8080/ads/next.html", NavigationType::Other, true, false},
        {"http://127.0.0.1:8080/top#frag", NavigationType::Other, false, false},
        {"https://127.0.0.1/new", NavigationType::Other, false, true},
        {"gmsg://127.0.0.1/loadAdURL?request_id=1&url=http%3A//127.0.0.1/a%20b", NavigationType::Other, false,
         false},
    };
    EXPECT_EQ(client.navigations, expected);
    // The page itself stays where it is.
    EXPECT_EQ(run("location.href + ' ' + location.protocol + ' ' + location.host + ' ' + location.pathname"),
              "http://127.0.0.1:8080/ads/page.html http: 127.0.0.1:8080 /ads/page.html");
}

// A source resolves against the document's address of the moment: plain names go in its folder
// as any other source would, also after pushState moved the document to another folder.
TEST_F(PageTest, SourcesResolveAgainstTheDocumentsAddressOfTheMoment)
{
    buildByScript();
    run("var probe = document.createElement('img');"
        "function at(source) { probe.setAttribute('src', source); return probe.src; }");
    // Each source resolved with the document at `path` (put there by pushState) after the
    // sources before it.
    struct Case {
        const char* path;
        const char* source;
        const char* resolved;
    };
    const Case cases[] = {
        {"/ads/page.html", "i7.svg", "http://127.0.0.1:8080/ads/i7.svg"},
        {"/ads/page.html", "A-b_c~d.PNG", "http://127.0.0.1:8080/ads/A-b_c~d.PNG"},
        {"/ads/page.html", "..", "http://127.0.0.1:8080/"},
        {"/ads/page.html", "../up.png", "http://127.0.0.1:8080/up.png"},
        {"/ads/page.html", "a b.png", "http://127.0.0.1:8080/ads/a%20b.png"},
        {"/ads/page.html", " i7.svg ", "http://127.0.0.1:8080/ads/i7.svg"},
        {"/ads/page.html", "//127.0.0.1/x.png", "http://127.0.0.1/x.png"},
        {"/deep/er/p.html?q=1#f", "i7.svg", "http://127.0.0.1:8080/deep/er/i7.svg"},
        {"/deep/er/p.html?q=1#f", "A-b_c~d.PNG", "http://127.0.0.1:8080/deep/er/A-b_c~d.PNG"},
        {"/deep/er/p.html?q=1#f", "?q=2", "http://127.0.0.1:8080/deep/er/p.html?q=2"},
        {"/deep/er/p.html?q=1#f", "../up.png", "http://127.0.0.1:8080/deep/up.png"},
        {"/ads/page.html", "i7.svg", "http://127.0.0.1:8080/ads/i7.svg"},
    };
    for (const Case& c : cases) {
        run(std::string("history.pushState(null, '', '") + c.path + "');");
        EXPECT_EQ(run(std::string("at('") + c.source + "')"), c.resolved) << c.path << " " << c.source;
    }
    page.document().setURL("https://127.0.0.1/top");
    EXPECT_EQ(run("at('i7.svg')"), "https://127.0.0.1/i7.svg");
}

// A page that asks again and again to go to, or to submit a form to, an address no URL can hold
// (escape()'s %uXXXX) writes a few lines about it through its limiter, not one an attempt.
TEST_F(PageTest, AStormOfUnusableAddressesWritesAFewLines)
{
    buildByScript();
    Testing::LogCapture log;
    run("var unusable = escape('http://127.0.0.1/\u0431'); var attempts = 0;"
        "var form = document.body.appendChild(document.createElement('form'));"
        "form.setAttribute('action', unusable);"
        "setInterval(function () { ++attempts; location.href = unusable; form.submit(); }, 1);");
    for (int i = 0; i < 100; ++i)
        clock.advanceAndRun(0.005);
    ASSERT_GE(std::stoi(run("attempts")), 100);
    EXPECT_TRUE(client.navigations.empty());
    for (const char* line : {"Page: no navigation to an unusable address: http%3A//127.0.0.1/%u0431",
                             "Page: no form submission to an unusable address: http%3A//127.0.0.1/%u0431"}) {
        EXPECT_GE(log.count(line), 1u) << line;
        EXPECT_LE(log.count(line), Foundation::RepeatedLineLimiter::LinesAlike) << line;
    }
}

TEST_F(PageTest, ATappedLinkIsALinkClickUnlessAListenerPreventsIt)
{
    buildByScript();
    page.tap(byId("link"));
    ASSERT_EQ(client.navigations.size(), 1u);
    EXPECT_EQ(client.navigations[0],
              (Navigation{"http://127.0.0.1:8080/click?id=1", NavigationType::LinkClicked, false, false}));
    EXPECT_EQ(run("var order = []; ['touchstart', 'touchend', 'click'].forEach(function (type) {"
                  "  link.addEventListener(type, function (e) { order.push(type); e.preventDefault(); }); });"
                  "'ok'"),
              "ok");
    page.tap(byId("link"));
    EXPECT_EQ(client.navigations.size(), 1u);
    EXPECT_EQ(run("order.join()"), "touchstart,touchend");
    // A click from script follows the link too, as a navigation of type other.
    run("var other = body.appendChild(document.createElement('a')); other.href = 'http://127.0.0.1/o'; "
        "other.click();");
    ASSERT_EQ(client.navigations.size(), 2u);
    EXPECT_EQ(client.navigations[1].type, NavigationType::Other);
}

TEST_F(PageTest, FramesAppendedByScriptAreOfferedToTheClient)
{
    buildByScript();
    // The bridges' way of sending a message: an iframe appended and removed at once.
    run("var f = document.createElement('iframe'); f.src = 'gmsg://127.0.0.1/open?u=1';"
        "document.documentElement.appendChild(f); document.documentElement.removeChild(f);");
    run("var log = document.createElement('IFRAME'); log.setAttribute('src', 'ios-log: ready');"
        "document.documentElement.appendChild(log); log.parentNode.removeChild(log);");
    run("var late = body.appendChild(document.createElement('iframe')); late.src = 'frame.html';");
    run("var detached = document.createElement('iframe'); detached.src = 'never.html';");
    std::vector<std::string> expected = {"iframe gmsg://127.0.0.1/open?u=1", "iframe ios-log:%20ready",
                                         "iframe http://127.0.0.1:8080/ads/frame.html"};
    EXPECT_EQ(client.frames, expected);
}

TEST_F(PageTest, TimersRunOnTheManualClockAndStopCancelsThem)
{
    buildByScript();
    run("var log = []; var started = Date.now();"
        "function step(n) { log.push(n + '@' + (Date.now() - started)); if (n < 3) setTimeout(step, 100, n + "
        "1); }"
        "setTimeout(step, 100, 1);"
        "var ticks = 0; var interval = setInterval(function () { if (++ticks == 4) clearInterval(interval); "
        "}, 50);"
        "var cancelled = setTimeout(function () { log.push('cancelled'); }, 10); clearTimeout(cancelled);"
        "setTimeout(\"log.push('text')\", 250);");
    clock.advanceAndRun(0.15);
    EXPECT_EQ(run("log.join()"), "1@100");
    clock.advanceAndRun(1);
    EXPECT_EQ(run("log.join() + ' ' + ticks"), "1@100,2@200,text,3@300 4");

    run("setInterval(function () { ticks++; }, 10); setTimeout(function () { log.push('late'); }, 10);");
    page.stop();
    clock.advanceAndRun(1);
    EXPECT_EQ(run("ticks + ' ' + log.length"), "4 4");
}

// A script that runs into the time limit stops every script and timer of its page for good, as
// browsers stop an unresponsive script: the page stays as built, other pages go on. The stop is
// said in one line, and in one message of the page's console.
TEST_F(PageTest, ARunawayScriptStopsItsPagesScriptsAndOthersGoOn)
{
    buildByScript();
    Testing::LogCapture log;
    FakeClient otherClient;
    Page other(otherClient, smallLimits());
    run("var ticks = 0; setInterval(function () { ticks++; }, 10);");
    auto looped = page.evaluate("for (;;) {}");
    EXPECT_FALSE(looped.ok);
    EXPECT_TRUE(looped.stopped);
    EXPECT_TRUE(page.scriptsStopped());
    clock.advanceAndRun(0.1);
    auto after = page.evaluate("ticks");
    EXPECT_FALSE(after.ok);
    EXPECT_TRUE(after.refused);
    EXPECT_EQ(byId("box").tagName(), "div");
    EXPECT_EQ(other.evaluate("6 * 7").value, "42");
    EXPECT_EQ(log.count("its scripts and timers are stopped: its scripts ran past the time limit of 1 s"),
              1u);
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(client.console.size(), 1u) << ::testing::PrintToString(client.console);
}

namespace {

// Loads `html` at the page's address and runs the main loop until nothing is left to do.
void loadAndSettle(Page& page, std::string_view html)
{
    page.load(html, PageURL);
    // A large document is parsed on a worker thread first.
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
    Testing::ManualClock::runMainPending();
}

} // namespace

TEST_F(PageTest, ScriptsRunInDocumentOrderAndTheLoadEventsFollow)
{
    client.resources = {
        {"http://127.0.0.1:8080/ads/lib.js", "var libLoaded = true; log.push('lib');"},
        {"http://127.0.0.1:8080/ads/written.js", "log.push('written src');"},
        {"http://127.0.0.1:8080/inserted.js", "log.push('inserted src');"},
    };
    loadAndSettle(page, R"html(<html><head><title>Order</title>
<script>var log = ['inline 1 ' + document.readyState + ' body ' + document.body];</script>
<script src="lib.js"></script>
<script>log.push('inline 2 ' + typeof libLoaded);</script>
<script src="missing.js"></script>
<script type="text/template">log.push('never');</script>
</head><body><p id="first">one</p>
<script>
  document.write('<p id="written">w</p><script>log.push(\'written inline\')<\/script>');
  log.push('after write ' + !!document.getElementById('written') + ' ' + !!document.getElementById('last'));
  document.write('<script src="written.js"><\/script>');
  log.push('end of writer');
</script>
<script>log.push('next');</script>
<p id="last">two</p>
<script>
  document.addEventListener('DOMContentLoaded', function () { log.push('DOMContentLoaded ' + document.readyState); });
  window.onload = function () { log.push('onload ' + document.readyState); };
  var s = document.createElement('script'); s.src = '/inserted.js'; document.body.appendChild(s);
  var t = document.createElement('script'); t.text = "log.push('inserted inline')"; document.body.appendChild(t);
  var holder = document.body.appendChild(document.createElement('div'));
  holder.innerHTML = '<script>log.push("from innerHTML")<\/script>';
</script>
</body></html>)html");
    EXPECT_EQ(page.evaluate("log.join('\\n')").value, "inline 1 loading body null\n"
                                                      "lib\n"
                                                      "inline 2 boolean\n"
                                                      "written inline\n"
                                                      "after write true false\n"
                                                      "end of writer\n"
                                                      "written src\n"
                                                      "next\n"
                                                      "inserted inline\n"
                                                      "inserted src\n"
                                                      "DOMContentLoaded interactive\n"
                                                      "onload complete");
    EXPECT_EQ(client.finished, 1);
    EXPECT_FALSE(page.isLoading());
    EXPECT_EQ(page.evaluate("document.readyState").value, "complete");
    std::vector<std::string> fetched = {
        "http://127.0.0.1:8080/ads/lib.js", "http://127.0.0.1:8080/ads/missing.js",
        "http://127.0.0.1:8080/ads/written.js", "http://127.0.0.1:8080/inserted.js"};
    EXPECT_EQ(client.fetched, fetched);
    // What was written stands right after its writer, before the rest of the page.
    EXPECT_EQ(page.evaluate("Array.prototype.map.call(document.body.children, function (e) {"
                            "  return e.id || e.tagName; }).join()")
                  .value,
              "first,SCRIPT,written,SCRIPT,SCRIPT,SCRIPT,last,SCRIPT,SCRIPT,SCRIPT,DIV");
}

TEST_F(PageTest, EvaluationReadsWhatThePageDefinedAndErrorsGiveNothing)
{
    client.resources = {{"http://127.0.0.1:8080/core.js",
                         "function DUDO_buildAdURL(p) {"
                         "  location.href = 'gmsg://127.0.0.1/loadAdURL?request_id=' + p.request_id; }"}};
    loadAndSettle(page,
                  "<html><head><title> Core  script </title><script src='/core.js'></script></head>"
                  "<body onload=\"location.href = 'gmsg://127.0.0.1/pageLoaded'\"><div id='box'>before</div>"
                  "<script>window.location = 'mraid://open?url=' + escape('http://127.0.0.1/ad?x=1');"
                  // The ad view's onload hook keeps the page's handler (here the body's) and calls it first.
                  "  var kept = window.onload; window.onload = function () { if (kept) kept();"
                  "    window.location.href = 'zorvel://zorvelcall?event=didCompleteFullLoad'; };</script>"
                  "</body></html>");
    EXPECT_EQ(page.evaluate("document.title").value, "Core script");
    EXPECT_EQ(page.evaluate("typeof DUDO_buildAdURL").value, "function");
    page.evaluate("DUDO_buildAdURL({request_id: '7'});");
    page.evaluate("document.getElementById('box').innerHTML = '<b>after</b>'");
    EXPECT_EQ(
        page.evaluate(
                "document.body.firstChild.textContent + ' ' + document.body.firstChild.firstChild.tagName")
            .value,
        "after B");
    for (const char* broken : {"nothing.here()", "throw new Error('x')", "function ("}) {
        auto outcome = page.evaluate(broken);
        EXPECT_FALSE(outcome.ok) << broken;
        EXPECT_EQ(outcome.value, "") << broken;
    }
    std::vector<Navigation> expected = {
        {"mraid://open?url=http%3A//127.0.0.1/ad%3Fx%3D1", NavigationType::Other, false, false},
        {"gmsg://127.0.0.1/pageLoaded", NavigationType::Other, false, false},
        {"zorvel://zorvelcall?event=didCompleteFullLoad", NavigationType::Other, false, false},
        {"gmsg://127.0.0.1/loadAdURL?request_id=7", NavigationType::Other, false, false},
    };
    EXPECT_EQ(client.navigations, expected);
}

TEST_F(PageTest, AHostilePageLoadsAndItsRunawayScriptIsStopped)
{
    std::string html = "<html><body><script>for (;;) {}</script><script>var after = 'ran';</script>";
    for (int i = 0; i < 20000; ++i)
        html += "<div>";
    html += "<p title='" + std::string(4u << 20, 'x') + "'>\xff\xfe broken \xc3 utf-8 \xe2\x82</p>";
    html += "<iframe src='http://127.0.0.1:8080/frame.html'></iframe><img src='missing.png'></body></html>";
    loadAndSettle(page, html);
    EXPECT_EQ(client.finished, 1);
    // The loop stopped the page's scripts; the document is whole all the same.
    EXPECT_TRUE(page.scriptsStopped());
    auto paragraphs = page.document().elementsByTagName("p");
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0]->attribute("title").value_or("").size(), 4194304u);
    std::vector<std::string> frames = {"iframe http://127.0.0.1:8080/frame.html"};
    EXPECT_EQ(client.frames, frames);
}

TEST_F(PageTest, StopEndsTheLoadAndIgnoresAnswersStillToCome)
{
    client.resources = {{"http://127.0.0.1:8080/ads/slow.js", "var slow = true;"}};
    page.load("<html><body><script src='slow.js'></script><script>var later = true;</script></body></html>",
              PageURL);
    EXPECT_TRUE(page.isLoading());
    page.stop();
    Testing::ManualClock::runMainPending();
    EXPECT_FALSE(page.isLoading());
    EXPECT_EQ(page.evaluate("typeof slow + ' ' + typeof later").value, "undefined undefined");
    EXPECT_EQ(client.finished, 0);
}

// The ad view renders a page's body as a template with the embedded engine (fetched by
// scripts/setup) and writes the result back.
TEST_F(PageTest, APageBodyRendersAsATemplateWithTheEmbeddedEngine)
{
    std::ifstream file(KELMORA_HOGAN_JS, std::ios::binary);
    ASSERT_TRUE(file) << KELMORA_HOGAN_JS << " is missing: run scripts/setup";
    std::string engine((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(page.evaluate(engine).ok);
    run("content = {title: 'Сериал & ко', items: [{name: 'Один'}, {name: 'Два'}]};");
    loadAndSettle(
        page, "<html><body><h1>{{title}}</h1><ul>{{#items}}<li>{{name}}</li>{{/items}}</ul></body></html>");
    EXPECT_EQ(run("var compiled = Hogan.compile(document.body.innerHTML);var renderedHogan = "
                  "compiled.render(content);"
                  "document.body.innerHTML = renderedHogan;document.body.innerHTML;"),
              "<h1>Сериал &amp; ко</h1><ul><li>Один</li><li>Два</li></ul>");
    EXPECT_EQ(run("document.getElementsByTagName('li').length"), "2");
}

// A page has at most its live timers: beyond them a timer is not made (its id is 0, clearing
// it does nothing) and the console says so once, not once per timer.
TEST_F(PageTest, TimersBeyondTheLiveLimitAreNotMadeAndTheConsoleSaysSoOnce)
{
    buildByScript();
    EXPECT_EQ(run("var ran = 0, refused = 0; for (var i = 0; i < 2000; ++i) "
                  "if (!setTimeout(function () { ran++; }, 0)) refused++; clearTimeout(0); refused"),
              "1000");
    clock.advanceAndRun(0.1);
    EXPECT_EQ(run("ran"), "1000");
    EXPECT_EQ(std::count_if(
                  client.console.begin(), client.console.end(),
                  [](const std::string& line) { return line.find("Timer not made") != std::string::npos; }),
              1);
    EXPECT_EQ(run("setTimeout(function () { ran++; }, 0) > 0"), "true"); // room again
}

// A host may let a page run into the time limit more than once: then a timer whose run is
// stopped there is cancelled, an interval too, and the page and its other timers go on until
// the limit's count is reached.
TEST_F(PageTest, ATimerWhoseRunHitsTheTimeLimitIsCancelledWhileThePageMayGoOn)
{
    PageSettings settings = smallLimits();
    settings.limits.timeLimitHits = 2;
    FakeClient patientClient;
    Page patient(patientClient, settings);
    Testing::LogCapture log;
    patient.load("<body></body>", PageURL);
    auto run = [&](const char* source) { return patient.evaluate(source).value; };
    run("var runs = 0, ticks = 0; setInterval(function () { runs++; for (;;) {} }, 10);"
        "setInterval(function () { ticks++; }, 10);");
    clock.advanceAndRun(0.015);
    clock.advanceAndRun(0.1);
    EXPECT_EQ(run("runs"), "1");
    EXPECT_EQ(run("ticks > 5"), "true");
    EXPECT_FALSE(patient.scriptsStopped());
    EXPECT_TRUE(
        std::any_of(patientClient.console.begin(), patientClient.console.end(), [](const std::string& line) {
            return line.find("cancelled: its run was stopped at the time limit") != std::string::npos;
        }));

    run("setTimeout(function () { for (;;) {} }, 10);");
    for (int i = 0; i < 3; ++i)
        clock.advanceAndRun(0.02);
    EXPECT_TRUE(patient.scriptsStopped());
    EXPECT_TRUE(log.contains("its scripts and timers are stopped: its scripts ran past the time limit of 1 s "
                             "2 times"));
}

// The DOM's nodes and texts count against the page's memory budget, connected or not: a script
// that builds past it is stopped at once and the page's scripts stay stopped.
TEST_F(PageTest, TheDomCountsAgainstThePagesMemoryBudget)
{
    buildByScript();
    for (const char* growth :
         {"document.body.appendChild(document.createElement('div')).textContent = text + i",
          "keep.push(document.createTextNode(text + i))"}) {
        FakeClient otherClient;
        PageSettings settings = smallLimits();
        settings.limits.script.seconds = 30; // the budget runs out first
        Page other(otherClient, settings);
        other.load("<body></body>", PageURL);
        auto outcome = other.evaluate(std::string("var text = new Array(10241).join('x'), keep = [];"
                                                  "for (var i = 0;; ++i) { try { ") +
                                      growth + "; } catch (e) {} }");
        EXPECT_TRUE(outcome.outOfMemory) << growth;
        EXPECT_TRUE(other.scriptsStopped()) << growth;
        EXPECT_LE(*other.document().nodeBytes(), size_t(32u << 20)) << growth;
        EXPECT_GE(*other.document().nodeBytes(), size_t(16u << 20)) << growth;
        // Spending the budget spent the main loop's turn as well: the next page runs after it.
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([] { return !WebKit::PageTurn::isSpent(); }));
    }
}

// Markup script hands the parser (innerHTML) is parsed within the parser's working memory:
// past it the assignment fails with a RangeError and the element keeps what it had.
TEST(PageMarkupTest, MarkupThatNeedsMoreThanTheParserMayTakeIsRefused)
{
    FakeClient client;
    PageSettings settings = smallLimits();
    settings.limits.script.seconds = 30; // the parser's memory runs out first
    Page page(client, settings);
    page.load("<body><div id=box></div></body>", PageURL);
    auto outcome = page.evaluate("var box = document.getElementById('box');"
                                 "var markup = new Array(250001).join('<p class=c>x');"
                                 "try { box.innerHTML = markup; 'parsed' } catch (e) {"
                                 "e.name + ' ' + box.childNodes.length }");
    EXPECT_EQ(outcome.value, "RangeError 0") << outcome.error;
}

// document.cookie reads and writes the process's cookie store for the document's address:
// HttpOnly cookies stay hidden from script and cannot be set or replaced by it, a Domain the
// host is not inside and a Secure cookie from an http page are refused, and a document without
// an http(s) address has no cookies.
TEST_F(PageTest, DocumentCookieGoesThroughTheCookieStoreWithinTheOriginRules)
{
    buildByScript();
    auto& store = Foundation::HTTPCookieStorage::sharedHTTPCookieStorage();
    auto url = *Foundation::URL::fromString(PageURL);
    auto server = [&](const char* line) {
        store.setCookies(Foundation::HTTPCookie::cookiesWithResponseHeaderFields({{"Set-Cookie", line}}, url),
                         url, url);
    };
    server("session=s1; Path=/; HttpOnly");
    server("seen=1; Path=/");
    run("document.cookie = 'ad=42; Path=/'; document.cookie = 'session=stolen; Path=/';"
        "document.cookie = 'sneaky=1; Path=/; HttpOnly'; document.cookie = 'away=1; Domain=example.com';"
        "document.cookie = 'secure=1; Secure';");
    EXPECT_EQ(run("document.cookie"), "seen=1; ad=42");
    std::vector<std::string> stored;
    for (const auto& cookie : store.cookiesForURL(url))
        stored.push_back(cookie->name() + "=" + cookie->value());
    EXPECT_EQ(stored, (std::vector<std::string>{"session=s1", "seen=1", "ad=42"}));

    FakeClient blankClient;
    Page blank(blankClient, smallLimits());
    blank.load("<body></body>", "about:blank");
    EXPECT_EQ(blank.evaluate("document.cookie = 'x=1'; document.cookie").value, "");
}

// Timers due in one turn of the run loop take at most the page's script time per turn; the
// rest wait for the next turn, after whatever else was due (on the real clock).
TEST(PageTimersTest, DueTimersYieldTheLoopOnceTheirTimePerTurnIsSpent)
{
    FakeClient client;
    Page page(client, smallLimits());
    page.load("<body></body>", PageURL);
    page.evaluate("var ran = 0; for (var i = 0; i < 20; ++i) setTimeout(function () {"
                  "var end = Date.now() + 5; while (Date.now() < end) {} ran++; }, 0);");
    std::string ranBeforeOtherWork;
    Dispatch::Queue::main().async([&] { ranBeforeOtherWork = page.evaluate("ran").value; });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return page.evaluate("ran").value == "20"; },
                                                     std::chrono::seconds(10)));
    EXPECT_NE(ranBeforeOtherWork, "");
    EXPECT_LT(std::stoi(ranBeforeOtherWork), 20);
}

// A large document is parsed aside and built in slices: other work of the run loop runs while
// its scripts run in document order (on the real clock).
TEST(PageLoadingTest, ALargeDocumentIsParsedAsideAndBuiltInSlices)
{
    std::string html = "<html><body><script>var order = [];</script>";
    for (int i = 0; i < 20; ++i)
        html += "<p>" + std::string(16000, 'x') +
                "</p><script>var end = Date.now() + 5; while (Date.now() < end) "
                "{} order.push(" +
                std::to_string(i) + ");</script>";
    html += "</body></html>";
    FakeClient client;
    Page page(client, smallLimits());
    page.load(html, PageURL);
    EXPECT_EQ(page.evaluate("typeof order").value, "undefined");
    std::vector<int> seen;
    auto probe = Foundation::Timer::create(0.001, true, [&](Foundation::Timer&) {
        seen.push_back(
            std::atoi(page.evaluate("typeof order == 'undefined' ? -1 : order.length").value.c_str()));
    });
    Foundation::RunLoop::main().addTimer(probe);
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return client.finished == 1; }, std::chrono::seconds(10)));
    probe->invalidate();
    EXPECT_EQ(page.evaluate("order.join()").value, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19");
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int length) { return length > 0 && length < 20; }));
}

// A long document shown while it loads (its view lays it out on the turn after each change,
// as a web view's display pass does) is laid out a few times, each time after the parser has
// had as long as the last layout took, not once for every slice: the load stays about as long
// as the parsing, instead of growing with the square of the document.
TEST(PageLoadingTest, ALongDocumentShownWhileItLoadsIsLaidOutAFewTimesNotOnceASlice)
{
    struct ShowingClient : FakeClient {
        int layouts = 0;
        void pageNeedsDisplay(Page& page) override
        {
            Dispatch::Queue::main().async([this, &page] {
                page.layout();
                ++layouts;
            });
        }
    };
    std::string html = "<html><body>";
    for (int i = 0; html.size() < (400u << 10); ++i)
        html += "<div><h3>Серия " + std::to_string(i) +
                "</h3><p>Текст <b>серии</b> и <a href=/s>ссылка</a></p></div>\n";
    ShowingClient client;
    // The layout time limit is not what this test is about: a loaded two-core machine running
    // the sanitizers can take longer than the page's two seconds over the whole document.
    PageSettings settings = smallLimits();
    settings.limits.layoutTime = std::chrono::seconds(60);
    Page page(client, settings);
    page.load(html + "</body></html>", PageURL);
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return client.finished == 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(page.layout().isComplete());
    EXPECT_LE(client.layouts, 20);
}

TEST_F(PageTest, TextPutInAsAScriptLiteralReadsBackTheSameInScriptAndInAScriptElement)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"quotes", "\"двойные\" и 'одинарные'"},
        {"backslashes", "C:\\путь\\n \\u0041 \\"},
        {"line breaks and tabs", "a\nb\r\nc\td"},
        {"other control characters", "\x01\x08\x0b\x0c\x1b\x1f\x7f"s},
        {"a NUL", "до\0после"s},
        {"line and paragraph separators", "a\u2028b\u2029c"},
        {"the end of a script element", "</script><script>window.broken = 1;</script>"},
        {"a comment opening", "<!--<script>"},
        {"letters", "Серия ½ №"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string literal = scriptLiteral(c.text);
        auto outcome = page.evaluate(literal);
        EXPECT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.value, c.text);

        Page inPage{client, smallLimits()};
        inPage.load("<script>var given = " + literal + ";</script><p id=\"after\"></p>", PageURL);
        EXPECT_EQ(inPage.evaluate("given").value, c.text);
        EXPECT_EQ(
            inPage.evaluate("typeof window.broken + document.getElementsByTagName('script').length").value,
            "undefined1");
    }
    // Bytes that are not UTF-8 read back as U+FFFD.
    EXPECT_EQ(page.evaluate(scriptLiteral("a\xff")).value, "a\uFFFD");
}

TEST_F(PageTest, StyleSheetsDecideWhatGetComputedStyleAnswers)
{
    page.load(
        "<html><head><style>#box { width: 50%; padding: 1em 2px } .big { font-size: 20px }</style></head>"
        "<body class=big><div id=box style='color: red'>x</div></body></html>",
        PageURL);
    Foundation::RunLoop::main().runUntil([&] { return client.finished > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(run("var s = getComputedStyle(document.getElementById('box'));"
                  "[s.width, s.paddingTop, s.getPropertyValue('padding-right'), s.color, s.fontSize, "
                  "s.display].join()"),
              "50%,20px,2px,rgb(255, 0, 0),20px,block");
    // A sheet script adds, and an inline style script sets, take effect at once.
    EXPECT_EQ(run("var st = document.createElement('style'); st.textContent = '#box { display: none }';"
                  "document.head.appendChild(st); getComputedStyle(document.getElementById('box')).display"),
              "none");
    EXPECT_EQ(run("var b = document.getElementById('box'); b.style.display = 'inline-block';"
                  "getComputedStyle(b).display"),
              "inline-block");
    EXPECT_FALSE(page.evaluate("getComputedStyle(document)").ok);
}

TEST_F(PageTest, LinkedSheetsAndTheirImportsLoadOnceAndLoopsAreCut)
{
    const std::string base = "http://127.0.0.1:8080/ads/";
    client.resources[base + "a.css"] = "@import 'b.css'; #box { color: blue }";
    client.resources[base + "b.css"] = "@import url(a.css); #box { color: green; width: 10px }";
    page.load("<html><head><link rel=stylesheet href=a.css><link rel='alternate stylesheet' href=c.css>"
              "</head><body><div id=box></div></body></html>",
              PageURL);
    Foundation::RunLoop::main().runUntil([&] { return client.finished > 0; }, std::chrono::seconds(5));
    // Imports load before the load event, since the layout asks for them; or after, once asked.
    run("getComputedStyle(document.body)");
    Foundation::RunLoop::main().runUntil(
        [&] { return run("getComputedStyle(document.getElementById('box')).width") == "10px"; },
        std::chrono::seconds(5));
    EXPECT_EQ(run("var s = getComputedStyle(document.getElementById('box')); s.color + ' ' + s.width"),
              "rgb(0, 0, 255) 10px");
    EXPECT_EQ(std::count(client.fetched.begin(), client.fetched.end(), base + "a.css"), 1);
    EXPECT_EQ(std::count(client.fetched.begin(), client.fetched.end(), base + "b.css"), 1);
    EXPECT_EQ(std::count(client.fetched.begin(), client.fetched.end(), base + "c.css"), 0);
    EXPECT_NE(std::find_if(client.console.begin(), client.console.end(),
                           [](const std::string& line) {
                               return line.find("leads back to itself") != std::string::npos;
                           }),
              client.console.end());
}

// A background image named in a sheet is fetched once, after the layout that meets it, and the
// next layout paints it tiled over the box (over its background colour).
TEST_F(PageTest, ABackgroundImageFromASheetIsFetchedOnceAndPainted)
{
    auto green = CoreGraphics::Image::fromPixels(4, 4, std::vector<uint32_t>(16, 0xff00ff00), false);
    client.resources[std::string("http://127.0.0.1:8080/ads/tile.png")] = green->pngData()->toString();
    client.resources[std::string("http://127.0.0.1:8080/ads/look/more.css")] =
        "#other { background-image: url('../tile.png'); height: 4px } #third { background: url(tile.png) }";
    page.load("<link rel=stylesheet href=look/more.css><style>#box { width: 40px; height: 20px; "
              "background: red url(tile.png) }</style>"
              "<body style='margin:0'><div id=box></div><div id=other></div><div id=third>x</div></body>",
              PageURL);
    auto boxCentre = [&] {
        auto context = CoreGraphics::Context::create({40, 20});
        page.layout().paint(*context);
        return CoreGraphics::Image::fromPNGData(*context->pngData())->pixel(20, 10);
    };
    EXPECT_EQ(boxCentre(), (CoreGraphics::Image::Pixel{255, 0, 0, 255}));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            return boxCentre() == CoreGraphics::Image::Pixel{0, 255, 0, 255};
        },
        std::chrono::seconds(5)));
    // Once, though two sheets name it (the linked one relative to itself); the other url is
    // relative to the linked sheet too.
    EXPECT_EQ(std::count(client.fetched.begin(), client.fetched.end(), "http://127.0.0.1:8080/ads/tile.png"),
              1);
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            page.layout();
            return std::count(client.fetched.begin(), client.fetched.end(),
                              "http://127.0.0.1:8080/ads/look/tile.png") == 1;
        },
        std::chrono::seconds(5)));
}

// A picture tells its page when its fetch answers: "load" when a picture came, "error" when
// none did, each before the window's load; a picture whose address was fetched before hears it
// on a later turn all the same.
TEST_F(PageTest, PicturesFireLoadOrErrorWhenTheirFetchAnswers)
{
    auto green = CoreGraphics::Image::fromPixels(2, 2, std::vector<uint32_t>(4, 0xff00ff00), false);
    client.resources[std::string("http://127.0.0.1:8080/ads/pic.png")] = green->pngData()->toString();
    client.resources[std::string("http://127.0.0.1:8080/ads/bad.png")] = "not a picture";
    // Heard by a handler attribute, a listener of the document's (capturing), a handler property.
    page.load("<script>var heard = [];"
              "document.addEventListener('error', function (e) { heard.push('captured ' + e.target.id); }, "
              "true);</script>"
              "<img id=a src=pic.png onload=\"heard.push('a load')\" onerror=\"heard.push('a error')\">"
              "<img id=b src=bad.png onerror=\"heard.push('b error')\">"
              "<img id=c src=missing.png>"
              "<body onload=\"heard.push('window')\"></body>",
              PageURL);
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return client.finished == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(run("heard.join()"), "a load,captured b,b error,captured c,window");
    run("var again = document.createElement('img'); again.onload = function () { heard.push('again') };"
        "again.src = 'pic.png'; document.body.appendChild(again); heard.length");
    EXPECT_EQ(run("heard.join()"), "a load,captured b,b error,captured c,window");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return run("heard.length") == "6"; },
                                                     std::chrono::seconds(5)));
    EXPECT_EQ(std::count(client.fetched.begin(), client.fetched.end(), "http://127.0.0.1:8080/ads/pic.png"),
              1);
}

// new Image(width, height) makes an img element whose src loads as any picture's, though it is
// never put in the document and script keeps nothing of it: fetched once per address, its load or
// error heard by the handlers script gave it.
TEST_F(PageTest, NewImageMakesAPictureThatLoadsOutsideTheDocument)
{
    auto green = CoreGraphics::Image::fromPixels(1, 1, std::vector<uint32_t>(1, 0xff00ff00), false);
    client.resources[std::string("http://127.0.0.1:8080/ads/pixel.png?ad=1")] = green->pngData()->toString();
    buildByScript();
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"var sized = new Image(1, 2); sized.tagName + ' ' + sized.getAttribute('width') + 'x' +"
         " sized.getAttribute('height') + ' ' + new Image().hasAttribute('width')",
         "IMG 1x2 false"},
        {"(new Image() instanceof Image) + ' ' + (document.createElement('img') instanceof Image) + ' ' +"
         " (box instanceof Image) + ' ' + typeof sized.appendChild",
         "true true false function"},
        {"try { Image() } catch (e) { e.name }", "TypeError"},
        // Nothing holds the pixel once the function returned (its handler is defined outside it).
        {"var heard = []; function onPixel() { heard.push('pixel ' + this.tagName) }"
         "(function () { var p = new Image(1, 1); p.onload = onPixel; p.src = 'pixel.png?ad=1' })();"
         "new Image().src = 'pixel.png?ad=1';"
         "var missing = new Image();"
         "missing.addEventListener('error', function () { heard.push('missing') });"
         "missing.src = 'missing.png'; missing = null; heard.length",
         "0"},
        // Shown once it came: putting it in the document does not load it again.
        {"var shown = new Image();"
         "shown.onload = function () { heard.push('shown'); document.body.appendChild(shown) };"
         "shown.src = 'pixel.png?ad=1'; heard.length",
         "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.expression), c.value) << c.expression;
    auto fetched = [&](const char* url) {
        return std::count(client.fetched.begin(), client.fetched.end(), url);
    };
    EXPECT_EQ(fetched("http://127.0.0.1:8080/ads/pixel.png?ad=1"), 1);
    EXPECT_EQ(fetched("http://127.0.0.1:8080/ads/missing.png"), 1);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return run("heard.length") == "3"; },
                                                     std::chrono::seconds(5)))
        << run("heard.join()");
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(run("heard.sort().join()"), "missing,pixel IMG,shown");
    EXPECT_EQ(page.document().elementsByTagName("img").size(), 1u);
}

TEST_F(PageTest, FetchedSheetsCountAgainstTheDocumentSizeLimit)
{
    PageSettings settings = smallLimits();
    settings.limits.documentBytes = 1000;
    Page small{client, settings};
    client.resources[std::string("http://127.0.0.1:8080/ads/a.css")] =
        "#box { width: 10px }" + std::string(600, ' ');
    client.resources[std::string("http://127.0.0.1:8080/ads/b.css")] =
        "#box { height: 10px }" + std::string(600, ' ');
    small.load("<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css><div id=box></div>", PageURL);
    Foundation::RunLoop::main().runUntil([&] { return client.finished > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(
        small.evaluate("var s = getComputedStyle(document.getElementById('box')); s.width + ' ' + s.height")
            .value,
        "10px auto");
    EXPECT_NE(std::find_if(client.console.begin(), client.console.end(),
                           [](const std::string& line) {
                               return line.find("b.css was not loaded") != std::string::npos;
                           }),
              client.console.end());
}

TEST_F(PageTest, TheLayoutTakesWhatTheStyleSheetsSay)
{
    page.load(
        "<style>body { margin: 0 } #a { width: 100px; height: 20px; margin: 10px 0 0 30px; background: red }"
        "#gone, .hide { display: none } span { display: block; height: 7px }</style>"
        "<div id=a></div><div id=gone>x</div><p id=p class=hide>y</p><span id=s></span>",
        PageURL);
    Foundation::RunLoop::main().runUntil([&] { return client.finished > 0; }, std::chrono::seconds(5));
    auto a = page.layout().frameOf(byId("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, CoreGraphics::Rect(30, 10, 100, 20));
    EXPECT_FALSE(page.layout().frameOf(byId("gone")));
    EXPECT_FALSE(page.layout().frameOf(byId("p")));
    auto s = page.layout().frameOf(byId("s"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, CoreGraphics::Rect(0, 30, 320, 7));
    // A sheet script changes restyles through the next layout.
    run("document.querySelector('style').textContent += '#a { width: 50% }'");
    EXPECT_EQ(page.layout().frameOf(byId("a"))->width(), 160);
    // Given its first text again, the first sheet stands again; a copy of it that says more adds
    // what it says.
    run("var st = document.querySelector('style');"
        "st.textContent = st.textContent.replace('#a { width: 50% }', '');"
        "document.head.appendChild(st.cloneNode(true)).textContent += '#a { height: 5px }'");
    EXPECT_EQ(*page.layout().frameOf(byId("a")), CoreGraphics::Rect(30, 10, 100, 5));
}
