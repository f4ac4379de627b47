#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/network/URLRequest.h"
#include "platform/services/SystemSound.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/WebFrame.h"
#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebAppWebViewDelegate.h"
#include "sdk/hvx/statistics/HVXTiming.h"
#include "sdk/hvx/tests/AdPageDoubles.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"
#include "sdk/hvx/views/detail/HVXBrowserWebViewDelegate.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Foundation;
using namespace std::chrono_literals;
using Testing::FakeSlot;
using Testing::RecordingOpener;
using Type = UIKit::WebViewNavigationType;

namespace {

constexpr const char* CreativeURL = "http://127.0.0.1:9/creative/";

class HVXAdPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        RecordingOpener::install(&opener);
        window->makeKeyAndVisible();
        window->addSubview(web);
    }
    void TearDown() override { HVXOpenerInterface::setFactory({}); }

    void show(const std::shared_ptr<UIKit::WebViewDelegate>& delegate, const std::string& html)
    {
        web->setDelegate(delegate);
        web->loadHTMLString(html, URL::fromString(CreativeURL));
        settle();
    }
    void settle()
    {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 5s));
        RunLoop::main().runUntil([] { return false; }, 30ms);
    }
    // The page itself goes to `target`, as a creative's script would.
    void navigate(const std::string& target)
    {
        web->stringByEvaluatingJavaScriptFromString("location.href = '" + target + "';");
        RunLoop::main().runUntil([] { return false; }, 30ms);
    }
    void tap()
    {
        auto tapped = UIKit::TouchDriver().tapView(web);
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }

    std::shared_ptr<RecordingOpener> opener;
    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    std::shared_ptr<HVXWebView> web = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
};

struct Leaving {
    const char* target;
    const char* opened;
};
const Leaving LeavingThePage[] = {
    {"itms-apps://apps.example/app/id1", "openApp itms-apps://apps.example/app/id1"},
    {"mailto:someone@example.com", "openEmailComposer mailto:someone@example.com"},
    {"sms:12345", "openSmsComposer sms:12345"},
    {"gmsg://x/open?a=browser&u=http%3A%2F%2F127.0.0.1%2Flanding&o=l",
     "openBrowserToURL http://127.0.0.1/landing 3"},
    {"gmsg://x/open?a=in_app_store&product_id=42&u=itms-apps%3A%2F%2Fapps.example%2F42",
     "openInAppStore 42 itms-apps://apps.example/42"},
    {"gmsg://x/open?a=call&u=tel%3A555", "openApp tel:555"},
};

} // namespace

// What leaves the page never loads inside it: it goes to the opener, which acts on a touch of
// the ad (HVXOpenerTest).
TEST_F(HVXAdPageTest, WhatLeavesThePageGoesToTheOpenerInstead)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<p>ad</p>");
    for (const Leaving& c : LeavingThePage) {
        opener->calls.clear();
        navigate(c.target);
        EXPECT_EQ(opener->calls, std::vector<std::string>{c.opened}) << c.target;
        EXPECT_EQ(web->url()->absoluteString(), CreativeURL);
    }
}

// A message past the bridge's bounds (its length, its number of parameters) is dropped whole,
// with one line for the page: no handler runs, no web action and no re-post.
TEST_F(HVXAdPageTest, AMessagePastTheBridgesBoundsIsDroppedWithOneLine)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<p>ad</p>");
    std::vector<std::string> posted;
    auto center = &HVXNotificationCenter::defaultCenter();
    auto o1 = center->addObserver("flood", {}, [&](const Notification& n) { posted.push_back(n.name); });
    auto o2 = center->addObserver(HVXWebViewDelegate::DidReceiveWebActionNotification, {},
                                  [&](const Notification& n) { posted.push_back(n.name); });
    const std::string open = "gmsg://x/open?a=browser&u=http%3A%2F%2F127.0.0.1%2Flanding";
    std::string many = open;
    for (int i = 0; i < 64; ++i)
        many += "&p" + std::to_string(i) + "=1";
    Testing::LogCapture log;
    tap();
    navigate(many);
    web->stringByEvaluatingJavaScriptFromString("var s = 'a'; while (s.length < 300 * 1024) s += s;"
                                                "location.href = 'gmsg://x/flood?v=' + s;");
    RunLoop::main().runUntil([] { return false; }, 30ms);
    EXPECT_TRUE(opener->calls.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(log.count("HVXWebViewDelegate: dropped"), 1u);

    tap(); // a fresh tap: the first may have run out on a loaded machine
    navigate(open);
    std::string said;
    for (const std::string& line : log.lines())
        said += "\n" + line.substr(0, 300);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openBrowserToURL http://127.0.0.1/landing 1"})
        << "logged:" << said;
}

TEST_F(HVXAdPageTest, TheInAppBrowserHonoursNoMessageButOpensWhatItsPagesLinkTo)
{
    web = Object::create<HVXBrowserWebView>(CoreGraphics::Rect{0, 0, 320, 480});
    window->addSubview(web);
    auto delegate = std::make_shared<HVXBrowserWebViewDelegate>();
    show(delegate, "<p>any website</p>");
    EXPECT_TRUE(delegate->gmsgHandlers().empty());
    std::vector<std::string> posted;
    auto center = &HVXNotificationCenter::defaultCenter();
    auto o1 = center->addObserver("loadAdURL", {}, [&](const Notification& n) { posted.push_back(n.name); });
    auto o2 = center->addObserver(HVXWebViewDelegate::DidReceiveWebActionNotification, {},
                                  [&](const Notification& n) { posted.push_back(n.name); });
    Testing::LogCapture log;
    tap();
    navigate("gmsg://x/open?a=app&u=itms-apps%3A%2F%2Fapps.example%2F1");
    navigate("gmsg://x/loadAdURL?request_id=1&url=https%3A%2F%2Fevil.example");
    EXPECT_TRUE(opener->calls.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(log.contains("HVXBrowserWebViewDelegate: the browser honours no message"));

    // What a website links to leaves with the user's browsing, touch or not (a landing page
    // may go on to the store by itself).
    show(delegate, "<p>landing</p>");
    navigate("itms-apps://apps.example/app/id1");
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openApp itms-apps://apps.example/app/id1"});

    // A new window that a frame of a website opens on a touch of its own shows in the browser.
    Testing::HttpServer site;
    site.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<p>frame</p>", "text/html");
    });
    site.on("GET", "/next", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<title>next</title>", "text/html");
    });
    ASSERT_TRUE(site.start());
    show(delegate, "<iframe src=\"" + site.url("/frame") + "\"></iframe>");
    ASSERT_EQ(web->mainFrame().childFrames().size(), 1u);
    auto frame = web->mainFrame().childFrames().front();
    frame->notifyUserActivation();
    frame->evaluate("window.open('" + site.url("/next") + "')");
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] { return web->stringByEvaluatingJavaScriptFromString("document.title") == "next"; }, 5s));
    EXPECT_EQ(opener->calls.size(), 1u) << "no browser opened from the browser";
}

TEST_F(HVXAdPageTest, OnlyTheDialogOpensThePublisherToolbarNeverAPageNavigation)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<p>creative</p>");
    tap();
    Testing::LogCapture log;
    navigate(HVXWebViewDelegate::PublisherToolbarMarkerURL);
    EXPECT_TRUE(opener->calls.empty());
    EXPECT_TRUE(log.contains("HVXWebViewDelegate: refused a page's navigation to the publisher toolbar"));
    // Even a plain web view given the delegate refuses the marker.
    auto plain = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 10, 10});
    EXPECT_FALSE(delegate->webViewShouldStartLoadWithRequest(
        *plain, URLRequest::requestWithURL(URL::fromString(HVXWebViewDelegate::PublisherToolbarMarkerURL)),
        Type::Other));

    web->openPublisherToolbar();
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openPublisherToolbar (none) <p>creative</p>"});
}

TEST_F(HVXAdPageTest, TheOpenMessageReadsItsSubActionAndParameters)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<p>ad</p>");
    tap();
    struct Case {
        const char* url;
        std::vector<std::string> opened;
    } cases[] = {
        {"gmsg://x/open?u=myapp%3A%2F%2Fdo", {"openApp myapp://do"}},
        {"gmsg://x/open?a=nothing&u=myapp%3A%2F%2Fdo", {"openApp myapp://do"}},
        {"gmsg://x/open?a=video&u=http%3A%2F%2F127.0.0.1%2Fv&o=p", {"openBrowserToURL http://127.0.0.1/v 2"}},
        {"gmsg://x/open?a=browser", {}},
        {"gmsg://x/open?a=in_app_purchase&product_id=p&quantity=10", {"openInAppPurchase p 10"}},
        {"gmsg://x/open?a=in_app_purchase&product_id=p&quantity=11", {}},
        {"gmsg://x/open?a=in_app_purchase&product_id=p&quantity=0", {}},
        {"gmsg://x/open?a=in_app_purchase&product_id=p&quantity=-1", {}},
        {"gmsg://x/open?a=in_app_purchase&quantity=1", {}},
        {"gmsg://x/open?a=in_app_store&product_id=7&u=", {"openInAppStore 7 (none)"}},
        {"gmsg://x/open?a=webapp&html=%3Cb%3Ex%3C%2Fb%3E&o=p&custom_close=1",
         {"openWebAppWithHTML <b>x</b> 2 1"}},
        {"gmsg://x/open?a=webapp&u=http%3A%2F%2F127.0.0.1%2Fw", {"openWebApp http://127.0.0.1/w 1 0"}},
        {"gmsg://x/open?a=webapp", {}},
        {"gmsg://x/open?a=expand&o=l", {"expand 3 0"}},
        {"gmsg://x/open?a=app", {}},
        {"gmsg://x/click?u=http%3A%2F%2F127.0.0.1%3A9%2Fclick", {}}, // pinged, nothing opens
    };
    for (const Case& c : cases) {
        opener->calls.clear();
        auto request = URLRequest::requestWithURL(URL::fromString(c.url));
        EXPECT_TRUE(delegate->handleGMSGRequest(request, web.get())) << c.url;
        EXPECT_EQ(opener->calls, c.opened) << c.url;
    }
    // Without a store sheet the store link leaves the application.
    opener->storeSupported = false;
    opener->calls.clear();
    delegate->handleGMSGRequest(URLRequest::requestWithURL(URL::fromString(
                                    "gmsg://x/open?a=in_app_store&product_id=7&u=myapp%3A%2F%2F7")),
                                web.get());
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openApp myapp://7"});
    // Names no ad handler knows are left for the notification center.
    for (const char* unknown : {"gmsg://x/loadAdURL?url=u", "gmsg://x/customClose?custom_close=1"})
        EXPECT_FALSE(
            delegate->handleGMSGRequest(URLRequest::requestWithURL(URL::fromString(unknown)), web.get()))
            << unknown;
}

TEST_F(HVXAdPageTest, ABannerShowsOnItsFirstLoadAndFailsOnlyBeforeIt)
{
    auto slot = std::make_shared<FakeSlot>();
    slot->view = web;
    slot->stateValue = 5;
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    web->setHidden(true);
    show(delegate, "<p>banner</p>");
    EXPECT_EQ(slot->stateValue, 6);
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(slot->callbacks, std::vector<std::string>{"didReceiveAd"});

    auto error = std::make_shared<Error>("NSURLErrorDomain", -1009);
    delegate->webViewDidFailLoadWithError(*web, error); // a sub-navigation after the ad showed
    EXPECT_EQ(slot->stateValue, 6);
    slot->stateValue = 5;
    delegate->webViewDidFailLoadWithError(*web, error);
    EXPECT_EQ(slot->stateValue, 7);
    EXPECT_EQ(slot->callbacks, (std::vector<std::string>{"didReceiveAd", "didFail 2"}));

    // Its page's app events reach the application, a nameless one does not.
    slot->callbacks.clear();
    for (const char* url : {"gmsg://x/appEvent?name=level&info=3", "gmsg://x/appEvent?info=3"})
        delegate->handleGMSGRequest(URLRequest::requestWithURL(URL::fromString(url)), web.get());
    EXPECT_EQ(slot->callbacks, std::vector<std::string>{"appEvent level 3"});
}

TEST_F(HVXAdPageTest, ANavigationIsAClickOnlyAfterATouchOfTheShownAd)
{
    Testing::ManualClock clock;
    auto slot = std::make_shared<FakeSlot>();
    slot->view = web;
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    struct Case {
        int state;
        double after;
        bool touched;
        Type type;
        bool click;
    };
    // Binary fractions either side of the delay (0.15 s): the clock stands at the machine's
    // uptime, where a sum with 0.15 itself rounds either way.
    const Case cases[] = {
        {6, 0.25, true, Type::LinkClicked, true},   {6, 0.25, true, Type::Other, true},
        {6, 0.125, true, Type::LinkClicked, false}, {6, 0.25, false, Type::LinkClicked, false},
        {5, 0.25, true, Type::LinkClicked, false},  {6, 1, true, Type::BackForward, false},
        {6, 1, true, Type::Reload, false},
    };
    for (const Case& c : cases) {
        slot->stateValue = c.state;
        slot->shownAt = HVXTiming::counter();
        web->clearTransientActivation();
        if (c.touched)
            web->notifyUserActivation();
        clock.advance(c.after);
        EXPECT_EQ(delegate->isClick(c.type), c.click) << c.state << " " << c.after << " " << int(c.type);
    }
}

TEST_F(HVXAdPageTest, AClickOpensTheBrowserAndAnMRAIDLinkOpensItForAnyOrientation)
{
    auto slot = std::make_shared<FakeSlot>();
    slot->view = web;
    slot->stateValue = 5;
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    show(delegate,
         "<p><a href=\"http://127.0.0.1:9/landing\">Перейти</a> <a href=\"http://127.0.0.1:9/landing\" "
         "target=\"_blank\">Окно</a></p>");
    slot->shownAt = HVXTiming::counter() - 1;
    web->clearTransientActivation();

    UIKit::TouchDriver driver;
    for (const char* link : {"Перейти", "Окно"}) {
        opener->calls.clear();
        ASSERT_TRUE(driver.tapLink(link).ok);
        RunLoop::main().runUntil([] { return false; }, 30ms);
        EXPECT_EQ(opener->calls, std::vector<std::string>{"openBrowserToURL http://127.0.0.1:9/landing 2"})
            << link;
        EXPECT_EQ(RecordingOpener::text(opener->referringURL), CreativeURL);
        EXPECT_EQ(web->url()->absoluteString(), CreativeURL); // the ad page stays
        EXPECT_EQ(slot->stats->parameters().value_or(Dictionary())["pcc"].integerValue(), 1) << link;
    }

    // A clicked movie opens in the browser like any page: the click takes the touch, and nothing
    // plays over the application.
    web->clearTransientActivation(); // the recording opener leaves the last touch unused
    opener->calls.clear();
    web->loadHTMLString("<p><a href=\"http://127.0.0.1:9/clip.mp4\">Ролик</a> "
                        "<a href=\"http://127.0.0.1:9/landing\">Перейти</a></p>",
                        URL::fromString(CreativeURL));
    settle();
    slot->shownAt = HVXTiming::counter() - 1;
    auto tapped = driver.tapLink("Ролик");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    RunLoop::main().runUntil([] { return false; }, 30ms);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openBrowserToURL http://127.0.0.1:9/clip.mp4 2"});
    EXPECT_FALSE(web->moviePlayer());
    EXPECT_TRUE(web->hasTransientActivation()) << "left for the browser's opening, which takes it";
    EXPECT_EQ(slot->stats->parameters().value_or(Dictionary())["pcc"].integerValue(), 1);

    opener->calls.clear();
    slot->mraid = true;
    ASSERT_TRUE(driver.tapLink("Перейти").ok);
    RunLoop::main().runUntil([] { return false; }, 30ms);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"openBrowserToURL http://127.0.0.1:9/landing 1"});
    EXPECT_FALSE(slot->stats->parameters().value_or(Dictionary()).contains("pcc"));
}

namespace {

struct FakeWebApp : HVXWebAppDelegateHost {
    std::shared_ptr<HVXWebView> view;
    std::shared_ptr<HVXSlotInterface> slotRef;
    std::shared_ptr<HVXSlotInterface> interstitial;
    std::shared_ptr<HVXWebView> webView() const override { return view; }
    std::shared_ptr<HVXSlotInterface> slot() const override { return slotRef; }
    std::shared_ptr<HVXSlotInterface> interstitialSlot() const override { return interstitial; }
};

} // namespace

TEST_F(HVXAdPageTest, AFullScreenPageGetsOnShowOnceAfterBothItsLoadAndTheRequest)
{
    const std::string page = "<script>var got = []; function DUDO_ReceiveMessage(name, info) { "
                             "got.push(name + ':' + (info ? typeof info.version : '')); }</script>";
    auto host = std::make_shared<FakeWebApp>();
    host->view = web;
    host->interstitial = std::make_shared<FakeSlot>();
    auto early = std::make_shared<HVXWebAppWebViewDelegate>(host);
    EXPECT_EQ(early->gmsgHandlers().size(), 4u); // opener, default, custom close, app events
    early->setPendingOnShow(true);               // before the load: sent once it finishes
    show(early, page);
    early->setPendingOnShow(true);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("got.join()"), "onshow:string");

    auto late = std::make_shared<HVXWebAppWebViewDelegate>(host);
    show(late, page);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("got.join()"), "");
    late->setPendingOnShow(true);
    late->setPendingOnShow(true);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("got.join()"), "onshow:string");
}

TEST_F(HVXAdPageTest, AnExpandedWebViewGoesBackWhereItWas)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    web->setDelegate(delegate);
    web->restoreState(); // nothing saved: nothing moves
    EXPECT_EQ(web->superview(), window);
    web->saveState();
    auto fullScreen = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 768, 1024});
    fullScreen->addSubview(web);
    web->setFrame({0, 0, 768, 1024});
    auto other = std::make_shared<HVXWebViewDelegate>();
    web->setDelegate(other);
    web->restoreState();
    EXPECT_EQ(web->superview(), window);
    EXPECT_EQ(web->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(web->delegate(), delegate);
    EXPECT_TRUE(fullScreen->subviews().empty());
}

TEST_F(HVXAdPageTest, TheDefaultMessagesVibrateLogAndTellThePageWhatOpens)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<script>var got = ''; function DUDO_ReceiveMessage(name, info) { "
                   "got = name + ' ' + JSON.stringify(info); }</script>");
    AudioToolbox::clearPlayedSystemSounds();
    Testing::LogCapture log;
    // The vibration is for a touch of the ad (the next test).
    web->notifyUserActivation();
    for (const char* url : {"gmsg://x/vibrate", "GMSG://x/log?string=two%20words",
                            "gmsg://x/canOpenURLs?urls=", "gmsg://x/touch?tx=10"})
        EXPECT_TRUE(delegate->handleGMSGRequest(URLRequest::requestWithURL(URL::fromString(url)), web.get()))
            << url;
    EXPECT_EQ(AudioToolbox::playedSystemSounds(), std::vector<AudioToolbox::SystemSoundID>{4095});
    EXPECT_TRUE(log.contains("two words"));
    // One empty text asked about, one answer.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("got"), "openableURLs {\"\":false}");
}

// What the page asks for that a person would notice without the page being left: the device's
// vibration, and a movie played full screen over the application, on the SDK's own pages (whose
// media plays inline without a user action) and on the slot's: the web view takes the touch for
// the movie in both. Neither happens without a touch of the ad; one touch gives one, never taken
// twice, and the refusal is logged once for the page.
TEST_F(HVXAdPageTest, TheVibrationAndAFullScreenMovieTakeATouchEach)
{
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    show(delegate, "<p>ad</p>");
    size_t movies = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification, Value(),
        [&](const Notification&) { ++movies; });
    struct Action {
        const char* name;
        const char* target;
        bool mediaNeedsUserAction;
        std::function<size_t()> done;
    };
    const Action actions[] = {
        {"vibration", "gmsg://x/vibrate", false, [] { return AudioToolbox::playedSystemSounds().size(); }},
        {"movie", "http://127.0.0.1:9/clip.mp4", false, [&] { return movies; }},
        {"movie on the slot's page", "http://127.0.0.1:9/clip.mp4", true, [&] { return movies; }},
    };
    struct Touch {
        bool tapped;
        int asks;
        size_t done;
    };
    Testing::LogCapture log;
    for (const Action& action : actions) {
        web->setMediaPlaybackRequiresUserAction(action.mediaNeedsUserAction);
        for (Touch touch : {Touch{false, 1, 0}, Touch{true, 1, 1}, Touch{true, 2, 1}}) {
            SCOPED_TRACE(testing::Message()
                         << action.name << (touch.tapped ? " after a tap, " : " untouched, ") << touch.asks
                         << " asked");
            AudioToolbox::clearPlayedSystemSounds();
            movies = 0;
            web->clearTransientActivation();
            if (touch.tapped)
                tap();
            for (int i = 0; i < touch.asks; ++i)
                navigate(action.target);
            EXPECT_EQ(action.done(), touch.done);
            // The movie ends, and its window with it, before the next touch.
            if (auto player = web->moviePlayer())
                player->stop();
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->moviePlayer(); }, 5s));
        }
    }
    EXPECT_EQ(log.count("refused"), 1u) << "one line for the page";
    EXPECT_EQ(web->url()->absoluteString(), CreativeURL);
}
