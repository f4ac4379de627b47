// The click-through browser against loopback pages, driven by the touch driver: its window and
// bar, "back" and "close", later click-throughs in the same window, store links handed to the ad,
// addresses that are no web pages, failed loads, the loading cover and the window's removal.
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/URLRequest.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace ExternalBrowserTests {

constexpr auto Wait = std::chrono::seconds(10);
using AdEventDoubles::Calls;

// An ad that writes what the browser tells it into `calls`, with whether the browser view was on
// the screen at that moment; it can pass the closing on to the ad view's own handling.
class BrowserAd : public AdEventDoubles::Ad {
public:
    explicit BrowserAd(std::shared_ptr<Calls> calls) : Ad(calls), m_calls(std::move(calls)) {}

    bool openUrlInNativeBrowser(const std::string& url) override
    {
        m_calls->push_back("native:" + url);
        return nativeOpens;
    }
    void externalAdWillClose() override { m_calls->push_back("willClose:" + onScreen()); }
    void externalAdDidClose() override
    {
        m_calls->push_back("didClose:" + onScreen());
        if (passesClosingOn)
            ZorvelAd::externalAdDidClose();
    }

    bool nativeOpens = true;
    bool passesClosingOn = false;

private:
    std::string onScreen() const
    {
        auto window = ZorvelAdExternalViewController::window();
        auto shown = window ? window->rootViewController()->view() : nullptr;
        return shown && shown->window() ? "shown" : "gone";
    }
    std::shared_ptr<Calls> m_calls;
};

class ZorvelAdExternalBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        for (const auto& [path, body] : std::vector<std::pair<std::string, std::string>>{
                 {"/one", "<a href='/two'>Two</a>"}, {"/two", "<p>Second</p>"}, {"/three", "<p>Third</p>"}})
            servePage(path, body);
        server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body>" + std::string(4096, ' ') + "</body></html>", "text/html");
            w.setThrottle(16, std::chrono::milliseconds(100));
        });
        server.on("GET", "/gone", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.drop(); });
        ASSERT_TRUE(server.start());
        appWindow = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        appWindow->makeKeyAndVisible();
        ZorvelAdOperations::slot().install(operations);
        auto unit = std::make_shared<ZorvelAdUnit>();
        unit->addAdFrame(AdEventDoubles::frame(1, "g0"));
        ad->setAdSpace("S");
        ad->addAdUnit(unit);
    }
    void TearDown() override
    {
        ZorvelAd::removeExtAdWindow();
        ZorvelAdOperations::slot().install(nullptr);
    }

    void servePage(const std::string& path, const std::string& body)
    {
        server.on("GET", path, [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body>" + body + "</body></html>", "text/html");
        });
    }
    // A click-through of the ad to a path of the server (or an address as it is).
    void open(const std::string& address)
    {
        ad->openUrlInExternalWebView(URLRequest::requestWithURL(
            *URL::fromString(address.starts_with("/") ? server.url(address) : address)));
    }
    std::shared_ptr<ZorvelAdExternalWebView> browser() const
    {
        auto window = ZorvelAdExternalViewController::window();
        return window
                   ? std::dynamic_pointer_cast<ZorvelAdExternalWebView>(window->rootViewController()->view())
                   : nullptr;
    }
    std::shared_ptr<UIKit::WebView> page() const { return browser()->webView(); }
    std::string shownPath() const
    {
        auto request = page()->request();
        return request && request->url() ? request->url()->path() : std::string();
    }
    // Waits until the page view shows `path`, loaded.
    bool shows(const std::string& path)
    {
        return RunLoop::main().runUntil([&] { return !page()->isLoading() && shownPath() == path; }, Wait);
    }
    // Lets the main loop run until it is idle: what was refused has had its chance to load.
    void settle()
    {
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    std::string pageText() const
    {
        return page()->stringByEvaluatingJavaScriptFromString("document.body.innerHTML");
    }
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.path);
        return paths;
    }

    Testing::HttpServer server;
    Testing::LogCapture log;
    std::shared_ptr<UIKit::Window> appWindow;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);
    std::shared_ptr<BrowserAd> ad = std::make_shared<BrowserAd>(calls);
};

TEST_F(ZorvelAdExternalBrowserTest, AClickThroughOpensInAWindowAboveTheStatusBarWithBackAndClose)
{
    // Before any click-through there is no window to remove.
    ZorvelAd::removeExtAdWindow();
    EXPECT_TRUE(appWindow->isKeyWindow());

    open("/one");
    auto window = ZorvelAdExternalViewController::window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->windowLevel(), UIKit::WindowLevelStatusBar + 2);
    ASSERT_TRUE(shows("/one"));

    const CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    EXPECT_EQ(browser()->frame(), screen);
    EXPECT_EQ(browser()->navigationBar()->frame(), (CoreGraphics::Rect{0, 0, screen.width(), 44}));
    // The page view starts a tenth of a point below the bar.
    EXPECT_DOUBLE_EQ(page()->frame().minY(), 44.1);
    EXPECT_EQ(page()->frame().width(), screen.width());
    auto item = browser()->navigationBar()->topItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "");
    EXPECT_EQ(item->leftBarButtonItem()->title(), "back");
    EXPECT_EQ(item->rightBarButtonItem()->title(), "close");

    UIKit::TouchDriver touch;
    ASSERT_TRUE(touch.tapLink("Two").ok);
    ASSERT_TRUE(shows("/two"));
    ASSERT_TRUE(touch.tapLabel("back").ok);
    ASSERT_TRUE(shows("/one"));
    // On the first page "back" does nothing.
    server.clearRequests();
    ASSERT_TRUE(touch.tapLabel("back").ok);
    settle();
    EXPECT_EQ(shownPath(), "/one");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ZorvelAdExternalBrowserTest, ALaterClickThroughStopsThePageAndLoadsInTheSameWindow)
{
    open("/slow");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, Wait));
    ASSERT_TRUE(page()->isLoading());
    auto window = ZorvelAdExternalViewController::window();
    auto firstBrowser = browser();

    auto other = std::make_shared<BrowserAd>(calls);
    other->openUrlInExternalWebView(URLRequest::requestWithURL(*URL::fromString(server.url("/three"))));
    EXPECT_EQ(ZorvelAdExternalViewController::window(), window);
    EXPECT_EQ(browser(), firstBrowser);
    EXPECT_EQ(browser()->ad(), other);
    ASSERT_TRUE(shows("/three"));
    EXPECT_NE(pageText().find("Third"), std::string::npos);
}

TEST_F(ZorvelAdExternalBrowserTest,
       CloseTakesTheBrowserOffTheScreenBetweenTheAdsTwoCallsAndTheWindowStaysUntilRemoved)
{
    open("/one");
    ASSERT_TRUE(shows("/one"));
    ASSERT_TRUE(UIKit::TouchDriver().tapLabel("close").ok);
    EXPECT_EQ(*calls, (Calls{"willClose:shown", "didClose:gone"}));
    auto window = ZorvelAdExternalViewController::window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());

    // Another click-through shows the browser again in the same window.
    open("/two");
    EXPECT_EQ(ZorvelAdExternalViewController::window(), window);
    ASSERT_TRUE(shows("/two"));
    EXPECT_TRUE(browser()->window());
    // The application resigning active takes it off the screen, telling nobody.
    calls->clear();
    NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(browser()->window());
    EXPECT_TRUE(calls->empty());

    // Removing the window gives the key role back; twice is harmless.
    std::weak_ptr<UIKit::Window> gone = window;
    window.reset();
    ZorvelAd::removeExtAdWindow();
    EXPECT_FALSE(ZorvelAdExternalViewController::window());
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(appWindow->isKeyWindow());
    ZorvelAd::removeExtAdWindow();
    ZorvelAdExternalViewController::removeWindow();
    EXPECT_TRUE(appWindow->isKeyWindow());
}

TEST_F(ZorvelAdExternalBrowserTest, TheAdViewsOwnClosingRemovesTheWindowAndFiresAdWillClose)
{
    ad->passesClosingOn = true;
    open("/one");
    ASSERT_TRUE(shows("/one"));
    std::weak_ptr<UIKit::Window> window = ZorvelAdExternalViewController::window();
    ASSERT_TRUE(UIKit::TouchDriver().tapLabel("close").ok);
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(appWindow->isKeyWindow());
    ASSERT_EQ(operations->logged.size(), 1u);
    EXPECT_EQ(operations->logged[0].guid, "g0");
    EXPECT_EQ(operations->logged[0].event->eventName(), "adWillClose");

    // A new click-through makes a new browser and window.
    open("/two");
    ASSERT_TRUE(ZorvelAdExternalViewController::window());
    ASSERT_TRUE(shows("/two"));
}

TEST_F(ZorvelAdExternalBrowserTest, StoreLinksAreHandedToTheAdOncePerTouchAndNeverLoadHere)
{
    servePage("/links", "<a href='https://apps.store.test/app/id42'>Web</a> "
                        "<a href='itms-apps://store.test/app/id7'>Scheme</a>");
    open("/links");
    ASSERT_TRUE(shows("/links"));
    UIKit::TouchDriver touch;
    ASSERT_TRUE(touch.tapLink("Web").ok);
    ASSERT_TRUE(touch.tapLink("Scheme").ok);
    settle();
    EXPECT_EQ(*calls,
              (Calls{"native:https://apps.store.test/app/id42", "native:itms-apps://store.test/app/id7"}));
    EXPECT_EQ(shownPath(), "/links");

    // A page that sends itself to the store with no new touch is refused.
    calls->clear();
    page()->stringByEvaluatingJavaScriptFromString("location.href='itms-apps://store.test/app/id9';");
    settle();
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(shownPath(), "/links");

    // A store address as the click-through itself goes to the ad at once.
    open("https://store.test/app/id5");
    settle();
    EXPECT_EQ(*calls, Calls{"native:https://store.test/app/id5"});
    EXPECT_EQ(shownPath(), "/links");
}

TEST_F(ZorvelAdExternalBrowserTest, AnAddressThatIsNoWebPageFailsToLoadLikeAnUnloadablePage)
{
    const std::string file = Sandbox::temporaryDirectory() + "/secret.html";
    ASSERT_TRUE(Data::fromString("<p>SECRET-FILE</p>").writeToFile(file, true));
    // Without "http" in it the address is first offered to the ad as an application link, which
    // the system does not open; with it the ad is not asked. Either way it must not load here.
    ad->nativeOpens = false;
    const std::vector<std::string> addresses{"file://" + file, "file://" + file + "?http",
                                             "data:text/html,%3Cp%3ESECRET-DATA%3C/p%3Ehttp"};

    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        open(address);
        settle();
        EXPECT_EQ(pageText().find("SECRET"), std::string::npos);
        EXPECT_FALSE(page()->isLoading());
    }
}

TEST_F(ZorvelAdExternalBrowserTest, APageThatFailsStaysAsShownAndOnlyAFinishedLoadTakesTheCoverAway)
{
    open("/one");
    ASSERT_TRUE(shows("/one"));
    browser()->showLoadingView(page());
    auto cover = browser()->loadingView();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->superview(), page());
    EXPECT_EQ(cover->frame().size, page()->bounds().size);
    ASSERT_TRUE(browser()->spinner());
    EXPECT_EQ(browser()->spinner()->frame().size, (CoreGraphics::Size{25, 25}));
    EXPECT_TRUE(browser()->spinner()->isAnimating());
    // A second cover is not made.
    browser()->showLoadingView(page());
    EXPECT_EQ(browser()->loadingView(), cover);

    open("/gone");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !page()->isLoading(); }, Wait));
    EXPECT_NE(pageText().find("Two"), std::string::npos);
    EXPECT_EQ(browser()->loadingView(), cover);
    EXPECT_TRUE(ZorvelAdExternalViewController::window()->isKeyWindow());

    open("/two");
    ASSERT_TRUE(shows("/two"));
    EXPECT_FALSE(browser()->loadingView());
    EXPECT_FALSE(cover->superview());
}

TEST_F(ZorvelAdExternalBrowserTest, OnAPhoneAVideoAdsClickThroughTurnsToLandscapeOnly)
{
    struct Case {
        const char* name;
        System::DeviceProfile device;
        int32_t binding;
        UIKit::InterfaceOrientationMask mask;
    };
    const std::vector<Case> cases{
        {"phone, video", System::DeviceProfile::phone(), 3, UIKit::InterfaceOrientationMaskLandscape},
        {"phone, web", System::DeviceProfile::phone(), 1, UIKit::InterfaceOrientationMaskAll},
        {"tablet, video", System::DeviceProfile::tablet(), 3, UIKit::InterfaceOrientationMaskAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System::DeviceProfile::setCurrent(c.device);
        auto unit = std::make_shared<ZorvelAdUnit>();
        unit->addAdFrame(AdEventDoubles::frame(c.binding, "v"));
        auto videoAd = std::make_shared<BrowserAd>(calls);
        videoAd->addAdUnit(unit);
        auto controller = ZorvelAdExternalViewController::initWithAd(
            videoAd, URLRequest::requestWithURL(*URL::fromString(server.url("/one"))));
        EXPECT_EQ(controller->supportedInterfaceOrientations(), c.mask);
        ZorvelAdExternalViewController::removeWindow();
    }
}

} // namespace ExternalBrowserTests
