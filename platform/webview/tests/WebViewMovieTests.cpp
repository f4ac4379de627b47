// A page that navigates its main frame to a movie (for a touch of the page): the movie player
// plays it full screen, the full-screen notifications bracket it, and the page stays as it was. Served from a
// loopback server on the real main run loop; the player plays on the real clock.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Loader.h"
#include "platform/webkit/Page.h"

#include "platform/media/tests/MovieFixtures.h"
#include "platform/webview/tests/LoadCalls.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace UIKit;

namespace {

// The full-screen notifications of inline video, with the object each carried.
struct FullScreenNotes {
    std::vector<std::string> names;
    std::vector<Foundation::Value> objects;
    Foundation::NotificationCenter::Observer enter =
        observe(MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification);
    Foundation::NotificationCenter::Observer exit =
        observe(MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification);

    Foundation::NotificationCenter::Observer observe(const char* name)
    {
        return Foundation::NotificationCenter::defaultCenter().addObserver(
            name, {}, [this](const Foundation::Notification& note) {
                names.push_back(note.name);
                objects.push_back(note.object);
            });
    }
};

bool shown(const std::shared_ptr<View>& view)
{
    auto windows = Application::sharedApplication()->windows();
    return std::any_of(windows.begin(), windows.end(), [&](const auto& window) {
        return view->superview() == window && window->windowLevel() > WindowLevelStatusBar;
    });
}

void waitFor(const std::function<bool()>& done)
{
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(done, 10s));
}

class WebViewMovieTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A one-second movie followed by two megabytes of media: more than a page may be.
        std::string movie = MovieFixtures::movie(1) +
                            MovieFixtures::box("mdat", std::string(2 * WebKit::MaxDocumentBytes, '\0'));
        for (const char* path : {"/clip.mp4", "/watch"})
            server.on("GET", path,
                      [movie, path](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
                          w.setBody(movie,
                                    std::string(path) == "/watch" ? "video/mp4" : "application/octet-stream");
                          w.applyRange(request);
                      });
        server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<title>ad</title><p id=\"t\">kept</p>", "text/html; charset=utf-8");
        });
        ASSERT_TRUE(server.start());
        web->setDelegate(calls);
        web->loadRequest(
            Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
        waitFor([&] { return calls->events.size() == 3; });
        ASSERT_EQ(calls->events, (std::vector<std::string>{"offer", "start", "finish"}));
    }
    void expectPageKept()
    {
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(
                      "document.title + document.getElementById('t').textContent"),
                  "adkept");
        EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/page"));
        EXPECT_FALSE(web->canGoBack());
    }
    // Sends the page to `path`, as a touch of the page lets it, and waits until the movie plays.
    std::shared_ptr<MediaPlayer::MoviePlayerController> navigateToMovie(const std::string& path)
    {
        web->notifyUserActivation();
        web->stringByEvaluatingJavaScriptFromString("location.href = '" + path + "'");
        bool playing = Foundation::RunLoop::main().runUntil(
            [&] {
                return !notes.names.empty() && !web->isLoading() && web->moviePlayer() &&
                       web->moviePlayer()->playbackState() == MediaPlayer::MoviePlaybackState::Playing;
            },
            10s);
        EXPECT_TRUE(playing);
        return web->moviePlayer();
    }

    Testing::HttpServer server;
    FullScreenNotes notes;
    std::shared_ptr<WebViewTesting::LoadCalls> calls = std::make_shared<WebViewTesting::LoadCalls>();
    std::shared_ptr<WebView> web = Foundation::Object::create<WebView>(CoreGraphics::Rect{0, 0, 320, 480});
};

} // namespace

TEST_F(WebViewMovieTest, AMovieThePageGoesToPlaysFullScreenAndThePageStaysAsItWas)
{
    struct Case {
        const char* what;
        const char* path;
        bool userLeaves; // the user's Done; else the movie plays to its end
    };
    const Case cases[] = {
        {"an address of a movie file, whatever its type", "/clip.mp4", true},
        {"an answer of type video/mp4 longer than a page may be", "/watch", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.names.clear();
        notes.objects.clear();
        calls->events.clear();

        auto player = navigateToMovie(c.path);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->contentURL()->absoluteString(), server.url(c.path));
        EXPECT_TRUE(player->isFullscreen());
        EXPECT_TRUE(shown(player->view())) << "over the interface, status bar included";
        EXPECT_EQ(notes.names,
                  (std::vector<std::string>{"UIMoviePlayerControllerDidEnterFullscreenNotification"}));
        EXPECT_EQ(notes.objects.at(0).objectAs<MediaPlayer::MoviePlayerController>(), player);
        EXPECT_EQ(calls->events, (std::vector<std::string>{"offer", "start", "fail 204"}));
        expectPageKept();

        if (c.userLeaves)
            player->userExited();
        waitFor([&] { return notes.names.size() == 2; });
        EXPECT_EQ(notes.names.back(), "UIMoviePlayerControllerDidExitFullscreenNotification");
        EXPECT_EQ(notes.objects.back().objectAs<MediaPlayer::MoviePlayerController>(), player);
        EXPECT_FALSE(web->moviePlayer());
        EXPECT_FALSE(player->isFullscreen());
        EXPECT_FALSE(player->view()->superview()) << "the player's view is taken away";
        EXPECT_EQ(calls->events.size(), 3u) << "the page's load is over";
        expectPageKept();
    }
}

TEST_F(WebViewMovieTest, AWebViewGoneWhilePlayingEndsTheMovieAndTakesItsPictureAway)
{
    auto player = navigateToMovie("/clip.mp4");
    ASSERT_TRUE(player);
    web.reset();
    EXPECT_EQ(notes.names.size(), 2u);
    EXPECT_EQ(player->playbackState(), MediaPlayer::MoviePlaybackState::Stopped);
    EXPECT_FALSE(player->view()->superview());
}

TEST_F(WebViewMovieTest, AChildFrameGoingToAMovieShowsNothingAndPlaysNothing)
{
    calls->events.clear();
    web->stringByEvaluatingJavaScriptFromString(
        "var f = document.createElement('iframe'); f.src = '/clip.mp4'; document.body.appendChild(f);");
    Foundation::RunLoop::main().runUntil([&] { return !web->isLoading() && calls->events.size() >= 2; }, 10s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_TRUE(notes.names.empty());
    EXPECT_FALSE(web->moviePlayer());
    expectPageKept();
}
