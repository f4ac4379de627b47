// The four scripts every rich-media ad page carries, run in the page host as the ad view runs
// them: a page assembled as the ad view assembles it (the four texts, then the ad), the native
// side's calls evaluated with the texts the ad view sends, and a delegate that records every
// command and console load the page asks for and refuses it, as the ad view does. Each
// interface is driven as an ad drives it: the command each call makes, the queue with its
// acknowledgements, states, listeners and events, the feature tables, the properties, the
// console and the skip-button reflow.
#include "sdk/cadrelle/CdInjectedScripts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewBridge.h"
#include "platform/webview/WebViewDelegate.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace Foundation;
using namespace std::chrono_literals;

namespace CdInjectedScriptsTests {

constexpr auto Wait = 5s;
constexpr const char* BannerURL = "http://127.0.0.1:9/ad/BannerOnly?appId=1";
constexpr const char* FullScreenURL = "http://127.0.0.1:9/ad/FullScreen?appId=1";

// Records the command and console loads the page asks for, and refuses them.
class Recorder : public UIKit::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(UIKit::WebView&, const URLRequestPtr& request,
                                           UIKit::WebViewNavigationType) override
    {
        std::string url = request->url() ? request->url()->absoluteString() : "";
        for (const char* scheme : {"mraid:", "ormma:", "ios-log:"}) {
            if (url.starts_with(scheme)) {
                loads.push_back(url);
                return false;
            }
        }
        return true;
    }
    std::vector<std::string> loads;
};

class CdInjectedScriptsTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setDelegate(recorder);
    }

    // The page as the ad view assembles it.
    void load(const std::string& ad, const char* base = BannerURL)
    {
        std::string page = "<html><head></head><body id=\"cdBody\">";
        page += CdInjectedScripts::ormmaViewBridge();
        page += CdInjectedScripts::ormmaInterface();
        page += CdInjectedScripts::mraidBridge();
        page += CdInjectedScripts::mraidInterface();
        page += ad + "</body></html>";
        web->loadData(Data::fromString(page), "text/html", "UTF-8", URL::fromString(base));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, Wait));
    }
    std::string run(const std::string& script) { return web->stringByEvaluatingJavaScriptFromString(script); }
    // Waits for the page's `count`-th load since the last clear.
    bool loaded(size_t count)
    {
        return RunLoop::main().runUntil([&] { return recorder->loads.size() >= count; }, Wait);
    }
    // Lets the page's pending loads come, for checking that none does.
    void settle()
    {
        RunLoop::main().runUntil([] { return false; }, 50ms);
    }
    // The acknowledgement the bridge sends after each command, to both bridges.
    void acknowledge(const std::string& command)
    {
        run("window.ormmaview.nativeCallComplete( " + WebKit::scriptLiteral(command) + " );");
        run("window.mraidbridge.nativeCallComplete( " + WebKit::scriptLiteral(command) + " );");
    }
    // The ad view's ready sequence for a banner on a phone; the commands the MRAID interface
    // sends on its first state are acknowledged and cleared.
    void readySequence()
    {
        for (const char* call :
             {"window.ormmaview.fireReadyEvent();", "window.mraidbridge.fireReadyEvent();",
              "window.mraidbridge.fireChangeEvent({ state: 'default' });",
              "window.mraidbridge.fireChangeEvent({ viewable: 'true' });",
              "window.ormmaview.fireChangeEvent({ viewable: 'true' });",
              "window.mraidbridge.fireChangeEvent({ placementType: 'inline' });",
              "window.mraidbridge.fireChangeEvent({screenSize: { width: 320.000000, height: "
              "480.000000 }});"})
            run(call);
        run("window.ormmaview.fireChangeEvent( { state: 'default', network: 'wifi', size: { width: "
            "320.000000, "
            "height: 50.000000 }, maxSize: { width: 320.000000, height: 480.000000 }, screenSize: { width: "
            "320.000000, height: 480.000000 }, defaultPosition: { x: 0.000000, y: 0.000000, width: "
            "320.000000, "
            "height: 50.000000 }, orientation: 0, supports: [ 'level-1', 'screen', 'size' ] } );");
        run("window.ormmaview.fireChangeEvent({viewable:'false'});");
        for (const char* feature : {"sms", "tel", "calendar", "storePicture", "inlineVideo"})
            run(std::string("window.mraid.setSupportsFeature('") + feature + "','" +
                (feature == std::string("tel") ? "false" : "true") + "');");
        for (const char* command :
             {"setScreenSize", "setMraidMaxSize", "setMraidDefaultPosition", "setCurrentPosition"}) {
            ASSERT_TRUE(loaded(1)) << command;
            ASSERT_EQ(recorder->loads[0], std::string("mraid://") + command);
            recorder->loads.clear();
            acknowledge(command);
        }
        settle();
        ASSERT_TRUE(recorder->loads.empty());
    }
    // The page's listeners record each event of `interface` as "name:arg,arg" in window.seen.
    void listen(const std::string& interface, std::initializer_list<const char*> events)
    {
        run("window.seen = window.seen || [];");
        for (const char* event : events)
            run(interface + ".addEventListener('" + event + "', function () { seen.push('" + event +
                ":' + Array.prototype.slice.call(arguments).join()); });");
    }
    std::string seen() { return run("var s = (window.seen || []).join(' | '); window.seen = []; s"); }

    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    std::shared_ptr<UIKit::WebView> web = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Every call of the two interfaces that reaches the native side, and the command URL it makes.
TEST_F(CdInjectedScriptsTest, EachCallMakesItsCommandURL)
{
    struct Case {
        const char* call;
        const char* url;
    } cases[] = {
        {"mraid.close()", "mraid://close"},
        {"mraid.open('http://127.0.0.1/landing?a=1&b=2')",
         "mraid://open?url=http%3A%2F%2F127.0.0.1%2Flanding%3Fa%3D1%26b%3D2"},
        {"mraid.expand()", "mraid://expand?shouldUseCustomClose=false&isModal=true"},
        {"mraid.useCustomClose(true); mraid.expand()",
         "mraid://expand?shouldUseCustomClose=true&isModal=true"},
        {"mraid.setExpandProperties({width: 300, height: 400, useCustomClose: false, isModal: false});"
         "mraid.expand('http://127.0.0.1/big')",
         "mraid://"
         "expand?shouldUseCustomClose=false&w=300&h=400&isModal=true&url=http%3A%2F%2F127.0.0.1%2Fbig"},
        {"mraid.setResizeProperties({width: 320, height: 250, customClosePosition: 'bottom-left', offsetX: "
         "-10,"
         "offsetY: 5, allowOffscreen: false}); mraid.resize()",
         "mraid://mraidresize?width=320&height=250&customClosePos=bottom-left&offsetX=-10&offsetY=5&"
         "allowOffscreen=false"},
        {"mraid.setOrientationProperties({allowOrientationChange: false, forceOrientation: 'landscape'})",
         "mraid://changeOrientation?allowOrientationChange=false&forceOrientation=landscape"},
        {"mraid.createCalendarEvent({description: 'Show', start: '2013-05-01T10:00:00Z'})",
         "mraid://"
         "calendar?eventData=%7B%22description%22%3A%22Show%22%2C%22start%22%3A%222013-05-01T10%3A00%3A00Z%"
         "22%7D"},
        {"mraid.playVideo('http://127.0.0.1/v.mp4')", "mraid://playVideo?url=http%3A%2F%2F127.0.0.1%2Fv.mp4"},
        {"mraid.storePicture('http://127.0.0.1/p.png')",
         "mraid://storePicture?uri=http%3A%2F%2F127.0.0.1%2Fp.png"},
        {"ormma.close()", "ormma://close"},
        {"ormma.expand({x: 0, y: 0, width: 320, height: 480}, 'http://127.0.0.1/x')",
         "ormma://expand?url=http%3A%2F%2F127.0.0.1%2Fx&adButton=false"},
        {"ormma.setExpandProperties({useCustomClose: true}); ormma.expand()", "ormma://expand?adButton=true"},
        {"ormma.resize(300, 250)", "ormma://resize?w=300&h=250"},
        {"ormma.hide()", "ormma://hide"},
        {"ormmaview.fireChangeEvent({state: 'hidden'}); ormma.show()", "ormma://show"},
        {"ormma.open('http://127.0.0.1/l')", "ormma://open?url=http%3A%2F%2F127.0.0.1%2Fl"},
        // The calls that need features this client does not announce, with every feature on.
        {"ormma.playVideo('http://127.0.0.1/v.mp4', {autoplay: true})",
         "ormma://playVideo?url=http%3A%2F%2F127.0.0.1%2Fv.mp4&audioMuted=N&autoplay=Y&controls=N&loop=N"},
        {"ormma.playAudio('http://127.0.0.1/a.mp3', {loop: true})",
         "ormma://playAudio?url=http%3A%2F%2F127.0.0.1%2Fa.mp3&autoplay=N&controls=N&loop=Y&position=N"},
        {"ormma.makeCall('5550100')", "ormma://phone?number=5550100"},
        {"ormma.sendMail('a@b.example', 'Hi', 'Body')",
         "ormma://email?to=a%40b.example&subject=Hi&body=Body&html=N"},
        {"ormma.sendSMS('5550100', 'Hi')", "ormma://sms?to=5550100&body=Hi"},
        {"ormma.createEvent(new Date(Date.UTC(2013, 4, 1, 10, 0, 0)), 'Title', 'Body')",
         "ormma://calendar?date=2013-05-01T10%3A00%3A00Z&title=Title&body=Body"},
        {"ormma.openMap('Moscow', true)", "ormma://openMap?url=Moscow&fullscreen=Y"},
        {"ormma.addAsset('http://127.0.0.1/i.png', 'logo')",
         "ormma://addasset?uri=http%3A%2F%2F127.0.0.1%2Fi.png&alias=logo"},
        {"ormma.removeAsset('logo')", "ormma://removeasset?alias=logo"},
        {"ormma.request('http://127.0.0.1/r', 'proxy')",
         "ormma://request?uri=http%3A%2F%2F127.0.0.1%2Fr&display=proxy"},
    };
    load("<p>ad</p>");
    readySequence();
    run("ormmaview.fireChangeEvent({supports: ['level-1', 'level-2', 'level-3', 'screen', 'video', 'audio', "
        "'phone', 'email', 'sms', 'calendar', 'map']})");
    for (const Case& c : cases) {
        recorder->loads.clear();
        run(c.call);
        ASSERT_TRUE(loaded(1)) << c.call;
        EXPECT_EQ(recorder->loads, std::vector<std::string>{c.url}) << c.call;
        std::string command = std::string(c.url).substr(8);
        acknowledge(command.substr(0, command.find('?')));
    }
}

// What an ad passes reaches the native side's reader as it was given, whatever characters it
// holds: quotes, separators, escapes of its own, Cyrillic and characters past the BMP.
TEST_F(CdInjectedScriptsTest, ValuesReachTheNativeReaderAsGiven)
{
    const std::string text = "it's \"q\" & a=b 100% +1 %u0041 </script> Привет 😀\\";
    // The native side's reader of the rich-media commands.
    UIKit::WebViewBridge::Form form;
    form.schemes = {"mraid", "ormma"};
    form.nameIn = UIKit::WebViewBridge::NameIn::Host;
    form.escapes = UIKit::WebViewBridge::Escapes::Script;
    form.secondEquals = UIKit::WebViewBridge::SecondEquals::EndsValue;
    const UIKit::WebViewBridge reader("Test", form);
    load("<p>ad</p>");
    readySequence();
    run("ormmaview.fireChangeEvent({supports: ['sms']})");
    const std::string literal = WebKit::scriptLiteral(text);
    run("mraid.open(" + literal + "); ormma.sendSMS(" + literal + ", " + literal + ");");
    ASSERT_TRUE(loaded(2));
    std::map<std::string, std::string> expected[] = {{{"url", text}}, {{"to", text}, {"body", text}}};
    for (size_t i = 0; i < 2; ++i) {
        auto url = URL::fromString(recorder->loads[i]);
        ASSERT_TRUE(url) << recorder->loads[i];
        auto command = reader.read(*url);
        ASSERT_TRUE(command) << recorder->loads[i];
        std::map<std::string, std::string> parameters;
        for (const auto& [key, value] : command->parameters)
            parameters[key] = value.stringValue();
        EXPECT_EQ(parameters, expected[i]) << recorder->loads[i];
    }
}

// Each bridge sends one command at a time; the acknowledgement releases the oldest queued one
// of each bridge, so commands reach the native side in the order the ad made them.
TEST_F(CdInjectedScriptsTest, QueuedCommandsGoOutFirstInFirstOutOnePerAcknowledgement)
{
    load("<p>ad</p>");
    readySequence();
    run("ormma.hide(); ormma.open('http://127.0.0.1/1'); ormma.close(); ormma.resize(100, 40);"
        "mraid.open('http://127.0.0.1/2'); mraid.close(); mraid.playVideo('http://127.0.0.1/v.mp4');");
    ASSERT_TRUE(loaded(2));
    settle();
    const std::vector<std::vector<std::string>> rounds = {
        {"ormma://hide", "mraid://open?url=http%3A%2F%2F127.0.0.1%2F2"},
        {"ormma://open?url=http%3A%2F%2F127.0.0.1%2F1", "mraid://close"},
        {"ormma://close", "mraid://playVideo?url=http%3A%2F%2F127.0.0.1%2Fv.mp4"},
        {"ormma://resize?w=100&h=40"},
    };
    for (const auto& round : rounds) {
        ASSERT_TRUE(loaded(round.size()));
        settle();
        EXPECT_EQ(recorder->loads, round);
        recorder->loads.clear();
        acknowledge("any");
    }
    settle();
    EXPECT_TRUE(recorder->loads.empty());
    // Nothing is in flight any more: the next command goes out at once.
    run("mraid.close()");
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(recorder->loads, std::vector<std::string>{"mraid://close"});
}

// The MRAID interface through the ready sequence and the native side's later calls: its state,
// events in order, the feature table before and after the announcement, the sizes and
// positions it keeps, and the errors it answers itself.
TEST_F(CdInjectedScriptsTest, MraidFollowsTheNativeSideAndAnswersItsOwnErrors)
{
    load("<p>ad</p>");
    EXPECT_EQ(run("mraid.getVersion() + ' ' + mraid.getState() + ' ' + mraid.getPlacementType() + ' ' + "
                  "mraid.isViewable()"),
              "2.0 loading unknown false");
    EXPECT_EQ(run("[mraid.supports('tel'), mraid.supports('sms'), mraid.supports('inlineVideo'), "
                  "mraid.supports('other')].join()"),
              "true,true,true,false");
    EXPECT_EQ(run("JSON.stringify([mraid.getExpandProperties(), mraid.getResizeProperties(), "
                  "mraid.getOrientationProperties(), mraid.getMaxSize(), mraid.getCurrentPosition()])"),
              "[{\"width\":-1,\"height\":-1,\"useCustomClose\":false,\"isModal\":true},"
              "{\"width\":0,\"height\":0,\"customClosePosition\":\"top-right\",\"offsetX\":0,\"offsetY\":0,"
              "\"allowOffscreen\":true},{\"allowOrientationChange\":true,\"forceOrientation\":\"none\"},"
              "{\"width\":0,\"height\":0},{\"x\":0,\"y\":0,\"width\":0,\"height\":0}]");
    listen("mraid", {"info", "stateChange", "viewableChange", "sizeChange", "error"});
    run("mraid.addEventListener('ready', function () { seen.push('ready:' + mraid.getState()); });");
    readySequence();
    // "ready" waits for the first state, so an ad acting on it is in the default state.
    EXPECT_EQ(seen(),
              "info:Native SDK initialized. | stateChange:default | ready:default | viewableChange:true");
    EXPECT_EQ(run("mraid.getState() + ' ' + mraid.getPlacementType() + ' ' + mraid.isViewable()"),
              "default inline true");
    // The screen size stands for the expand size until the ad sets its own.
    EXPECT_EQ(run("var e = mraid.getExpandProperties(); e.width + 'x' + e.height"), "320x480");
    EXPECT_EQ(run("[mraid.supports('tel'), mraid.supports('sms'), mraid.supports('calendar')].join()"),
              "false,true,true");

    // The answers to the position commands.
    run("window.mraid.setScreenSize({ width: 320.000000, height: 480.000000 });");
    run("window.mraid.setMraidMaxSize({ width: 320.000000, height: 460.000000 });");
    run("window.mraid.setCurrentPosition({x:0.000000, y:430.000000, width: 320.000000, height: 50.000000 "
        "});");
    run("window.mraid.setMraidDefaultPosition({x:0.000000, y:430.000000, width: 320.000000, height: "
        "50.000000 });");
    EXPECT_EQ(
        run("JSON.stringify([mraid.getScreenSize(), mraid.getMaxSize(), mraid.getCurrentPosition(), "
            "mraid.getDefaultPosition()])"),
        "[{\"width\":320,\"height\":480},{\"width\":320,\"height\":460},"
        "{\"x\":0,\"y\":430,\"width\":320,\"height\":50},{\"x\":0,\"y\":430,\"width\":320,\"height\":50}]");

    // Expanded, then a refused resize, then back to default by the close region.
    run("window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    run("window.mraidbridge.fireChangeEvent( { size: { width: 320.000000, height: 480.000000 } } );");
    run("window.mraidbridge.fireErrorEvent( " +
        WebKit::scriptLiteral("Cannot resize an ad that's not default.") + ", 'resize' );");
    run("window.mraid.sendChangeSizeEvent(320.000000, 50.000000);");
    EXPECT_EQ(seen(), "stateChange:expanded | sizeChange:320,480 | error:Cannot resize an ad that's not "
                      "default.,resize | sizeChange:320,50");
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(recorder->loads, std::vector<std::string>{"mraid://setCurrentPosition"});
    acknowledge("setCurrentPosition");
    recorder->loads.clear();

    // The errors the interface answers itself send nothing.
    run("mraid.expand(); mraid.open(); mraid.open(''); mraid.resize()");
    run("window.mraidbridge.fireChangeEvent({ state: 'hidden' }); mraid.close()");
    EXPECT_EQ(seen(),
              "error:Ad can only be expanded from the default state.,expand | error:URL is required.,open "
              "| error:URL is required.,open | error:Resize properties must be set before calling "
              "resize.,resize | stateChange:hidden | error:Ad cannot be closed when it is already "
              "hidden.,close");
    // Listeners go one by one, or all of an event at once.
    run("var once = function () { seen.push('once'); }; mraid.addEventListener('stateChange', once);"
        "mraid.removeEventListener('stateChange', once); mraid.removeEventListener('error');"
        "window.mraidbridge.fireChangeEvent({ state: 'default' }); mraid.open();");
    EXPECT_EQ(seen(), "stateChange:default");
    settle();
    EXPECT_EQ(recorder->loads, std::vector<std::string>{"mraid://setCurrentPosition"});
}

// The ORMMA interface through the ready sequence: the state object's events, the ready routine
// 20 ms after the first state, the feature table it names, and the checks it makes itself.
TEST_F(CdInjectedScriptsTest, OrmmaBecomesReadyAfterTwentyMillisecondsWithTheNamedFeatures)
{
    Testing::ManualClock clock;
    load("<script>var readyCalls = 0; function ORMMAReady() { readyCalls++; }</script><p>ad</p>");
    EXPECT_EQ(run("ormma.getVersion() + ' ' + ormma.getState() + ' ' + ormma.getPlacementType()"),
              "1.1.0 unknown inline");
    listen("ormma", {"ready", "stateChange", "networkChange", "sizeChange", "screenChange",
                     "orientationChange", "viewableChange", "error", "assetReady", "assetRemoved"});
    readySequence();
    EXPECT_EQ(seen(),
              "stateChange:default | networkChange:true,wifi | sizeChange:320,50 | screenChange:320,480 | "
              "orientationChange:0");
    EXPECT_EQ(run("readyCalls"), "0");
    clock.advanceAndRun(0.02);
    EXPECT_EQ(seen(), "stateChange:default | ready:");
    EXPECT_EQ(run("readyCalls"), "1");
    clock.advanceAndRun(0.1);
    EXPECT_EQ(seen(), "");
    EXPECT_EQ(run("readyCalls"), "1");

    // Only "level-1" and "screen" are supported now; the others answer the error event only.
    EXPECT_EQ(run("[ormma.supports('level-1'), ormma.supports('screen'), ormma.supports('size'), "
                  "ormma.supports('video'), ormma.isViewable()].join()"),
              "true,true,false,false,true");
    EXPECT_EQ(run("ormma.playVideo('http://127.0.0.1/v.mp4'); ormma.makeCall('1'); ormma.getNetwork()"),
              "wifi");
    EXPECT_EQ(run("JSON.stringify([ormma.getSize(), ormma.getMaxSize(), ormma.getScreenSize(), "
                  "ormma.getDefaultPosition()])"),
              "[{\"width\":320,\"height\":50},{\"width\":320,\"height\":480},{\"width\":320,\"height\":480},"
              "{\"x\":0,\"y\":0,\"width\":320,\"height\":50}]");
    // Its own checks: sizes, the hidden state, device assets.
    run("ormma.resize(321, 50); ormma.resize('a', 50); ormma.resize(320, 50); ormma.show();"
        "ormma.expand({x: -1, y: 0, width: 10, height: 10});"
        "ormma.addAsset('ormma://photo', 'p'); ormma.addAsset('http://127.0.0.1/i.png', 'i');");
    const char* own =
        "error:Method not supported by this client.,playVideo | error:Method not supported by this "
        "client.,makeCall | error:Method not supported by this client.,getNetwork | "
        "error:Requested size must be numeric values between 0 and maxSize.,resize | "
        "error:Requested size must be numeric values between 0 and maxSize.,resize | "
        "error:Requested size equals current size.,resize | error:Ad is currently visible.,show | "
        "error:Expand dimensions must be numeric values of at least 0.,expand | "
        "error:Native device assets not supported by this client.,addAsset | assetReady:i";
    EXPECT_EQ(seen(), own);
    EXPECT_EQ(run("ormma.getAssetURL('i') + ' ' + ormma.getAssetURL('p')"), "http://127.0.0.1/i.png null");
    run("ormma.removeAllAssets()");
    EXPECT_EQ(seen(), "assetRemoved:i");
    settle();
    EXPECT_TRUE(recorder->loads.empty());

    // The native side's error text arrives as it was written, apostrophe and all.
    run("window.ormmaview.fireChangeEvent( { state: 'hidden', size: { width: 0, height: 0 } } );");
    run("window.ormmaview.fireErrorEvent( " + WebKit::scriptLiteral("Cannot hide if we're already hidden.") +
        ", 'hide' );");
    run("ormma.hide()");
    EXPECT_EQ(seen(),
              "stateChange:hidden | sizeChange:0,0 | error:Cannot hide if we're already hidden.,hide | "
              "error:Ad is currently hidden.,hide");
}

// A page whose address is no banner request is interstitial to ORMMA; the expanded copy's page
// stays "expanded" when the ready routine runs.
TEST_F(CdInjectedScriptsTest, TheExpandedCopyStaysExpandedAndAFullScreenPageIsInterstitial)
{
    Testing::ManualClock clock;
    load("<p>ad</p>", FullScreenURL);
    listen("ormma", {"ready", "stateChange"});
    listen("mraid", {"stateChange"});
    run("window.ormmaview.fireChangeEvent( { state: 'expanded' } );");
    run("window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    clock.advanceAndRun(0.02);
    EXPECT_EQ(seen(), "stateChange:expanded | stateChange:expanded | stateChange:expanded | ready:");
    EXPECT_EQ(run("ormma.getState() + ' ' + mraid.getState() + ' ' + ormma.getPlacementType()"),
              "expanded expanded interstitial");
}

// On an iOS device the page's console lines become "ios-log:" frame loads.
TEST_F(CdInjectedScriptsTest, ConsoleLinesBecomeIosLogLoads)
{
    load("<script>console.log('ready');</script><p>ad</p>");
    ASSERT_TRUE(loaded(1));
    run("console.debug('d'); console.info('i', 2); console.warn('w'); console.error('e');");
    ASSERT_TRUE(loaded(5));
    settle();
    EXPECT_EQ(recorder->loads,
              (std::vector<std::string>{"ios-log:%20ready", "ios-log:%20d", "ios-log:%20i%202",
                                        "ios-log:%20w", "ios-log:%20e"}));
    EXPECT_EQ(run("document.getElementsByTagName('iframe').length"), "0");
}

// The skip and close elements are brought to the front and laid out again, one pixel wider for
// a tick, as the page loads and every 500 ms twenty times.
TEST_F(CdInjectedScriptsTest, TheSkipButtonReflowBringsSkipAndCloseToTheFront)
{
    Testing::ManualClock clock;
    load("<div id='cdSkip' style='width: 40px'>Skip</div><div id='cdClose' style='width: 30px'>X</div>");
    // The page's timers that fell due run on as many passes of the loop as the pages' share of a
    // turn takes, many on a busy machine: the loop passes until the page shows `expected` (a
    // bounded number of them), then fifty more, in which nothing more may change.
    auto settle = [&](const std::string& script, const std::string& expected) {
        for (int pass = 0; pass < 5000 && run(script) != expected; ++pass)
            Testing::ManualClock::runMainPending();
        for (int pass = 0; pass < 50; ++pass)
            Testing::ManualClock::runMainPending();
        EXPECT_EQ(run(script), expected);
    };
    run("var s = document.getElementById('cdSkip'); var c = document.getElementById('cdClose');");
    settle("s.style.zIndex + ' ' + c.style.zIndex + ' ' + s.style.width + ' ' + c.style.width",
           "2147483646 2147483646 40px 30px");
    run("s.style.zIndex = '1'; cd_SkipDOMReady();");
    EXPECT_EQ(run("s.style.zIndex + ' ' + s.style.width + ' ' + c.style.width"), "2147483646 41px 31px");
    settle("s.style.width + ' ' + c.style.width", "40px 30px");
    // Every 500 ms, twenty times. The clock moves on once each run came: a turn the pages' work
    // took on a busy machine would have runs skipped, as a browser skips them, were it moved on
    // meanwhile.
    for (int count = 2; count <= 21; ++count) {
        clock.advanceAndRun(0.5);
        settle("cdSkipIntervalCount", std::to_string(count));
    }
    clock.advanceAndRun(1);
    settle("cdSkipIntervalCount", "21");
}

} // namespace CdInjectedScriptsTests
