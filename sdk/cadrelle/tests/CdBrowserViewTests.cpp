// The rich-media kit's in-app browser against loopback pages: its layout and bundled button
// images, the buttons acting while a page loads, telephone and store hand-overs, tracking links
// followed in the background to the store or to an ordinary site, failed loads, rotation with
// the status bar, inline video and a movie its page plays.
#include "sdk/cadrelle/CdBrowserView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CdBundledImages.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestBundle.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Foundation;

namespace CdBrowserViewTests {

constexpr auto Wait = std::chrono::seconds(10);

struct Finish {
    bool dontRefresh;
};

class Delegate : public CdBrowserViewDelegate {
public:
    void cdBrowserViewDidFinish(CdBrowserView&, bool dontRefresh) override
    {
        finishes.push_back({dontRefresh});
    }
    std::vector<Finish> finishes;
};

class CdBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        auto page = [](std::string body) {
            return [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                w.setBody("<html><body>" + body + "</body></html>", "text/html");
            };
        };
        server.on("GET", "/one", page("<a href='/two'>Two</a>"));
        server.on("GET", "/two", page("<p>Second</p>"));
        server.on("GET", "/site", page("<p>A site</p>"));
        server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body>" + std::string(4096, ' ') + "</body></html>", "text/html");
            w.setThrottle(16, std::chrono::milliseconds(100));
        });
        server.on("GET", "/gone", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.drop(); });
        // A tracking link: three redirects, then the store's web page or an ordinary site.
        server.on("GET", "/track", [this](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            w.redirect(302, server.url("/hop1?" + r.query));
        });
        server.on("GET", "/hop1", [this](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            w.redirect(302, server.url("/hop2?" + r.query));
        });
        server.on("GET", "/hop2", [this](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            w.redirect(302, r.query.ends_with("to=site")
                                ? server.url("/site")
                                : std::string("https://") + "store.test/app/id42?mt=8");
        });
        ASSERT_TRUE(server.start());
        window = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }

    std::shared_ptr<CdBrowserView> open(const std::string& path)
    {
        auto browser = Object::create<CdBrowserView>(window->bounds());
        browser->setDelegate(delegate);
        window->addSubview(browser);
        browser->loadUrl(*URL::fromString(server.url(path)));
        return browser;
    }
    // Shows a page of links and waits for it.
    std::shared_ptr<CdBrowserView> openLinks(const std::string& links)
    {
        const std::string path = "/links" + std::to_string(++m_pages);
        server.on("GET", path, [links](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body>" + links + "</body></html>", "text/html");
        });
        auto browser = open(path);
        EXPECT_TRUE(settled(browser));
        return browser;
    }
    bool settled(const std::shared_ptr<CdBrowserView>& browser)
    {
        return RunLoop::main().runUntil([&] { return !browser->cdWebView()->isLoading(); }, Wait);
    }
    bool finished()
    {
        return RunLoop::main().runUntil([&] { return !delegate->finishes.empty(); }, Wait);
    }
    // What the browser asked the system to open since the last call of forget().
    std::vector<std::string> opened() const
    {
        const auto& all = UIKit::Application::sharedApplication()->openedURLs();
        std::vector<std::string> urls;
        for (size_t i = m_openedBefore; i < all.size(); ++i)
            urls.push_back(all[i].absoluteString());
        return urls;
    }
    void forget()
    {
        m_openedBefore = UIKit::Application::sharedApplication()->openedURLs().size();
        delegate->finishes.clear();
        server.clearRequests();
    }
    size_t requestsFor(const std::string& path) const
    {
        size_t count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }

    Testing::HttpServer server;
    Testing::LogCapture log;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    size_t m_openedBefore = 0;
    int m_pages = 0;
};

TEST_F(CdBrowserTest, TheBrowserIsLaidOutWithTheKitsOwnButtonImagesAndNoFetch)
{
    server.onPrefix("GET", "/m2m-statics/",
                    [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    auto browser = Object::create<CdBrowserView>(CoreGraphics::Rect{0, 0, 320, 480});
    EXPECT_EQ(browser->autoresizingMask(), 18u);
    EXPECT_EQ(browser->cdWebView()->frame(), (CoreGraphics::Rect{0, 0, 320, 430}));
    EXPECT_EQ(browser->cdWebView()->autoresizingMask(), 18u);
    EXPECT_TRUE(browser->cdWebView()->allowsInlineMediaPlayback());
    EXPECT_TRUE(browser->cdWebView()->mediaPlaybackRequiresUserAction());
    EXPECT_EQ(browser->toolbar()->frame(), (CoreGraphics::Rect{0, 430, 320, 50}));
    EXPECT_EQ(browser->toolbar()->autoresizingMask(), 47u);

    struct Case {
        std::shared_ptr<UIKit::Button> button;
        const char* image;
        CoreGraphics::Rect frame;
    };
    for (const Case& c : std::vector<Case>{{browser->backButton(), "cd_back", {1, 442, 27, 25}},
                                           {browser->forwardButton(), "cd_forward", {50, 442, 27, 25}},
                                           {browser->refreshButton(), "cd_refresh", {100, 442, 27, 25}},
                                           {browser->closeButton(), "cd_close", {270, 442, 27, 25}}}) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(c.button->frame(), c.frame);
        EXPECT_EQ(c.button->autoresizingMask(), 45u);
        auto image = c.button->imageForState(UIKit::ControlStateNormal);
        ASSERT_TRUE(image);
        // The phone's retina screen takes the "@2x" file: 54 x 50 pixels for 27 x 25 points.
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->size(), (CoreGraphics::Size{27, 25}));
    }
    ASSERT_TRUE(CdBundledImages::imageNamed("cd_x"));
    EXPECT_FALSE(CdBundledImages::imageNamed("cd_missing"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CdBrowserTest, TheButtonsActWhileAPageLoads)
{
    auto browser = open("/one");
    ASSERT_TRUE(settled(browser));
    ASSERT_TRUE(UIKit::TouchDriver().tapLink("Two").ok);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return requestsFor("/two") == 1 && !browser->cdWebView()->isLoading(); }, Wait));

    UIKit::TouchDriver touch;
    ASSERT_TRUE(touch.tapView(browser->backButton()).ok);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return browser->cdWebView()->canGoForward(); }, Wait));
    EXPECT_EQ(browser->cdWebView()->request()->url()->path(), "/one");
    ASSERT_TRUE(touch.tapView(browser->forwardButton()).ok);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return browser->cdWebView()->canGoBack() && !browser->cdWebView()->isLoading(); }, Wait));
    EXPECT_EQ(browser->cdWebView()->request()->url()->path(), "/two");
    const size_t before = requestsFor("/two");
    ASSERT_TRUE(touch.tapView(browser->refreshButton()).ok);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return requestsFor("/two") > before; }, Wait));

    // A page still arriving: close stops it and lets the banner's reload start again.
    browser->loadUrl(*URL::fromString(server.url("/slow")));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return requestsFor("/slow") == 1; }, Wait));
    ASSERT_TRUE(browser->cdWebView()->isLoading());
    ASSERT_TRUE(touch.tapView(browser->closeButton()).ok);
    EXPECT_FALSE(browser->cdWebView()->isLoading());
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_FALSE(delegate->finishes[0].dontRefresh);
}

TEST_F(CdBrowserTest, HandOversGoToTheSystemAndCloseTheBrowser)
{
    struct Case {
        const char* name;
        std::string link;
        std::vector<std::string> opened;
        bool dontRefresh;
        std::vector<std::string> requested;
    };
    const std::vector<Case> cases{
        {"tel", "tel:5550100", {"tel:5550100"}, false, {}},
        {"store scheme", "itms-apps://store.test/app/id7", {"itms-apps://store.test/app/id7"}, true, {}},
        {"tracking link to the store",
         server.url("/track?via=store.test"),
         {"itms-apps://store.test/app/id42"},
         true,
         {"/track", "/hop1", "/hop2"}},
        {"tracking link to a site",
         server.url("/track?via=store.test&to=site"),
         {server.url("/site")},
         true,
         {"/track", "/hop1", "/hop2", "/site"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto browser = openLinks("<a href='" + c.link + "'>Go</a>");
        forget();
        ASSERT_TRUE(UIKit::TouchDriver().tapLink("Go").ok);
        ASSERT_TRUE(finished());
        ASSERT_EQ(delegate->finishes.size(), 1u);
        EXPECT_EQ(delegate->finishes[0].dontRefresh, c.dontRefresh);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return opened().size() >= c.opened.size(); }, Wait));
        EXPECT_EQ(opened(), c.opened);
        std::vector<std::string> requested;
        for (const auto& request : server.requests())
            requested.push_back(request.path);
        EXPECT_EQ(requested, c.requested);
        browser->removeFromSuperview();
    }
}

TEST_F(CdBrowserTest, ATelephoneLinkClosesTheBrowserATenthOfASecondAfterTheHandOver)
{
    Testing::ManualClock clock;
    auto browser = openLinks("<a href='tel:5550100'>Call</a>");
    forget();
    ASSERT_TRUE(UIKit::TouchDriver().tapLink("Call").ok);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !opened().empty(); }, Wait));
    clock.advanceAndRun(0.09);
    EXPECT_TRUE(delegate->finishes.empty());
    clock.advanceAndRun(0.02);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_FALSE(delegate->finishes[0].dontRefresh);
}

TEST_F(CdBrowserTest, APageThatLeavesOnItsOwnIsRefused)
{
    auto browser =
        openLinks("<script>setTimeout(function(){ location.href = 'tel:5550100'; }, 10);</script>");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return browser->cdBrowserUrlStr() == "tel:5550100"; }, Wait));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(delegate->finishes.empty());
}

TEST_F(CdBrowserTest, AFailedLoadClosesAndHandsTheAddressToTheSystem)
{
    auto browser = open("/gone");
    ASSERT_TRUE(finished());
    EXPECT_FALSE(delegate->finishes[0].dontRefresh);
    EXPECT_EQ(opened(), (std::vector<std::string>{server.url("/gone")}));
}

// Frames of a page in the browser that keep going where no frame loads (a telephone, a text
// message, the store, a dropped connection) hand nothing to the system without a touch of the
// page, however often they fail; the refusal is logged once for the page.
TEST_F(CdBrowserTest, FramesFailingInAPageHandNothingToTheSystemWithoutATouch)
{
    Testing::ManualClock clock;
    auto browser =
        openLinks("<script>var n = 0; setInterval(function () {"
                  " var f = document.createElement('iframe'); f.src = ['tel:5550100', 'sms:5550100',"
                  " 'itms-apps://apps.store.test/app/id1', 'itms-apps://elsewhere.test/app/id2',"
                  " '/gone'][n++ % 5]; document.body.appendChild(f); }, 50);</script>");
    forget();
    for (int step = 0; step < 40; ++step) {
        clock.advanceAndRun(0.05);
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    EXPECT_GE(requestsFor("/gone"), 1u);
    EXPECT_TRUE(opened().empty());
    size_t refusals = 0;
    for (const std::string& line : log.lines())
        refusals += line.find("refused") != std::string::npos;
    EXPECT_EQ(refusals, 1u);
}

TEST_F(CdBrowserTest, TheStatusBarTurnsAndShortensTheBrowser)
{
    auto browser = Object::create<CdBrowserView>(window->bounds());
    window->addSubview(browser);
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarOrientation(UIKit::InterfaceOrientationPortraitUpsideDown);
    EXPECT_EQ(browser->frame(), (CoreGraphics::Rect{0, 0, 320, 460}));
    EXPECT_EQ(browser->transform(), CoreGraphics::AffineTransform::rotation(std::numbers::pi));
    application->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    EXPECT_EQ(browser->frame(), (CoreGraphics::Rect{0, 20, 320, 460}));
    EXPECT_EQ(browser->transform(), CoreGraphics::AffineTransform::rotation(0));
    // A device turn puts it back at the origin, its size kept.
    UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationPortraitUpsideDown);
    EXPECT_EQ(browser->frame(), (CoreGraphics::Rect{0, 0, 320, 460}));
}

TEST_F(CdBrowserTest, AnApplicationWhoseControllersPlaceTheStatusBarLeavesItsRoomAlone)
{
    for (bool controllerBased : {true, false}) {
        SCOPED_TRACE(controllerBased);
        Bundle::setMainBundlePath(Testing::TestBundle::make(
            controllerBased ? "based" : "global",
            Dictionary{{"UIViewControllerBasedStatusBarAppearance", Value(controllerBased)}}));
        auto browser = Object::create<CdBrowserView>(window->bounds());
        window->addSubview(browser);
        UIKit::Application::sharedApplication()->setStatusBarOrientation(
            controllerBased ? UIKit::InterfaceOrientationPortraitUpsideDown
                            : UIKit::InterfaceOrientationPortrait);
        EXPECT_EQ(browser->frame(),
                  (controllerBased ? window->bounds() : CoreGraphics::Rect{0, 20, 320, 460}));
        browser->removeFromSuperview();
    }
}

TEST_F(CdBrowserTest, InlineVideoGoesFullScreenInsideTheBrowserUntilItLeaves)
{
    struct Case {
        const char* systemVersion;
        std::string enter, exit; // empty: the browser listens to neither spelling
    };
    const std::string enter = MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification;
    const std::string exit = MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification;
    const std::string misspeltEnter = "UIMoviePlayerControllerDidEnterFullcreenNotification";
    const std::string misspeltExit = "UIMoviePlayerControllerDidExitFullcreenNotification";
    auto& center = NotificationCenter::defaultCenter();
    for (const Case& c : std::vector<Case>{{"6.1", enter, exit},
                                           {"4.3", enter, exit},
                                           {"4.2", misspeltEnter, misspeltExit},
                                           {"4.1", "", ""}}) {
        SCOPED_TRACE(c.systemVersion);
        auto profile = System::DeviceProfile::phone();
        profile.systemVersion = c.systemVersion;
        System::DeviceProfile::setCurrent(profile);
        auto browser = Object::create<CdBrowserView>(window->bounds());
        auto player = MediaPlayer::MoviePlayerController::create(std::nullopt);
        for (const std::string& name : {enter, misspeltEnter}) {
            center.post(name, Value(player));
            EXPECT_EQ(player->view()->superview(), name == c.enter ? browser : nullptr) << name;
            for (const std::string& leave : {exit, misspeltExit})
                center.post(leave, Value(player));
            EXPECT_EQ(player->view()->superview(), nullptr);
        }
        // Closed, it no longer listens.
        browser->done(false);
        center.post(enter, Value(player));
        center.post(misspeltEnter, Value(player));
        EXPECT_EQ(player->view()->superview(), nullptr);
    }
}

TEST_F(CdBrowserTest, AMovieThePagePlaysFullScreenLeavesTheBrowserOpen)
{
    const std::string movie = MovieFixtures::movie(1);
    server.on("GET", "/clip.mp4", [movie](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        w.setBody(movie, "video/mp4");
        w.applyRange(r);
    });
    auto browser = open("/one");
    ASSERT_TRUE(settled(browser));
    // The browser's media needs a user action: the page's movie plays for a touch of the page.
    browser->cdWebView()->notifyUserActivation();
    browser->cdWebView()->stringByEvaluatingJavaScriptFromString("location.href = '/clip.mp4'");
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return browser->cdWebView()->moviePlayer() && !browser->cdWebView()->isLoading(); }, Wait));
    Testing::ManualClock::runMainPending();
    EXPECT_TRUE(delegate->finishes.empty());
    EXPECT_TRUE(opened().empty());
}

} // namespace CdBrowserViewTests
