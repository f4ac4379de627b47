// The rich-media ad view against creatives a loopback server answers: the outcome table on
// banners and full-screen ads, the page it assembles, the client id a page hands out, frames,
// sizes, link taps into the kit's browser, the skip link, failures, a movie the page plays, and
// that a dropped banner takes everything of it along.
#include "sdk/cadrelle/tests/CdAdViewFixture.h"

#include "platform/media/MoviePlayerController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/uikit/TouchDriver.h"

using namespace CdAdViewTesting;

namespace {

struct OutcomeCase {
    const char* error;
    std::vector<std::string> callbacks;
    bool fullScreenKept;
};

} // namespace

TEST_F(CdAdViewTest, TheOutcomeTableOnBannersAndFullScreenAds)
{
    const std::vector<OutcomeCase> cases = {
        {"OK", {"CdAdReceived"}, true},
        {"House Ad", {"CdDefaultAdReceived"}, true},
        {"Internal Error", {"CdAdFailed"}, false},
        {"Invalid Input", {"CdAdFailed"}, false},
        {"Unknown AppID", {"CdDefaultAdReceived"}, false},
        {"ok", {}, true},
        {"", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.error + "\"");
        serve("/ad", creative({.error = c.error}));

        auto banner = makeAd({.type = CdAdTypeBanner});
        auto view = banner.controller->adView();
        load(view, "/ad");
        ASSERT_TRUE(readyRan(view));
        EXPECT_EQ(events->names, c.callbacks);
        EXPECT_EQ(view->error(), c.error);
        ASSERT_TRUE(view->cdTimer()) << "a banner reloads whatever its page answered";
        EXPECT_TRUE(view->cdTimer()->isValid());
        banner.ad->removeFromSuperview();
        events->names.clear();

        auto full = makeAd({.type = CdAdTypeFullScreen});
        ASSERT_TRUE(full.controller->cdWindow());
        EXPECT_EQ(application()->keyWindow(), full.controller->cdWindow());
        EXPECT_TRUE(window->isHidden()) << "the application's window steps back";
        EXPECT_EQ(full.controller->cdWindow()->windowLevel(), UIKit::WindowLevelStatusBar + 1);
        auto screenView = full.controller->fsView();
        load(screenView, "/ad");
        ASSERT_TRUE(readyRan(screenView));
        std::vector<std::string> expected = c.callbacks;
        if (!c.fullScreenKept)
            expected.insert(expected.end(), {"CdAppShouldResume", "CdDismissScreen"});
        EXPECT_EQ(events->names, expected);
        EXPECT_FALSE(screenView->cdTimer()) << "a full-screen ad never reloads";
        if (c.fullScreenKept) {
            EXPECT_EQ(application()->keyWindow(), full.controller->cdWindow());
            EXPECT_EQ(screenView->frame(), UIKit::Screen::mainScreen()->bounds());
            full.controller->closeFullScreen();
        } else {
            EXPECT_FALSE(full.controller->cdWindow());
            EXPECT_FALSE(full.controller->fsView());
        }
        EXPECT_EQ(application()->keyWindow(), window) << "the application's window is back";
        EXPECT_FALSE(window->isHidden());
        EXPECT_EQ(application()->windows().size(), 1u) << "the kit's window is gone";
        events->names.clear();
    }
}

TEST_F(CdAdViewTest, ThePageWrapsTheCreativeWholeAndTheRequestCarriesTheUserAgentUnderLimits)
{
    serve("/ad", creative({.body = "<p id='t'>Сериалы — смотрите «Вечер» сегодня</p>"}));
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    auto web = view->cdWebView();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('t').textContent"),
              "Сериалы — смотрите «Вечер» сегодня");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.id"), "cdBody");
    EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/ad")) << "relative to the ad server";
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(request("/ad").header("User-Agent"), UIKit::WebView::userAgent());
    // Placed in its slot by its alignment (centre) at the size the page answered.
    EXPECT_EQ(view->wvFrame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(view->superview(), banner.ad);
}

TEST_F(CdAdViewTest, AnAnswerOfTheWrongKindOrPastItsBodyLimitFailsTheBannerWhichRetries)
{
    server.on("GET", "/missing",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.status = 500; });
    server.on("GET", "/huge", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(CdAdView::AdBodyLimit + 1, Testing::HttpResponse::patternGenerator(), "text/html");
    });
    serve("/bytes",
          std::string("<p>\xff\xfe broken</p><script>function GetCdError(){return 'OK';}</script>"));
    for (const char* path : {"/missing", "/huge"}) {
        SCOPED_TRACE(path);
        auto banner = makeAd({.type = CdAdTypeBanner, .reload = 30});
        auto view = banner.controller->adView();
        load(view, path);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !events->names.empty(); }, Wait));
        EXPECT_EQ(events->names, std::vector<std::string>{"CdAdFailed"});
        ASSERT_TRUE(view->cdTimer());
        EXPECT_TRUE(view->cdWebView()->isHidden()) << "nothing of the answer is shown";
        events->names.clear();
        banner.ad->removeFromSuperview();
    }
    // Bytes that are no UTF-8 show an empty ad: the page and its ready sequence still run.
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/bytes");
    ASSERT_TRUE(readyRan(view));
    EXPECT_TRUE(events->names.empty());
    // Only the injected scripts are there: nothing of the answer, neither its text nor its script.
    EXPECT_EQ(view->cdWebView()->stringByEvaluatingJavaScriptFromString(
                  "document.getElementsByTagName('p').length + ' ' + typeof GetCdError"),
              "0 undefined");
}

TEST_F(CdAdViewTest, AnAdServerThatNeverAnswersFailsTheBannerAtItsTimeLimit)
{
    server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/stall");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requests().size() == 1; }, Wait));
    clock.advanceAndRun(29.5);
    EXPECT_TRUE(events->names.empty());
    clock.advanceAndRun(0.6);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !events->names.empty(); }, Wait));
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdFailed"});
    EXPECT_TRUE(view->cdTimer()) << "it tries again after its reload interval";
}

TEST_F(CdAdViewTest, APageHandingOutAClientIdStoresItAndOneAnsweringNothingChangesNothing)
{
    serve("/ad", creative({.cid = "c777"}));
    serve("/silent", "<p>No answers at all</p>");
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();

    load(view, "/silent");
    ASSERT_TRUE(readyRan(view));
    EXPECT_EQ(banner.controller->cid(), "c-old");
    EXPECT_EQ(sharedCid(), "c-old");

    load(view, "/ad");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return banner.controller->cid() == "c777"; }, Wait));
    EXPECT_EQ(sharedCid(), "c777");
}

TEST_F(CdAdViewTest, APageWithFramesRunsTheReadySequenceOnceWhenTheLastFrameIsIn)
{
    serve("/frame", "<p>frame</p>");
    serve("/ad", creative({.body = "<iframe src='/frame'></iframe><iframe src='/frame?2'></iframe>"}));
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !view->cdWebView()->isLoading(); }, Wait));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdReceived"});
    EXPECT_EQ(view->loadBalance(), 0);
}

TEST_F(CdAdViewTest, ANewAdRunsItsReadySequenceThoughAFrameOfTheLastOneNeverFinished)
{
    server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    serve("/stuck", creative({.body = "<iframe src='/stall'></iframe>"}));
    serve("/ad", creative({}));
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/stuck");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return request("/stall").path == "/stall"; }, Wait));
    Testing::ManualClock::runMainPending();
    EXPECT_GT(view->loadBalance(), 0);
    EXPECT_TRUE(events->names.empty());

    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdReceived"});
    EXPECT_TRUE(view->cdTimer());
}

TEST_F(CdAdViewTest, SizesFollowThePageExceptARectangleIs300By250AndATextAdKeepsItsOwn)
{
    serve("/ad", creative({.width = "320", .height = "100"}));
    struct SizeCase {
        CdAdType type;
        CoreGraphics::Size size;
    };
    for (const SizeCase& c : {SizeCase{CdAdTypeBanner, {320, 100}}, SizeCase{CdAdTypeRectangle, {300, 250}},
                              SizeCase{CdAdTypeText, {320, 50}}}) {
        SCOPED_TRACE(c.type);
        auto banner = makeAd({.type = c.type, .slot = {0, 0, 320, 300}});
        auto view = banner.controller->adView();
        load(view, "/ad");
        ASSERT_TRUE(readyRan(view));
        EXPECT_EQ(view->wvFrame().size, c.size);
        EXPECT_EQ(view->cdWebView()->frame().size, c.size);
        EXPECT_EQ(view->frame().size, c.size);
        banner.ad->removeFromSuperview();
    }
}

TEST_F(CdAdViewTest, ATappedLinkOpensTheKitsBrowserWhoseCloseRestartsTheReload)
{
    serve("/ad", creative({.body = "<a href='/landing' style='display:block;height:50px'>Смотреть</a>"}));
    serve("/landing", "<p>landing</p>");
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    events->names.clear();

    ASSERT_TRUE(UIKit::TouchDriver().tapLink("Смотреть").ok);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return banner.controller->browserView() != nullptr; }, Wait));
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdClicked"});
    EXPECT_FALSE(view->cdTimer()) << "no reload behind the browser";
    auto browser = banner.controller->browserView();
    auto kitWindow = banner.controller->cdWindow();
    ASSERT_TRUE(kitWindow);
    EXPECT_EQ(browser->window(), kitWindow);
    EXPECT_EQ(application()->keyWindow(), kitWindow);
    EXPECT_EQ(kitWindow->windowLevel(), UIKit::WindowLevelStatusBar + 1);
    EXPECT_TRUE(application()->isStatusBarHidden());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return request("/landing").path == "/landing"; }, Wait));

    // The application lets the banner go meanwhile: the browser keeps it until it closes.
    banner.ad->removeFromSuperview();
    std::weak_ptr<CadrelleAd> ad = banner.ad;
    banner.ad = nullptr;
    EXPECT_FALSE(ad.expired());

    browser->closeButtonPressed();
    EXPECT_FALSE(kitWindow->superview());
    EXPECT_EQ(application()->keyWindow(), window);
    EXPECT_FALSE(application()->isStatusBarHidden());
    EXPECT_EQ(events->names, (std::vector<std::string>{"CdAdClicked", "CdAppShouldResume"}));
    EXPECT_TRUE(ad.expired()) << "the dropped banner goes once its browser is closed";
}

TEST_F(CdAdViewTest, TheBrowsersCloseRestartsTheBannersReloadAfterOneSecond)
{
    serve("/ad", creative({}));
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    view->openBrowser(*URL::fromString(server.url("/landing")));
    ASSERT_TRUE(banner.controller->browserView());
    EXPECT_FALSE(view->cdTimer());
    banner.controller->browserView()->closeButtonPressed();
    ASSERT_TRUE(view->cdTimer());
    const std::optional<URL> shown = view->baseUrl();
    clock.advanceAndRun(0.9);
    EXPECT_EQ(view->baseUrl(), shown);
    clock.advanceAndRun(0.1);
    EXPECT_NE(view->baseUrl(), shown) << "reloaded a second after the browser closed";
}

TEST_F(CdAdViewTest, ATappedLinkHandedToTheSystemClosesTheBrowserAndOnlyAWebPageRestartsTheReload)
{
    struct Case {
        const char* name;
        std::string link;
        std::string opened;
        bool reloads;
    };
    server.on("GET", "/track", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, std::string("https://") + "store.test/app/id42");
    });
    const std::vector<Case> cases{
        {"telephone", "tel:5550100", "tel:5550100", true},
        {"store", "itms-apps://store.test/app/id7", "itms-apps://store.test/app/id7", false},
        {"tracking link to the store", server.url("/track?via=store.test"), "itms-apps://store.test/app/id42",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve("/ad",
              creative({.body = "<a href='" + c.link + "' style='display:block;height:50px'>Купить</a>"}));
        auto banner = makeAd({.type = CdAdTypeBanner});
        auto view = banner.controller->adView();
        load(view, "/ad");
        ASSERT_TRUE(readyRan(view));
        const size_t openedBefore = application()->openedURLs().size();
        ASSERT_TRUE(UIKit::TouchDriver().tapLink("Купить").ok);
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return application()->openedURLs().size() > openedBefore; }, Wait));
        EXPECT_EQ(application()->openedURLs().back().absoluteString(), c.opened);
        clock.advanceAndRun(0.1);
        EXPECT_FALSE(banner.controller->browserView());
        EXPECT_EQ(application()->keyWindow(), window);
        EXPECT_EQ(view->cdTimer() != nullptr, c.reloads);
        EXPECT_EQ(events->names,
                  (std::vector<std::string>{"CdAdReceived", "CdAdClicked", "CdAppShouldResume"}));
        events->names.clear();
        banner.ad->removeFromSuperview();
    }
}

TEST_F(CdAdViewTest, AScriptNavigationLoadsInsideAndTheSkipLinkClosesAFullScreenAd)
{
    serve("/ad",
          creative({.body = "<a href='cadrelle-skip' style='display:block;height:80px'>Пропустить</a>"}));
    serve("/next", "<p id='next'>next</p>");
    auto full = makeAd({.type = CdAdTypeFullScreen});
    auto view = full.controller->fsView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));

    view->cdWebView()->stringByEvaluatingJavaScriptFromString("location.href = '/next'");
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return view->cdWebView()->stringByEvaluatingJavaScriptFromString("document.body.textContent") ==
                   "next";
        },
        Wait));
    EXPECT_FALSE(full.controller->browserView());
    EXPECT_TRUE(full.controller->cdWindow());

    load(view, "/ad");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return events->names.size() == 2; }, Wait));
    ASSERT_TRUE(UIKit::TouchDriver().tapLink("Пропустить").ok);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !full.controller->cdWindow(); }, Wait));
    EXPECT_EQ(application()->keyWindow(), window);
    EXPECT_FALSE(full.controller->browserView());
}

// The ad's web view lets media play inline without a touch, but a movie that covers the
// application is the page's to start only on one.
TEST_F(CdAdViewTest, AMovieThePagePlaysFullScreenOnATouchIsNoFailedPage)
{
    const std::string movie = MovieFixtures::movie(1);
    server.on("GET", "/clip.mp4", [movie](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        w.setBody(movie, "video/mp4");
        w.applyRange(r);
    });
    serve("/ad", creative({}));
    auto full = makeAd({.type = CdAdTypeFullScreen});
    auto view = full.controller->fsView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    events->names.clear();
    auto web = view->cdWebView();
    web->stringByEvaluatingJavaScriptFromString("location.href = '/clip.mp4'");
    RunLoop::main().runUntil([&] { return web->moviePlayer() != nullptr; }, std::chrono::seconds(1));
    EXPECT_EQ(web->moviePlayer(), nullptr) << "no movie without a touch";
    web->notifyUserActivation();
    web->stringByEvaluatingJavaScriptFromString("location.href = '/clip.mp4'");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return web->moviePlayer() && !web->isLoading(); }, Wait));
    Testing::ManualClock::runMainPending();
    EXPECT_TRUE(events->names.empty()) << "no CdAdFailed";
    EXPECT_TRUE(full.controller->cdWindow()) << "the full-screen ad stays";
    EXPECT_EQ(full.controller->fsView(), view);
}

TEST_F(CdAdViewTest, AFailedPageLoadFailsTheBannerAndStopsItsReload)
{
    serve("/ad", creative({}));
    auto banner = makeAd({.type = CdAdTypeBanner});
    auto view = banner.controller->adView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    ASSERT_TRUE(view->cdTimer());
    events->names.clear();
    server.on("GET", "/gone", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.drop(); });
    view->cdWebView()->stringByEvaluatingJavaScriptFromString("location.href = '/gone'");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !events->names.empty(); }, Wait));
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdFailed"});
    EXPECT_FALSE(view->cdTimer());
}

TEST_F(CdAdViewTest, ADroppedBannerTakesItsViewsTimersObserversAndRequestAlong)
{
    serve("/ad", creative({}));
    server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(4096, ' '), "text/html");
        w.setThrottle(16, std::chrono::milliseconds(200));
    });
    for (const char* path : {"/ad", "/slow"}) {
        SCOPED_TRACE(path);
        auto banner = makeAd({.type = CdAdTypeBanner});
        auto view = banner.controller->adView();
        load(view, path);
        if (std::string(path) == "/ad")
            ASSERT_TRUE(readyRan(view));
        else
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requests().size() >= 2; }, Wait));
        std::weak_ptr<CdAdView> weakView = view;
        std::weak_ptr<UIKit::WebView> weakWeb = view->cdWebView();
        std::weak_ptr<CdAdViewController> weakController = banner.controller;
        std::weak_ptr<Foundation::Timer> timer = view->cdTimer();
        std::weak_ptr<Foundation::URLConnection> connection = view->connection();
        view = nullptr;
        banner.ad->removeFromSuperview();
        banner = {};
        EXPECT_TRUE(weakView.expired());
        EXPECT_TRUE(weakWeb.expired());
        EXPECT_TRUE(weakController.expired());
        EXPECT_TRUE(timer.expired() || !timer.lock()->isValid());
        Testing::ManualClock::runMainPending();
        EXPECT_TRUE(connection.expired()) << "the request ends with the view";
        // Nothing of it answers the application's notifications any more.
        application()->enterBackground();
        application()->enterForeground();
        clock.advanceAndRun(31);
    }
}
