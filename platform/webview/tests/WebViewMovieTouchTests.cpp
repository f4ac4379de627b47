// A page that sends its main frame to a movie gets it played full screen only for a touch of
// the page: the touch's transient activation, which the movie uses up, so one touch plays one
// movie. Without one the navigation is refused, the page stays as it was and the refusal is
// logged once for the page. A movie is known by its address (.mp4, .m4v, .mov) before anything
// is fetched, or by its answer's video type at any other address. ServedMovie from a loopback
// server on the real main run loop; movies are counted by the full-screen notifications.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Loader.h"

#include "platform/media/tests/MovieFixtures.h"
#include "platform/webview/tests/LoadCalls.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace UIKit;

namespace {

constexpr auto MovieWait = 10s;
constexpr const char* MovieRefusal = "refused playing the movie";

// Where a movie is served, and as what.
struct ServedMovie {
    const char* path;
    const char* type;
};

// Every way a movie is known: by its address whatever its type (any case, with a query), by
// its answer's type at an address that names no movie, or both.
const ServedMovie ServedMovies[] = {
    {"/clip.mp4", "application/octet-stream"},
    {"/Clip.MOV?from=ad", "text/plain"},
    {"/clip.m4v", "video/x-m4v"},
    {"/watch", "video/mp4"},
    {"/stream?id=3", "video/quicktime"},
};

class WebViewMovieTouchTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string movie = MovieFixtures::movie(1);
        for (const ServedMovie& served : ServedMovies) {
            std::string path = served.path;
            server.on("GET", path.substr(0, path.find('?')),
                      [movie, type = std::string(served.type)](const Testing::HttpRequest& request,
                                                               Testing::HttpResponse& w) {
                          w.setBody(movie, type);
                          w.applyRange(request);
                      });
        }
        server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<title>ad</title><p id=\"t\">kept</p>", "text/html; charset=utf-8");
        });
        ASSERT_TRUE(server.start());
        window->addSubview(web);
        window->makeKeyAndVisible();
        enter = Foundation::NotificationCenter::defaultCenter().addObserver(
            MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification, {},
            [this](const Foundation::Notification&) { ++movies; });
    }
    void loadPage(const std::string& body = {})
    {
        calls->events.clear();
        web->setDelegate(calls);
        // The pages here ask for a movie again and again: what is watched is the touch a movie
        // takes, not how many loads a page may ask for without one.
        WebKit::PageLimits limits;
        limits.loadsWithoutTouch = 100;
        web->setPageLimits(limits);
        if (body.empty())
            web->loadRequest(
                Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
        else
            web->loadHTMLString(body, Foundation::URL::fromString(server.url("/page")));
        // A page's own timers may already have asked for more by the time the loop looks.
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] {
                return std::find(calls->events.begin(), calls->events.end(), "finish") != calls->events.end();
            },
            MovieWait));
        calls->events.clear();
    }
    // The page sends its main frame to `path` and the view settles: the delegate has been
    // asked, nothing loads, and a movie that was to play has had time to start.
    void pageGoesTo(const std::string& path)
    {
        size_t offers = std::count(calls->events.begin(), calls->events.end(), "offer");
        web->stringByEvaluatingJavaScriptFromString("location.href = '" + path + "'");
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] {
                return size_t(std::count(calls->events.begin(), calls->events.end(), "offer")) > offers &&
                       !web->isLoading();
            },
            MovieWait));
        Foundation::RunLoop::main().runUntil([] { return false; }, 50ms);
    }
    void expectPageKept()
    {
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(
                      "document.title + document.getElementById('t').textContent"),
                  "adkept");
        EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/page"));
    }
    void endMovie()
    {
        if (auto player = web->moviePlayer())
            player->userExited();
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->moviePlayer(); }, MovieWait));
    }

    Testing::HttpServer server;
    size_t movies = 0;
    Foundation::NotificationCenter::Observer enter;
    std::shared_ptr<WebViewTesting::LoadCalls> calls = std::make_shared<WebViewTesting::LoadCalls>();
    std::shared_ptr<Window> window = Foundation::Object::create<Window>(Screen::mainScreen()->bounds());
    std::shared_ptr<WebView> web = Foundation::Object::create<WebView>(CoreGraphics::Rect{0, 0, 320, 480});
};

} // namespace

TEST_F(WebViewMovieTouchTest, APagesMovieTakesATouchAndOneTouchPlaysOneMovie)
{
    for (const ServedMovie& served : ServedMovies) {
        SCOPED_TRACE(testing::Message() << served.path << " as " << served.type);
        // A view of its own for each row: the refusal is logged once for the page shown.
        web->removeFromSuperview();
        web = Foundation::Object::create<WebView>(CoreGraphics::Rect{0, 0, 320, 480});
        window->addSubview(web);
        loadPage();
        movies = 0;
        Testing::LogCapture log;

        pageGoesTo(served.path);
        EXPECT_EQ(movies, 0u) << "no touch, no movie";
        EXPECT_FALSE(web->moviePlayer());
        expectPageKept();

        ASSERT_TRUE(TouchDriver().tapView(web).ok);
        pageGoesTo(served.path);
        ASSERT_TRUE(
            Foundation::RunLoop::main().runUntil([&] { return web->moviePlayer() != nullptr; }, MovieWait));
        EXPECT_EQ(movies, 1u);
        EXPECT_EQ(web->moviePlayer()->contentURL()->absoluteString(), server.url(served.path));
        // Asked again while it plays, and after it ended: the touch is used up.
        pageGoesTo(served.path);
        endMovie();
        pageGoesTo(served.path);
        EXPECT_EQ(movies, 1u) << "one touch, one movie";
        EXPECT_FALSE(web->moviePlayer());
        expectPageKept();
        EXPECT_EQ(log.count(MovieRefusal), 1u) << "once for the page";
    }
}

// What the delegate hears of a refused movie: nothing more when the address told it before the
// load started (as a navigation it refused), the platform's "frame load interrupted" (102) when
// only the answer's type told it, once the load had started.
TEST_F(WebViewMovieTouchTest, ARefusedMovieEndsAsARefusedNavigation)
{
    loadPage();
    pageGoesTo("/clip.mp4");
    EXPECT_EQ(calls->events, std::vector<std::string>{"offer"});
    calls->events.clear();
    pageGoesTo("/watch");
    EXPECT_EQ(calls->events, (std::vector<std::string>{"offer", "start", "fail 102"}));
    EXPECT_EQ(movies, 0u);
    expectPageKept();
}

// Only what a page asks for on its own is held to a touch: the application's own load of a
// movie plays; a page's movie waits for a touch even in a view whose media plays inline without
// one, since a movie covers the application.
TEST_F(WebViewMovieTouchTest, TheApplicationsLoadPlaysWithoutATouchAndAPagesMovieNeverDoes)
{
    for (const char* path : {"/clip.mp4", "/watch"}) {
        SCOPED_TRACE(path);
        loadPage();
        movies = 0;
        web->loadRequest(
            Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url(path))));
        ASSERT_TRUE(
            Foundation::RunLoop::main().runUntil([&] { return web->moviePlayer() != nullptr; }, MovieWait));
        endMovie();

        web->setMediaPlaybackRequiresUserAction(false);
        pageGoesTo(path);
        Foundation::RunLoop::main().runUntil([&] { return web->moviePlayer() != nullptr; }, 1s);
        EXPECT_EQ(web->moviePlayer(), nullptr) << "a page's movie with no touch";
        web->setMediaPlaybackRequiresUserAction(true);
        EXPECT_EQ(movies, 1u);
    }
}

// A page that keeps going to movies once it has loaded (a link clicked by script, a new window,
// location changes, every 20 ms) plays none of them and writes one line; a tap in the middle of
// the storm plays exactly one. (A navigation begun while the page still loads stops the page's
// load and its timers, so a storm begun earlier could end before the test had seen the page load.)
TEST_F(WebViewMovieTouchTest, AStormOfMoviesPlaysOneForATapAndLogsOneLine)
{
    Testing::LogCapture log;
    loadPage("<title>ad</title><p id=\"t\">kept</p><a id=\"a\" href=\"/clip.mp4\">clip</a><script>"
             "var n = 0, storm;"
             "window.onload = function () { storm = setInterval(function () {"
             "  ++n;"
             "  if (n % 3 == 0) document.getElementById('a').click();"
             "  else if (n % 3 == 1) window.open('/watch');"
             "  else location.href = '/stream?id=' + n;"
             "}, 20); };</script>");
    auto storm = [&](size_t asks) {
        size_t from = calls->events.size();
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] {
                return size_t(std::count(calls->events.begin() + from, calls->events.end(), "offer")) >= asks;
            },
            MovieWait));
    };
    storm(30);
    EXPECT_EQ(movies, 0u);
    ASSERT_TRUE(TouchDriver().tapView(web).ok);
    storm(30);
    endMovie();
    storm(15);
    EXPECT_EQ(movies, 1u);
    EXPECT_EQ(log.count(MovieRefusal) + log.count("refused a new window"), 1u) << "one line for the page";
    web->stringByEvaluatingJavaScriptFromString("clearInterval(storm)");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, MovieWait));
    expectPageKept();
}
