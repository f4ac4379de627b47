// The ad view's web side in the page host: what each load puts into the page (the new page of
// a markup frame, the page being left for an address), the template render and its retry, the
// templates kept for the process, the full load (onload or the 2.0 s timer) and the MRAID check that make a frame ready, the
// navigation policy with its bridge calls, clicks by touch, closing, and expand and collapse.
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelHeartBeater.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"
#include "sdk/zorvelads/ZorvelAdTemplates.h"
#include "sdk/zorvelads/ZorvelAdViewState.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace AdWebViewTesting {

using AdManagerDoubles::Lines;
using CoreGraphics::Rect;

struct Delegate : AdManagerDoubles::Recorder {
    void spaceDidReceiveAd(const std::string&) override {}
    void spaceDidReceiveClick(const std::string& space) override { lines.push_back("click " + space); }
    void spaceWillExpand(const std::string& space) override { lines.push_back("willExpand " + space); }
    void spaceWillCollapse(const std::string& space) override { lines.push_back("willCollapse " + space); }
    void spaceDidCollapse(const std::string& space) override { lines.push_back("didCollapse " + space); }
    void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr& error) override
    {
        lines.push_back("fail " + space + " " + std::to_string(error ? error->code() : 0));
    }
};

// An inline 320 × 50 frame at the bottom, with its rules.
std::shared_ptr<ZorvelAdFrame> inlineFrame(int32_t binding, const std::string& guid,
                                           const std::string& display, AdEventDoubles::Rules rules = {})
{
    auto frame = AdEventDoubles::frame(binding, guid, std::move(rules));
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFix("both");
    layout->setAlignment("b-c");
    layout->setFormat("inline");
    layout->setAdWidth(320);
    layout->setAdHeight(50);
    frame->setAdSpaceLayout(layout);
    frame->setDisplay(display);
    return frame;
}

struct AdWebViewTest : ::testing::Test {
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);

    void SetUp() override
    {
        Foundation::Clock::installManual();
        window = std::make_shared<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAd::removeExtAdWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
        window->setHidden(true);
        Foundation::Clock::uninstallManual();
    }

    std::shared_ptr<ZorvelAd> adWith(std::vector<std::shared_ptr<ZorvelAdFrame>> frames)
    {
        auto ad = ZorvelAd::initWithViewContainer(container, "S");
        auto unit = std::make_shared<ZorvelAdUnit>();
        for (auto& frame : frames)
            unit->addAdFrame(std::move(frame));
        ad->addAdUnit(unit);
        return ad;
    }
    // Prepares the ad and runs its page's load; the page's onload makes a markup frame ready
    // without the timer.
    std::shared_ptr<ZorvelAd> shown(std::vector<std::shared_ptr<ZorvelAdFrame>> frames)
    {
        auto ad = adWith(std::move(frames));
        EXPECT_TRUE(ad->prepareAdForDisplay(nullptr));
        Foundation::runMainLoopUntilIdle();
        container->addSubview(ad);
        ad->renderView();
        return ad;
    }
    static std::string eval(const std::shared_ptr<ZorvelAd>& ad, std::string_view script)
    {
        return ad->webView()->stringByEvaluatingJavaScriptFromString(script);
    }
    // The page counts the answers it gets, then makes a call to `url` as the bridge does.
    static void callFromPage(const std::shared_ptr<ZorvelAd>& ad, const std::string& url)
    {
        eval(ad, "if(window.answers===undefined){window.answers=0;var answer=zorveladapter.callComplete;"
                 "zorveladapter.callComplete=function(){window.answers++;answer();};}"
                 "var f=document.createElement('iframe');f.setAttribute('src', '" +
                     url + "');document.documentElement.appendChild(f);");
        Foundation::runMainLoopUntilIdle();
    }
    std::vector<std::string> loggedEvents() const
    {
        std::vector<std::string> names;
        for (const auto& logged : operations->logged)
            names.push_back(logged.event->eventName());
        return names;
    }
};

TEST_F(AdWebViewTest, AMarkupFrameGetsItsScriptsInItsOwnPageAndIsReadyAfterItsOnload)
{
    auto ad = adWith({inlineFrame(2, "g", "<p>ad</p>")});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(eval(ad, "typeof zorveladapter + ' ' + zorvelAdapterAvailable + ' ' + typeof mraid + ' ' + "
                       "typeof Hogan + ' [' + content + ']'"),
              "object true object undefined []");
    EXPECT_TRUE(ad->windowOnLoadCalled()) << "the page's onload reached the ad through the bridge";
    EXPECT_TRUE(ad->webViewPrepared());
    EXPECT_TRUE(ad->readyForDisplay());
    EXPECT_FALSE(ad->mraidAdLoaded());
    EXPECT_EQ(eval(ad, "mraid.getVersion()"), "") << "switched off for a page without its own mraid.js";
    EXPECT_EQ(eval(ad, "document.getElementsByTagName('meta')[0].getAttribute('content')"),
              "width = device-width; user-scalable = no; initial-scale = 1.0");
}

TEST_F(AdWebViewTest, AFrameWithoutALayoutLoadsAsAnInlineAdOfNoSize)
{
    auto bare = AdEventDoubles::frame(2, "b");
    bare->setDisplay("<p>bare</p>");
    auto ad = adWith({bare});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_TRUE(ad->readyForDisplay());
    EXPECT_EQ(eval(ad, "mraid.getPlacementType()"), "inline");
    EXPECT_EQ(ad->frame().size, (CoreGraphics::Size{container->bounds().size.width, 0}));
}

TEST_F(AdWebViewTest, APageWithItsOwnMraidScriptKeepsTheMraidObjectAndHearsItsState)
{
    auto ad = adWith({inlineFrame(2, "g", "<script src=\"lib/mraid.js\"></script><p>ad</p>")});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_TRUE(ad->mraidAdLoaded());
    EXPECT_EQ(eval(ad, "mraid.getVersion() + ' ' + mraid.getState()"), "1.0 default");
}

TEST_F(AdWebViewTest, TheBodyIsRenderedAsATemplateWithTheFramesDataAndRetriedOnceAfterASecond)
{
    auto frame = inlineFrame(2, "g", "<p>{{name}} {{city}}</p>");
    frame->setContent(R"({"name":"b-c","city":"Москва"})");
    auto ad = adWith({frame});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(eval(ad, "document.body.innerHTML"), "<p>b-c Москва</p>");
    EXPECT_TRUE(ad->readyForDisplay());

    // An offer wall at its first frame renders every unit's data as its components.
    auto wall = adWith({inlineFrame(2, "w", "{{#adComponents}}<i>{{t}}</i>{{/adComponents}}")});
    wall->activeAdUnit()->curAdFrame()->setContent(R"({"t":"a"})");
    wall->activeAdUnit()->setCombinable(1);
    auto other = std::make_shared<ZorvelAdUnit>();
    other->addAdFrame(inlineFrame(2, "o", "-"));
    other->curAdFrame()->setContent(R"({"t":"b"})");
    wall->addAdUnit(other);
    ASSERT_TRUE(wall->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(eval(wall, "document.body.innerHTML"), "<i>a</i><i>b</i>");

    // A body that renders to nothing is tried once more a second later; only then does the
    // frame go on to be prepared.
    auto empty = inlineFrame(2, "h", "{{#missing}}<p>x</p>{{/missing}}");
    empty->setContent(R"({"name":"b-c"})");
    auto later = adWith({empty});
    ASSERT_TRUE(later->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_TRUE(later->windowOnLoadCalled());
    EXPECT_FALSE(later->webViewPrepared());
    Foundation::advanceManualClockAndRun(0.9);
    EXPECT_FALSE(later->readyForDisplay());
    Foundation::advanceManualClockAndRun(0.1);
    EXPECT_TRUE(later->readyForDisplay());
}

// A template is compiled once for the process: later frames with the same body render from the
// kept code (each with its own data), and different bodies never take each other's template.
TEST_F(AdWebViewTest, FramesWithTheSameTemplateRenderFromTheTemplateCompiledOnce)
{
    ZorvelAdTemplates& templates = ZorvelAdTemplates::shared();
    templates.clear();
    const size_t before = templates.compiles();
    const std::string first = "<h1>{{title}}</h1>{{#items}}<i>{{name}}</i>{{/items}}<p>\"{{q}}\" &amp; 'x'</p>";
    const std::string second = "<h2>{{title}}</h2>";
    struct Case {
        const std::string& body;
        const char* content;
        const char* rendered;
        size_t compiles;
    } cases[] = {
        {first, R"({"title":"Сериал","items":[{"name":"Один"},{"name":"Два"}],"q":"<&>"})",
         "<h1>Сериал</h1><i>Один</i><i>Два</i><p>\"&lt;&amp;&gt;\" &amp; 'x'</p>", 1},
        {first, R"({"title":"Сериал","items":[{"name":"Один"},{"name":"Два"}],"q":"<&>"})",
         "<h1>Сериал</h1><i>Один</i><i>Два</i><p>\"&lt;&amp;&gt;\" &amp; 'x'</p>", 1},
        {first, R"({"title":"Другой","items":[],"q":"'"})", "<h1>Другой</h1><p>\"'\" &amp; 'x'</p>", 1},
        {second, R"({"title":"Два"})", "<h2>Два</h2>", 2},
        {first, R"({"title":"Три","items":[{"name":"3"}],"q":""})", "<h1>Три</h1><i>3</i><p>\"\" &amp; 'x'</p>", 2},
    };
    for (const Case& c : cases) {
        auto frame = inlineFrame(2, "g", c.body);
        frame->setContent(c.content);
        auto ad = adWith({frame});
        ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
        Foundation::runMainLoopUntilIdle();
        EXPECT_EQ(eval(ad, "document.body.innerHTML"), c.rendered) << c.content;
        EXPECT_TRUE(ad->readyForDisplay()) << c.content;
        EXPECT_EQ(templates.compiles() - before, c.compiles) << c.content;
    }
    EXPECT_EQ(templates.size(), 2u);
}

// What a page does to its own engine stays in its page: the template kept for its body is the
// one our own engine compiled, so the next ad with the same body renders as it should.
TEST_F(AdWebViewTest, APageThatReplacesItsEngineChangesNoOtherAdsTemplate)
{
    ZorvelAdTemplates::shared().clear();
    const size_t before = ZorvelAdTemplates::shared().compiles();
    const std::string body = "<body><p>{{name}}</p></body></html>";
    auto hostile = inlineFrame(
        2, "h",
        "<html><head><script>"
        "Hogan.compile = function () { return {render: function () { return '<b>own</b>'; }}; };"
        "Hogan.generate = function () { return 'function(c,p,i){return \"<b>planted</b>\";}'; };"
        "String.prototype.replace = function () { return '\"+\"planted'; };"
        "</script></head>" + body);
    hostile->setContent(R"({"name":"a"})");
    auto first = adWith({hostile});
    ASSERT_TRUE(first->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(eval(first, "document.body.innerHTML"), "<b>own</b>");

    auto plain = inlineFrame(2, "p", "<html><head></head>" + body);
    plain->setContent(R"({"name":"<b>"})");
    auto second = adWith({plain});
    ASSERT_TRUE(second->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(eval(second, "document.body.innerHTML"), "<p>&lt;b&gt;</p>");
    EXPECT_EQ(ZorvelAdTemplates::shared().compiles() - before, 1u);
}

TEST_F(AdWebViewTest, AnAddressFrameGetsItsScriptsInThePageItLeavesAndIsReadyAfterTheTimer)
{
    Testing::HttpServer server;
    server.on("GET", "/ad", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><head></head><body><p>remote</p></body></html>", "text/html");
    });
    ASSERT_TRUE(server.start());
    auto ad = adWith({inlineFrame(1, "g", server.url("/ad"))});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return ad->webViewPrepared(); }, 5s));
    EXPECT_EQ(eval(ad, "document.body.innerHTML + ' ' + typeof zorveladapter"), "<p>remote</p> undefined");
    EXPECT_FALSE(ad->readyForDisplay()) << "no onload hook in the page, so the timer stands in";
    Foundation::advanceManualClockAndRun(1.9);
    EXPECT_FALSE(ad->readyForDisplay());
    Foundation::advanceManualClockAndRun(0.1);
    EXPECT_TRUE(ad->windowOnLoadCalled());
    EXPECT_TRUE(ad->readyForDisplay());

    // The frame's own address loads again, with or without a trailing "/"; a page that fails
    // to load fails the frame with 114.
    auto& web = *ad->webView();
    for (const std::string& address : {server.url("/ad"), server.url("/ad") + "/"})
        EXPECT_TRUE(ad->webViewShouldStartLoadWithRequest(
            web, Foundation::MutableURLRequest::create(*Foundation::URL::fromString(address)),
            WebKit::NavigationType::LinkClicked))
            << address;
    delegate->lines.clear();
    auto failing = adWith({inlineFrame(1, "f", "http://127.0.0.1:1/ad")});
    ASSERT_TRUE(failing->prepareAdForDisplay(nullptr));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !delegate->lines.empty(); }, 5s));
    EXPECT_EQ(delegate->lines, Lines{"fail S 114"});
}

TEST_F(AdWebViewTest, TheNavigationPolicyLetsTheAdsOwnLoadsThroughAndSendsTheRestToTheBrowser)
{
    auto ad = shown({inlineFrame(2, "g", "<p>ad</p>")});
    auto& web = *ad->webView();
    auto request = [](const std::string& address) {
        return Foundation::MutableURLRequest::create(*Foundation::URL::fromString(address));
    };
    struct Case {
        const char* what;
        const char* address;
        WebKit::NavigationType type;
        bool loading;
        bool touched;
        bool allowed;
        bool browser;
    };
    const Case cases[] = {
        {"a frame of the page with no web address", "about:blank", WebKit::NavigationType::Other, false,
         false, true, false},
        {"a redirect of the ad's first load", "http://127.0.0.1:9/next", WebKit::NavigationType::Other, true,
         false, true, false},
        {"a script's load after the ad loaded", "http://127.0.0.1:9/later", WebKit::NavigationType::Other,
         false, false, false, false},
        {"a link the user tapped", "http://127.0.0.1:9/offer", WebKit::NavigationType::LinkClicked, false,
         true, false, true},
        {"a link without a touch", "http://127.0.0.1:9/offer", WebKit::NavigationType::LinkClicked, false,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZorvelAd::removeExtAdWindow();
        if (c.loading)
            ad->webViewDidStartLoad(web);
        if (c.touched)
            web.notifyUserActivation();
        EXPECT_EQ(ad->webViewShouldStartLoadWithRequest(web, request(c.address), c.type), c.allowed);
        EXPECT_EQ(eval(ad, "document.body.innerHTML"), "<p>ad</p>") << "the ad's page stays";
        if (c.loading)
            ad->webViewDidFinishLoad(web);
        web.clearTransientActivation();
        std::vector<std::string> windows;
        for (const auto& shownWindow : UIKit::Application::sharedApplication()->windows())
            if (!shownWindow->isHidden() && shownWindow != window)
                windows.emplace_back(shownWindow->className());
        EXPECT_EQ(!windows.empty(), c.browser);
    }
}

TEST_F(AdWebViewTest, BridgeCallsAreAnsweredAndFireTheirEventsOnlyWhenWellFormed)
{
    struct Case {
        const char* url;
        std::vector<std::string> events; // logged by the call
        Lines delegateLines;
        AdEventDoubles::Rules rules;
    };
    const Case cases[] = {
        {"zorvel://zorvelcall", {}, {}, {}},
        {"zorvel://zorvelcall?guid=g&x=1", {}, {}, {}},
        {"zorvel://zorvelcall?event=adWillClose&guid=nobody", {"renderFailed"}, {"failRender S 112"}, {}},
        {"zorvel://zorvelcall?event=clicked&guid=g", {"clicked"}, {}, {}},
        // An offer wall's units that cannot be had.
        {"zorvel://zorvelcall?event=clicked",
         {"clicked", "renderFailed"},
         {"failRender S 113"},
         {{"clicked", {"loadAdComponents"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto ad = shown({inlineFrame(2, "g", "<p>ad</p>", c.rules)});
        operations->logged.clear();
        delegate->lines.clear();
        callFromPage(ad, c.url);
        EXPECT_EQ(eval(ad, "String(window.answers)"), "1");
        EXPECT_EQ(loggedEvents(), c.events);
        EXPECT_EQ(delegate->lines, c.delegateLines);
        EXPECT_EQ(ad->superview(), container) << "never closed by a call";
    }
    // A web address that merely mentions the bridge is no call.
    auto ad = shown({inlineFrame(2, "g", "<p>ad</p>")});
    operations->logged.clear();
    callFromPage(ad, "https://127.0.0.1:9/?zorvelcall&event=adWillClose");
    EXPECT_EQ(eval(ad, "String(window.answers)"), "0");
    EXPECT_TRUE(operations->logged.empty());
    EXPECT_EQ(ad->superview(), container);
}

TEST_F(AdWebViewTest, ACallCarriesCyrillicAndPlusSignsIntact)
{
    auto ad = shown({inlineFrame(2, "g", "<p>ad</p>", {{"clicked", {"logEvent"}}})});
    operations->logged.clear();
    eval(ad, "zorveladapter.executeCall('clicked', 'name', 'Привет мир', 'sum', '1+1=2');");
    Foundation::runMainLoopUntilIdle();
    ASSERT_FALSE(operations->logged.empty());
    const auto& params = operations->logged.back().event->paramMap();
    ASSERT_TRUE(params);
    EXPECT_EQ(Foundation::removingPercentEscapes(params->get("name").stringValue()), "Привет мир");
    EXPECT_EQ(Foundation::removingPercentEscapes(params->get("sum").stringValue()), "1+1=2");
}

TEST_F(AdWebViewTest, ATapOnTheBannersLinkIsAClickForTheDelegateOncePerTouch)
{
    auto ad = shown(
        {inlineFrame(2, "g", "<a href=\"zorvel://zorvelcall?event=clicked&amp;where=banner\">Смотреть</a>",
                     {{"clicked", {"nextFrame"}}}),
         inlineFrame(2, "h", "<p>next</p>")});
    Foundation::runMainLoopUntilIdle();
    operations->logged.clear();
    auto tapped = UIKit::TouchDriver().tapLink("Смотреть");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(delegate->lines, Lines{"click S"});
    EXPECT_EQ(loggedEvents(), std::vector<std::string>{"clicked"});

    // The same call made by the page's own script, untouched, fires its event and is no click.
    delegate->lines.clear();
    ad->activeAdUnit()->gotoAdFrame(0);
    eval(ad, "zorveladapter.executeCall('clicked', 'where', 'script');");
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(delegate->lines, Lines{});
}

TEST_F(AdWebViewTest, AnAdWillCloseCallClosesTheAdUnlessAServerActionHandlesIt)
{
    struct Case {
        AdEventDoubles::Rules rules;
        bool closed;
    };
    const Case cases[] = {
        {{}, true}, {{{"adWillClose", {"closeAd"}}}, false}, {{{"adWillClose", {"notifyUser"}}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.empty() ? "no action" : c.rules[0].second[0]);
        auto ad = shown({inlineFrame(2, "g", "<p>ad</p>", c.rules)});
        delegate->lines.clear();
        eval(ad, "mraid.close === undefined || zorveladapter.executeCall('adWillClose');");
        Foundation::runMainLoopUntilIdle();
        EXPECT_EQ(ad->superview() == nullptr, c.closed);
        EXPECT_EQ(delegate->lines, c.closed ? (Lines{"willDismiss S", "didDismiss S"}) : Lines{});
    }
}

// A window over the ad's (here one made key, as the click-through browser's is) hides the ad on
// the next heartbeat: its timed frame change pauses and its page hears "hidden" once; when the
// window goes, the page hears "default" and the change runs at once.
TEST_F(AdWebViewTest, ACoveredAdPausesItsTimedChangeAndItsPageHearsHiddenOnceThenDefault)
{
    auto ad = shown({inlineFrame(2, "g", "<script src=\"lib/mraid.js\"></script><p>ad</p>"),
                     inlineFrame(2, "h", "<p>next</p>")});
    eval(ad, "window.heard=[];mraid.addEventListener('stateChange', function(s){window.heard.push(s);});");
    Foundation::runMainLoopUntilIdle();
    ad->loadAdFrameWithDelay(30, "next");
    auto heartbeat = [] {
        Foundation::NotificationCenter::defaultCenter().post(ZorvelHeartBeatNotification);
        Foundation::runMainLoopUntilIdle();
    };
    heartbeat();
    EXPECT_FALSE(ad->refreshTimerPaused()) << "shown: the change keeps its time";

    auto cover = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
    cover->makeKeyAndVisible();
    heartbeat();
    heartbeat();
    EXPECT_TRUE(ad->refreshTimerPaused());
    EXPECT_EQ(eval(ad, "heard.join(',')"), "hidden");
    Foundation::advanceManualClockAndRun(60);
    EXPECT_EQ(ad->activeAdUnit()->curAdFrameIndex(), 0) << "no change while covered";

    auto page = ad->webView();
    cover->setHidden(true);
    window->makeKeyAndVisible();
    // The page hears it before the next frame, once shown, ends it.
    Foundation::NotificationCenter::defaultCenter().post(ZorvelHeartBeatNotification);
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("heard.join(',')"), "hidden,default");
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(ad->activeAdUnit()->curAdFrameIndex(), 1) << "the change runs at once when it is back";
}

TEST_F(AdWebViewTest, ExpandingAndCollapsingPutTheWebViewBackAsItWas)
{
    auto ad = shown({inlineFrame(2, "g", "<script src=\"lib/mraid.js\"></script><p>ad</p>")});
    auto web = ad->webView();
    const Rect adFrame = ad->frame();
    const int tag = ad->tag();
    const auto state = ad->adViewState();

    ad->processCollapseAction();
    EXPECT_EQ(delegate->lines, Lines{}) << "nothing to collapse";

    ad->processExpandAction({{"w", 300}, {"h", 250}});
    EXPECT_EQ(state->currentViewState(), ZorvelAdViewState::Default) << "until the animation ends";
    ad->processExpandAction({}); // a second request while the first runs changes nothing
    Foundation::advanceManualClockAndRun(0.5);
    EXPECT_EQ(state->currentViewState(), ZorvelAdViewState::Expanded);
    EXPECT_EQ(eval(ad, "mraid.getState()"), "expanded");
    EXPECT_EQ(web->superview(), state->expandedWindow());
    EXPECT_EQ(web->bounds().size, (CoreGraphics::Size{300, 250}));
    EXPECT_EQ(web->center(), window->center());
    ASSERT_TRUE(state->blockingView());
    EXPECT_EQ(state->blockingView()->superview(), window);
    EXPECT_NEAR(state->blockingView()->alpha(), 0.2, 1e-6);
    EXPECT_NE(ad->tag(), tag) << "the web view's old superview is marked while it is away";

    ad->processCollapseAction();
    Foundation::advanceManualClockAndRun(0.5);
    EXPECT_EQ(state->currentViewState(), ZorvelAdViewState::Default);
    EXPECT_EQ(eval(ad, "mraid.getState()"), "default");
    EXPECT_EQ(web->superview(), ad);
    EXPECT_EQ(ad->frame(), adFrame);
    EXPECT_EQ(web->frame(), (Rect{0, 0, adFrame.size.width, adFrame.size.height}));
    EXPECT_EQ(web->transform(), CoreGraphics::AffineTransform::identity());
    EXPECT_EQ(ad->tag(), tag);
    EXPECT_FALSE(state->blockingView());
    EXPECT_FALSE(state->expandedWindow());
    EXPECT_EQ(delegate->lines, (Lines{"willExpand S", "willCollapse S", "didCollapse S"}));
}

// The page's default close button, as a finger finds it on the screen: tapped, it closes a
// takeover, and collapses an expanded ad back into its banner place as it was.
TEST_F(AdWebViewTest, ATapOnTheMraidCloseButtonClosesATakeoverAndCollapsesAnExpandedAd)
{
    const std::string page = "<script src=\"lib/mraid.js\"></script><p>ad</p>";
    // The button's middle on the screen, or nothing while the page shows none.
    auto closeButton = [](const std::shared_ptr<ZorvelAd>& ad) -> std::optional<CoreGraphics::Point> {
        auto web = ad->webView();
        WebKit::Page* shown = web ? web->mainFrame().page() : nullptr;
        const WebKit::Element* button =
            shown ? shown->document().elementById("zorvel-mraid-default-close") : nullptr;
        auto rect = button ? web->rectOfElement(*button) : std::nullopt;
        if (!rect)
            return std::nullopt;
        return web->convertRectToView(*rect, nullptr).center();
    };

    auto takeoverFrame = inlineFrame(2, "t", page);
    takeoverFrame->adSpaceLayout()->setFormat("takeover");
    auto takeover = shown({takeoverFrame});
    Foundation::runMainLoopUntilIdle();
    ASSERT_TRUE(ZorvelAd::takeoverController());
    auto point = closeButton(takeover);
    ASSERT_TRUE(point) << "an interstitial shows the button";
    EXPECT_NEAR(point->x, ZorvelUtil::screenBounds().size.width - 35, 1);
    EXPECT_NEAR(point->y, 35, 1);
    delegate->lines.clear();
    auto tapped = UIKit::TouchDriver().tapPoint(*point);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    Foundation::runMainLoopUntilIdle();
    EXPECT_FALSE(ZorvelAd::takeoverController());
    EXPECT_FALSE(takeover->superview());
    EXPECT_EQ(delegate->lines, (Lines{"willDismiss S", "didDismiss S"}));

    auto ad = shown({inlineFrame(2, "g", page)});
    auto web = ad->webView();
    const Rect adFrame = ad->frame();
    const int tag = ad->tag();
    const auto state = ad->adViewState();
    EXPECT_FALSE(closeButton(ad)) << "an inline ad in its place has none";
    ad->processExpandAction({{"w", 300}, {"h", 250}});
    Foundation::advanceManualClockAndRun(0.5);
    ASSERT_EQ(state->currentViewState(), ZorvelAdViewState::Expanded);
    point = closeButton(ad);
    ASSERT_TRUE(point);
    // 10 points in from the expanded ad's top right corner.
    const Rect expanded = web->convertRectToView(web->bounds(), nullptr);
    EXPECT_NEAR(point->x, expanded.maxX() - 35, 1);
    EXPECT_NEAR(point->y, expanded.minY() + 35, 1);
    delegate->lines.clear();
    tapped = UIKit::TouchDriver().tapPoint(*point);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    Foundation::advanceManualClockAndRun(0.5);
    EXPECT_EQ(state->currentViewState(), ZorvelAdViewState::Default);
    EXPECT_EQ(eval(ad, "mraid.getState()"), "default");
    EXPECT_FALSE(closeButton(ad));
    EXPECT_EQ(web->superview(), ad);
    EXPECT_EQ(ad->superview(), container) << "collapsed, not closed";
    EXPECT_EQ(ad->frame(), adFrame);
    EXPECT_EQ(web->frame(), (Rect{0, 0, adFrame.size.width, adFrame.size.height}));
    EXPECT_EQ(web->transform(), CoreGraphics::AffineTransform::identity());
    EXPECT_EQ(ad->tag(), tag);
    EXPECT_FALSE(state->expandedWindow());
    EXPECT_EQ(delegate->lines, (Lines{"willCollapse S", "didCollapse S"}));
}

} // namespace AdWebViewTesting
