// What a web view gives its page of the interfaces creatives use, against pages served over
// loopback: history entries of the page's own (pushState, back, the view's goBack) moving within
// the page; scrolling the view from script; animation frames only while the view is shown; a
// video that plays inline only for a touch while the view asks for one; events a script makes,
// which are never the user's touch; and the creative libraries (TweenMax, Hammer.js) as
// published, driven by the shell's touches.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace PageInterfacesTesting {

// The navigations the delegate is offered, as "<url> <type>".
struct Offers : UIKit::WebViewDelegate {
    std::vector<std::string> offered;
    bool webViewShouldStartLoadWithRequest(UIKit::WebView&, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType type) override
    {
        offered.push_back(request->url()->absoluteString() + " " + std::to_string(int(type)));
        return true;
    }
};

std::string npmFile(const std::string& path)
{
    std::string name = KELMORA_NPM_DIR;
    name.append("/").append(path);
    std::ifstream file(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class PageInterfacesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        web->setDelegate(offers);
        window->makeKeyAndVisible();
        // The libraries' start-up takes its time under the sanitizers on a busy machine.
        WebKit::PageLimits limits;
        limits.script.seconds = 20;
        limits.tree.scriptTime = 2 * limits.tree.scriptWindow;
        web->setPageLimits(limits);
    }
    void serve(const std::string& path, const std::string& body, const std::string& type = "text/html")
    {
        server.on("GET", path, [body, type](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(body, type);
        });
    }
    void open(const std::string& path)
    {
        web->loadRequest(
            Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url(path))));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 30s));
        Foundation::RunLoop::main().runUntil([] { return false; }, 20ms);
    }
    std::string run(const std::string& script)
    {
        auto outcome = web->evaluateScript(script);
        EXPECT_TRUE(outcome.ok) << script << ": " << outcome.error;
        return outcome.value;
    }
    // Runs the loop until `script` answers `value`.
    bool until(const std::string& script, const std::string& value)
    {
        return Foundation::RunLoop::main().runUntil([&] { return run(script) == value; }, 10s);
    }

    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    std::shared_ptr<UIKit::WebView> web =
        Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
    std::shared_ptr<Offers> offers = std::make_shared<Offers>();
};

// pushState and replaceState change the address at once without a load (location, document.URL
// and the view's request name it); back() and the view's goBack move within the page's entries
// with popstate and its state; an entry of another document loads as going back does.
TEST_F(PageInterfacesTest, HistoryEntriesOfThePageMoveWithinItAndOthersLoad)
{
    serve("/before.html", "<title>before</title>");
    serve("/ad.html",
          "<title>ad</title><script>var popped = [];"
          "addEventListener('popstate', function (e) {"
          "  popped.push(JSON.stringify(e.state) + '@' + location.pathname + location.search); });</script>");
    open("/before.html");
    open("/ad.html");
    offers->offered.clear();

    EXPECT_EQ(run("history.length + ' ' + history.state"), "2 null");
    run("history.pushState({step: 1}, '', 'ad.html?step=1'); history.pushState({step: 2}, '', '/ad/two');");
    EXPECT_EQ(run("location.href == document.URL && location.pathname + ' ' + history.length + ' ' + "
                  "history.state.step"),
              "/ad/two 4 2");
    EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/ad/two"));
    EXPECT_EQ(run("try { history.pushState(null, '', 'http://example.com/'); 'pushed' } catch (e) { e.name + "
                  "' ' + e.code }"),
              "SecurityError 18");

    run("history.back();");
    EXPECT_EQ(run("popped.length"), "0") << "the move comes on a later turn";
    ASSERT_TRUE(until("popped.join(' ')", "{\"step\":1}@/ad.html?step=1"));
    web->goBack();
    EXPECT_EQ(run("popped[1] + ' ' + history.state"), "null@/ad.html null");
    web->goForward();
    run("history.replaceState({step: 'one'}, '');");
    web->goForward();
    web->goBack();
    EXPECT_EQ(run("popped.slice(2).join(' ')"),
              "{\"step\":1}@/ad.html?step=1 {\"step\":2}@/ad/two {\"step\":\"one\"}@/ad.html?step=1");
    EXPECT_TRUE(offers->offered.empty()) << "no move within the page is a load";

    // The entry before the page's own is another document: going there loads it.
    run("history.go(-2);");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return run("document.title") == "before"; }, 10s));
    EXPECT_EQ(offers->offered, std::vector<std::string>{server.url("/before.html") + " 2"});
    EXPECT_TRUE(web->canGoForward());
}

// scrollTo and scrollBy move the view within the page, read back at once and in the scroll view
// on the next turn, with one scroll event. (Headless Chromium answers the same sequence on a page
// 2021 px tall in its 337 px view: 500 → 500, by -100 → 400, {top: 99999} → 1684, -5 → 0.)
TEST_F(PageInterfacesTest, ScriptScrollsTheViewWithinThePage)
{
    window->addSubview(web);
    serve("/tall.html",
          "<body style=\"margin:0\"><div style=\"height:2000px\"></div><script>var scrolled = 0;"
          "addEventListener('scroll', function () { scrolled++; });</script></body>");
    open("/tall.html");
    window->layoutIfNeeded();
    EXPECT_EQ(run("scrollTo(0, 500); scrollY + ' ' + pageYOffset"), "500 500");
    EXPECT_EQ(run("scrollBy(0, -100); scrollY"), "400");
    EXPECT_EQ(run("scrollTo({top: 99999}); scrollY + ' ' + scrollX"), "1520 0");
    EXPECT_EQ(run("scrollTo(-5, -5); scrollY"), "0");
    run("scrollTo(0, 300);");
    Foundation::RunLoop::main().runUntil([] { return false; }, 50ms);
    EXPECT_EQ(web->scrollView()->contentOffset().y, 300);
    EXPECT_EQ(run("scrollY + ' ' + scrolled"), "300 1");
}

// A view in no window, or hidden, gives its page no frames; shown, they come.
TEST_F(PageInterfacesTest, AnimationFramesComeOnlyWhileTheViewIsShown)
{
    serve("/frames.html",
          "<script>var frames = 0;"
          "function loop() { frames++; requestAnimationFrame(loop); } requestAnimationFrame(loop);</script>");
    open("/frames.html");
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(run("frames + ' ' + document.visibilityState"), "0 hidden");
    window->addSubview(web);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return std::stoi(run("frames")) >= 5; }, 10s));
    EXPECT_EQ(run("document.visibilityState"), "visible");
    web->setHidden(true);
    Foundation::RunLoop::main().runUntil([] { return false; }, 100ms);
    std::string hidden = run("frames");
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(run("frames"), hidden);
}

// While the view asks for the person's action, a video plays inline only for a touch of the page.
TEST_F(PageInterfacesTest, AVideoPlaysInlineOnlyForATouchWhileTheViewAsksForOne)
{
    Testing::LogCapture log;
    window->addSubview(web);
    serve("/video.html",
          "<body style=\"margin:0\"><video id=v src=clip.mp4 poster=poster.png></video>"
          "<div id=button style=\"height:300px\"></div><script>var v = document.getElementById('v');"
          "document.getElementById('button').addEventListener('click', function () { v.play(); });"
          "</script></body>");
    open("/video.html");
    EXPECT_EQ(run("v.play(); v.paused"), "true");
    EXPECT_TRUE(log.contains("refused to play a video or audio element without a touch"));
    UIKit::TouchDriver driver;
    // The video is a 300 x 150 box (its poster is not served): the button is the box below it.
    ASSERT_TRUE(driver.tapPoint({100, 300}).ok);
    EXPECT_EQ(run("v.paused"), "false");

    web->setMediaPlaybackRequiresUserAction(false);
    open("/video.html");
    EXPECT_EQ(run("v.play(); v.paused"), "false");
}

// Events a script makes run their handlers, untrusted, and are never the user's touch: whatever
// it dispatches (a constructed click, mouseup or touchend, a click of createEvent's, one of those
// bubbling from a child), the view has no activation for opening anything and a video its
// handler plays stays paused. The user's own tap on the same element does both.
TEST_F(PageInterfacesTest, EventsAScriptDispatchesAreNeverTheUsersTouch)
{
    Testing::LogCapture log;
    window->addSubview(web);
    serve("/synthetic.html",
          "<body style=\"margin:0\"><div id=pad style=\"height:300px\"><span id=inner>x</span></div>"
          "<video id=v src=clip.mp4></video><script>var v = document.getElementById('v'), seen = [];"
          "var pad = document.getElementById('pad');"
          "['click', 'mouseup', 'touchend'].forEach(function (type) {"
          "  pad.addEventListener(type, function (e) { seen.push(e.type + ':' + e.isTrusted); v.play(); });"
          "});</script></body>");
    open("/synthetic.html");
    run("var inner = document.getElementById('inner');"
        "pad.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));"
        "inner.dispatchEvent(new MouseEvent('mouseup', {bubbles: true, clientX: 10, clientY: 10}));"
        "var t = new Touch({identifier: 1, target: pad, clientX: 10, clientY: 10});"
        "pad.dispatchEvent(new TouchEvent('touchend', {bubbles: true, changedTouches: [t]}));"
        "var m = document.createEvent('MouseEvents');"
        "m.initMouseEvent('click', true, true, window, 1, 10, 10, 10, 10, false, false, false, false, 0, "
        "null);"
        "inner.dispatchEvent(m);"
        "var e = document.createEvent('Event'); e.initEvent('touchend', true, true); pad.dispatchEvent(e);");
    EXPECT_EQ(run("seen.join(' ')"), "click:false mouseup:false touchend:false click:false touchend:false");
    EXPECT_FALSE(web->hasTransientActivation());
    EXPECT_EQ(run("v.paused"), "true");
    EXPECT_TRUE(log.contains("refused to play a video or audio element without a touch"));

    run("seen = []");
    ASSERT_TRUE(UIKit::TouchDriver().tapPoint({100, 100}).ok);
    EXPECT_EQ(run("seen.indexOf('click:true') >= 0 && seen.indexOf('touchend:true') >= 0"), "true")
        << run("seen.join(' ')");
    EXPECT_TRUE(web->hasTransientActivation());
    EXPECT_EQ(run("v.paused"), "false");
}

// TweenMax moves a box to its target on the frames of a shown view.
TEST_F(PageInterfacesTest, TweenMaxTweensABoxInAShownView)
{
    Testing::ManualClock clock;
    window->addSubview(web);
    std::string library = npmFile("gsap-2.1.3/src/minified/TweenMax.min.js");
    ASSERT_FALSE(library.empty()) << "run scripts/setup";
    serve("/TweenMax.min.js", library, "application/javascript");
    serve("/tween.html",
          "<body><div id=box style=\"position:absolute;left:0;width:20px;height:20px\"></div>"
          "<script src=TweenMax.min.js></script><script>var done = false;"
          "TweenLite.to(document.getElementById('box'), 0.5, {left: 250, onComplete: function () {"
          "  done = true; }});</script></body>");
    open("/tween.html");
    clock.advanceAndRun(1.0);
    EXPECT_EQ(run("document.getElementById('box').style.left + ' ' + done + ' ' + TweenLite.ticker.useRAF()"),
              "250px true auto");
    auto box = web->rectOfElement(*web->mainFrame().page()->document().elementById("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->origin.x, 250);
}

// Hammer.js recognises a tap and a swipe from the shell's touches on the page.
TEST_F(PageInterfacesTest, HammerRecognisesATapAndASwipeFromTheShellsTouches)
{
    Testing::ManualClock clock;
    window->addSubview(web);
    std::string library = npmFile("hammerjs-2.0.8/hammer.js");
    ASSERT_FALSE(library.empty()) << "run scripts/setup";
    serve("/hammer.js", library, "application/javascript");
    serve("/gestures.html",
          "<body style=\"margin:0\"><div id=area style=\"height:400px\"></div>"
          "<script src=hammer.js></script><script>var seen = [];"
          "new Hammer(document.getElementById('area')).on('tap swipeleft swiperight', function (e) {"
          "  seen.push(e.type + '@' + Math.round(e.center.x) + ',' + Math.round(e.center.y)); });"
          "</script></body>");
    open("/gestures.html");
    UIKit::TouchDriver driver;
    ASSERT_TRUE(driver.tapPoint({100, 150}).ok);
    EXPECT_EQ(run("seen.join(' ')"), "tap@100,150");

    run("seen = [];");
    driver.touchDown({260, 200});
    for (int step = 1; step <= 10; ++step) {
        driver.wait(0.015);
        driver.touchMove({260.0 - step * 20, 200.0 + step});
    }
    driver.touchUp({60, 210});
    EXPECT_EQ(run("seen.join(' ')"), "swipeleft@60,210");
}

} // namespace PageInterfacesTesting
