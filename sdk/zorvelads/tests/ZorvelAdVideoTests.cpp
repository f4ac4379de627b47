// Video frames in the drawn ad view, on the manual clock against the demo's ad server and its
// movie: the demo's "Video" space fetched and shown through the public interface plays full
// screen with the close control over the key window, and either plays to its end or is closed,
// after which its window goes and the delegate hears the outcome and the dismissal; an inline
// video asks the user on close when its rules say so and plays on when told; an address that
// is not http stays behind its loading cover until closed; removing the ad stops the movie
// whatever the user is doing with it and leaves no control behind.
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelAdsImpl.h"
#include "sdk/zorvelads/ZorvelVideoPlayer.h"
#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedViewController.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/demo/DemoPeer.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

namespace AdVideoTesting {

using AdManagerDoubles::Lines;
using CoreGraphics::Rect;
using MediaPlayer::MoviePlaybackState;

// The demo's movie is 10 seconds long (AdServer::MovieSeconds).
constexpr double DemoMovieSeconds = 10;

struct Delegate : AdManagerDoubles::Recorder {
    void spaceDidReceiveAd(const std::string&) override {}
    void videoDidFinish(const std::string& space) override { lines.push_back("videoFinished " + space); }
    void videoDidNotFinish(const std::string& space) override
    {
        lines.push_back("videoNotFinished " + space);
    }
};

// A video frame of the movie at the address, full screen or a 320 × 180 inline slot, with its
// rules.
std::shared_ptr<ZorvelAdFrame> videoFrame(const std::string& guid, const std::string& movie, bool takeover,
                                          AdEventDoubles::Rules rules = {})
{
    auto frame = AdEventDoubles::frame(3, guid, std::move(rules));
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFix("both");
    layout->setAlignment("b-c");
    layout->setFormat(takeover ? "takeover" : "inline");
    layout->setAdWidth(320);
    layout->setAdHeight(takeover ? 480 : 180);
    frame->setAdSpaceLayout(layout);
    frame->setDisplay(movie);
    return frame;
}

class AdVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        appWindow = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        appWindow->makeKeyAndVisible();
        appWindow->addSubview(container);
        auto started = Testing::startDemoPeer(m_demo, {});
        ASSERT_TRUE(started);
        movieURL = started->tlsBaseURL + "/zorvelads/video.mp4";
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
        manager = std::make_shared<ZorvelAdManager>();
        ZorvelAdManager::slot().install(manager);
        ZorvelAds::setAdDelegate(delegate);
        ASSERT_TRUE(until([] { return ZorvelAdsImpl::instance()->isStateInitialized(); }));
    }
    void TearDown() override
    {
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelImpl::instance()->queue()->sync([] {});
        appWindow->setHidden(true);
    }
    static bool until(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }
    void run(double seconds) { clock.advanceAndRun(seconds); }

    // The demo's "Video" ad shown through the public interface, once its movie plays.
    std::shared_ptr<ZorvelAd> showDemoVideo()
    {
        ZorvelAds::fetchAndDisplayAdForSpace("Video", container, 0);
        std::shared_ptr<ZorvelAd> ad;
        EXPECT_TRUE(until([&] {
            ad = manager->adForSpace("Video");
            return ad && ad->videoPlayer() && ad->videoPlayer()->playbackStarted();
        }));
        Testing::ManualClock::runMainPending();
        return ad;
    }
    // An ad of space "S" with the one frame, registered and rendered in the container as the
    // manager would.
    std::shared_ptr<ZorvelAd> render(std::shared_ptr<ZorvelAdFrame> frame)
    {
        auto ad = ZorvelAd::initWithViewContainer(container, "S");
        auto unit = std::make_shared<ZorvelAdUnit>();
        unit->setAdSpace("S");
        unit->addAdFrame(std::move(frame));
        ad->addAdUnit(unit);
        EXPECT_TRUE(manager->registerAd(ad, "S"));
        EXPECT_TRUE(ad->prepareAdForDisplay(nullptr));
        Testing::ManualClock::runMainPending();
        ad->renderView();
        container->addSubview(ad);
        return ad;
    }
    static bool playing(const std::shared_ptr<ZorvelAd>& ad)
    {
        return until([&] { return ad->videoPlayer() && ad->videoPlayer()->playbackStarted(); });
    }
    // The video events the ad log holds for the frame's GUID, in order.
    static Lines videoEvents(const std::optional<std::string>& guid)
    {
        static const std::set<std::string> video = {"rendered",           "videoStart", "adWillClose",
                                                    "loadingVideoClosed", "adClosed",   "videoCompleted",
                                                    "videoProgressed"};
        Lines names;
        if (auto log = AdLogManager::instance()->getAdLog(guid))
            for (const auto& event : log->adEvents())
                if (video.count(event->eventName()))
                    names.push_back(event->eventName());
        return names;
    }
    void tapClose(const std::shared_ptr<ZorvelVideoPlayer>& player)
    {
        ASSERT_TRUE(player->closeButton());
        auto tapped = driver.tapView(player->closeButton());
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    // Whether any window still shows a close control of a player.
    static bool closeControlLeft(const std::shared_ptr<ZorvelVideoPlayer>& player)
    {
        return player->closeButton() &&
               (player->closeButton()->superview() || player->closeButtonLbl()->superview());
    }

    Testing::ManualClock clock;
    Demo::DemoServer m_demo;
    std::string movieURL;
    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> appWindow;
    std::shared_ptr<UIKit::View> container = std::make_shared<UIKit::View>(Rect{0, 0, 320, 480});
    std::shared_ptr<ZorvelAdManager> manager;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

} // namespace AdVideoTesting

using namespace AdVideoTesting;

// The demo's video is a takeover: it plays in a window of its own over the application, the
// close control over that (key) window a tenth of a second in. Played to its end it fires
// "adClosed" and "videoCompleted"; closed during playback "adWillClose", "adClosed" and
// "videoProgressed" with the position reached. Either way the delegate hears the outcome, the
// takeover's window goes, the application's window is key again and nothing of the player is
// left on screen.
TEST_F(AdVideoTest, TheDemosVideoPlaysFullScreenAndGoesWhenItEndsOrIsClosed)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed at 4 s" : "played to its end");
        Testing::LogCapture log;
        auto ad = showDemoVideo();
        ASSERT_TRUE(ad);
        delegate->lines.clear();
        auto player = ad->videoPlayer();
        auto movie = player->player();
        auto takeover = ZorvelAdWindowBasedViewController::window();
        ASSERT_TRUE(takeover);
        EXPECT_TRUE(takeover->isKeyWindow());
        EXPECT_EQ(ad->webView()->window(), takeover);
        EXPECT_EQ(player->viewContainer(), ad->webView());
        EXPECT_EQ(movie->view()->superview(), ad->webView());
        EXPECT_FALSE(player->loadingView()->superview()) << "the cover goes once the movie loaded";
        EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Playing);
        run(0.125);
        ASSERT_TRUE(player->closeButton());
        EXPECT_EQ(player->closeButton()->superview(), takeover);

        const auto guid = ad->activeAdUnit()->curAdFrame()->adLogGUID();
        if (closed) {
            run(3.875);
            // The position reached is read from the SDK's debug line about the outcome's firing;
            // the SDK's log writes a few dozen lines a window, so only the close is logged.
            ZorvelUtil::setDebugLogEnabled(true);
            tapClose(player);
            Testing::ManualClock::runMainPending();
            ZorvelUtil::setDebugLogEnabled(false);
            EXPECT_EQ(videoEvents(guid),
                      (Lines{"rendered", "videoStart", "adWillClose", "adClosed", "videoProgressed"}));
            EXPECT_TRUE(log.contains("stopTime = 4;")) << "the position reached";
            EXPECT_TRUE(log.contains("duration = 10;"));
            EXPECT_EQ(delegate->lines,
                      (Lines{"videoNotFinished Video", "willDismiss Video", "didDismiss Video"}));
        } else {
            run(DemoMovieSeconds);
            EXPECT_EQ(videoEvents(guid), (Lines{"rendered", "videoStart", "adClosed", "videoCompleted"}));
            EXPECT_EQ(delegate->lines,
                      (Lines{"videoFinished Video", "willDismiss Video", "didDismiss Video"}));
        }
        EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_FALSE(ZorvelAdWindowBasedViewController::window()) << "the takeover's window went";
        EXPECT_TRUE(appWindow->isKeyWindow());
        EXPECT_FALSE(ad->superview());
        EXPECT_FALSE(ad->videoPlayer());
        EXPECT_FALSE(manager->adForSpace("Video"));
        EXPECT_FALSE(closeControlLeft(player));
    }
}

// An inline video shows its web view in the ad with the movie in it. A "notifyUser" on
// "adWillClose" keeps the movie paused behind the alert; the first answer's "nextFrame" with
// "current" plays it on from where it stood, the second's "closeAd" takes the ad down, which
// stops the movie with the progress made.
TEST_F(AdVideoTest, AnInlineVideoAsksBeforeClosingAndPlaysOnWhenTheUserStays)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    auto ad = render(
        videoFrame("inline-video", movieURL, false,
                   {{"adWillClose", {"notifyUser?message=Leave%3F&cancelDisplay=Stay&confirmDisplay=Leave"}},
                    {"userConfirmed", {"nextFrame?offset=current"}},
                    {"userCanceled", {"closeAd"}},
                    {"videoProgressed", {"logEvent"}}}));
    ASSERT_TRUE(playing(ad));
    auto player = ad->videoPlayer();
    auto movie = player->player();
    EXPECT_EQ(ad->webView()->superview(), ad);
    EXPECT_EQ(ad->frame(), (Rect{0, 300, 320, 180}));
    EXPECT_EQ(movie->view()->superview(), ad->webView());
    EXPECT_FALSE(ZorvelAdWindowBasedViewController::window()) << "no window of its own";

    run(3);
    tapClose(player);
    run(5);
    EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Paused);
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 3);
    ASSERT_TRUE(ad->alertView());
    EXPECT_EQ(ad->alertView()->message(), "Leave?");
    EXPECT_EQ(delegate->lines, Lines{});

    ad->alertViewClickedButtonAtIndex(*ad->alertView(), 0); // "Stay"
    EXPECT_FALSE(player->closeButtonPressed());
    run(2);
    EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Playing);
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 5);

    tapClose(player);
    ASSERT_TRUE(ad->alertView());
    ad->alertViewClickedButtonAtIndex(*ad->alertView(), 1); // "Leave"
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(videoEvents("inline-video"),
              (Lines{"rendered", "videoStart", "adWillClose", "adWillClose", "adClosed", "videoProgressed"}));
    EXPECT_TRUE(log.contains("stopTime = 5;"));
    EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_EQ(delegate->lines, (Lines{"videoNotFinished S", "willDismiss S", "didDismiss S"}));
    EXPECT_FALSE(ad->superview());
    EXPECT_FALSE(closeControlLeft(player));
    ZorvelUtil::setDebugLogEnabled(false);
}

// A movie whose address is not http or https is never loaded: the full-screen video stays
// behind its "LOADING..." cover, and the close control ends the ad before playback
// ("loadingVideoClosed", "adClosed", no outcome), its window gone.
TEST_F(AdVideoTest, AVideoThatIsNotHttpStaysBehindItsCoverUntilClosed)
{
    for (const std::string& address : {std::string("ftp://127.0.0.1/zorvelads/video.mp4"), std::string("")}) {
        SCOPED_TRACE(address);
        delegate->lines.clear();
        const std::string guid = "not-http " + address;
        auto ad = render(videoFrame(guid, address, true));
        auto player = ad->videoPlayer();
        ASSERT_TRUE(player);
        run(1);
        EXPECT_FALSE(player->playbackStarted());
        EXPECT_EQ(player->loadingView()->superview(), ad->webView());
        EXPECT_EQ(ad->webView()->window(), ZorvelAdWindowBasedViewController::window());
        EXPECT_EQ(player->loadingTextView()->text(), "LOADING...");
        tapClose(player);
        Testing::ManualClock::runMainPending();
        EXPECT_EQ(videoEvents(guid), (Lines{"rendered", "loadingVideoClosed", "adClosed"}));
        EXPECT_FALSE(ZorvelAdWindowBasedViewController::window());
        EXPECT_TRUE(appWindow->isKeyWindow());
        EXPECT_EQ(delegate->lines, (Lines{"willDismiss S", "didDismiss S"}));
        EXPECT_FALSE(closeControlLeft(player));
    }
}

// Removing the ad stops its movie whatever stage it is at: before it loaded nothing is fired
// and the close control (even one not yet shown) is never left over the window; playing, or
// while the user holds the seek control, it stops for good and reports the progress made.
TEST_F(AdVideoTest, RemovingTheAdStopsTheMovieAndLeavesNoControlBehind)
{
    enum class Stage { BeforeTheControl, Loading, Playing, Seeking };
    struct Case {
        const char* name;
        Stage stage;
        Lines events;
        Lines delegate;
    };
    const Case cases[] = {
        {"before the control shows",
         Stage::BeforeTheControl,
         {"rendered"},
         {"willDismiss S", "didDismiss S"}},
        {"not loaded", Stage::Loading, {"rendered"}, {"willDismiss S", "didDismiss S"}},
        {"playing",
         Stage::Playing,
         {"rendered", "videoStart", "adClosed", "videoProgressed"},
         {"videoNotFinished S", "willDismiss S", "didDismiss S"}},
        {"seeking",
         Stage::Seeking,
         {"rendered", "videoStart", "adClosed", "videoProgressed"},
         {"videoNotFinished S", "willDismiss S", "didDismiss S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->lines.clear();
        const bool loads = c.stage == Stage::Playing || c.stage == Stage::Seeking;
        const std::string guid = std::string("remove-") + c.name;
        auto ad = render(videoFrame(guid, loads ? movieURL : "ftp://127.0.0.1/x.mp4", false));
        auto player = ad->videoPlayer();
        ASSERT_TRUE(player);
        if (loads) {
            ASSERT_TRUE(playing(ad));
        }
        if (c.stage != Stage::BeforeTheControl)
            run(2);
        if (c.stage == Stage::Seeking) {
            player->player()->beginSeekingForward();
            Testing::ManualClock::runMainPending();
        }
        auto movie = player->player();
        std::weak_ptr<ZorvelVideoPlayer> gone = player;
        player.reset();
        ad->removeAd();
        run(3);
        EXPECT_EQ(videoEvents(guid), c.events);
        EXPECT_EQ(delegate->lines, c.delegate);
        EXPECT_TRUE(gone.expired()) << "the ad let its player go";
        EXPECT_FALSE(ad->videoPlayer());
        for (const auto& view : appWindow->subviews())
            EXPECT_NE(view->tag(), ZorvelVideoPlayer::CloseButtonLblTag) << "a close control was left";
        if (movie) {
            EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Stopped);
        }
        manager->deRegisterAdForSpace("S");
    }
}

// A "rendered" rule that takes the ad down leaves nothing to play: no player starts, and no
// close control appears over the window.
TEST_F(AdVideoTest, AVideoTakenDownAsItIsRenderedNeverPlays)
{
    auto ad = render(videoFrame("closed-on-render", movieURL, false, {{"rendered", {"closeAd"}}}));
    run(1);
    EXPECT_FALSE(ad->videoPlayer());
    EXPECT_EQ(videoEvents("closed-on-render"), Lines{"rendered"});
    EXPECT_EQ(delegate->lines, (Lines{"willDismiss S", "didDismiss S"}));
    for (const auto& view : appWindow->subviews())
        EXPECT_NE(view->tag(), ZorvelVideoPlayer::CloseButtonLblTag) << "a close control was left";
}
