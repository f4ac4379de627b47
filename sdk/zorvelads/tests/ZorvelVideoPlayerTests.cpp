// The video ad player on the manual clock with a movie served over loopback: the loading
// cover (its text on one line above the spinner) and the close control, the furthest-watched limit on seeking, closing before the movie
// loaded and during playback, the outcome events ("videoCompleted" versus "videoProgressed",
// recorded through the event controller in the ad log) and what the ad and its delegate hear.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelVideoPlayer.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using MediaPlayer::MoviePlaybackState;
using Strings = std::vector<std::string>;

namespace VideoPlayerTesting {

class Delegate : public ZorvelAdDelegate {
public:
    void videoDidFinish(const std::string& space) override { calls.push_back("finished:" + space); }
    void videoDidNotFinish(const std::string& space) override { calls.push_back("notFinished:" + space); }
    Strings calls;
};

// The event doubles' ad, which also records the takedown of its takeover windows.
class VideoAd : public AdEventDoubles::Ad {
public:
    using Ad::Ad;
    void removeTakeoverWindows() override { takeovers++; }
    int takeovers = 0;
};

constexpr double MovieSeconds = 30;

class ZorvelVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 430, 320, 50});
        window->addSubview(container);
        const std::string movie = MovieFixtures::movie(MovieSeconds);
        server.on("GET", "/ad.mp4", [movie](const Testing::HttpRequest& request, Testing::HttpResponse& r) {
            r.setBody(movie, "video/mp4");
            r.applyRange(request);
        });
        ASSERT_TRUE(server.start());
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override { ZorvelAds::setAdDelegate(nullptr); }

    // A player on the fixture's ad (its current frame with the rules), playing the address.
    void play(AdEventDoubles::Rules rules = {}, std::optional<std::string> url = std::nullopt)
    {
        fixture.emplace(std::move(rules));
        ad = std::make_shared<VideoAd>(fixture->calls);
        ad->setAdSpace("S");
        ad->addAdUnit(fixture->unit);
        player = ZorvelVideoPlayer::init();
        ad->setVideoPlayer(player);
        player->playVideo(url.value_or(server.url("/ad.mp4")), container, ad);
    }
    // Plays the served movie until it moves.
    void start(AdEventDoubles::Rules rules = {})
    {
        play(std::move(rules));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return player->playbackStarted(); },
                                                         std::chrono::seconds(5)));
        movie = player->player();
        Testing::ManualClock::runMainPending();
    }
    // The events the ad log received, in order.
    Strings events() const
    {
        Strings names;
        for (const auto& logged : fixture->operations->logged)
            names.push_back(logged.event->eventName());
        return names;
    }
    // Taps the close control the player put over the key window.
    void tapClose()
    {
        ASSERT_TRUE(player->closeButton());
        ASSERT_EQ(player->closeButton()->window(), window);
        auto tapped = driver.tapView(player->closeButton());
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    void run(double seconds) { clock.advanceAndRun(seconds); }

    Testing::ManualClock clock;
    Testing::HttpServer server;
    UIKit::TouchDriver driver;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::optional<AdEventDoubles::Fixture> fixture;
    std::shared_ptr<VideoAd> ad;
    std::shared_ptr<ZorvelVideoPlayer> player;
    std::shared_ptr<MediaPlayer::MoviePlayerController> movie;
};

} // namespace VideoPlayerTesting

using namespace VideoPlayerTesting;

// What the user does to the movie, then where it stands and how far the user may seek.
TEST_F(ZorvelVideoPlayerTest, TheUserNeverSeeksPastTheFurthestPointWatched)
{
    enum Op { Wait, Pause, Resume, SeekForward, SeekBackward, LetGo, Interrupt };
    struct Step {
        Op op;
        double seconds = 0; // how long the clock runs after it
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double position;
        double limit;
        MoviePlaybackState state;
    };
    const std::vector<Case> cases = {
        {"seeking forward while playing and letting go returns to the furthest point",
         {{Wait, 10}, {SeekForward, 2}, {LetGo}},
         10,
         10,
         MoviePlaybackState::Playing},
        {"seeking forward while paused and letting go returns there too",
         {{Wait, 10}, {Pause, 3}, {SeekForward, 2}, {LetGo}},
         10,
         10,
         MoviePlaybackState::Paused},
        {"a pause and a resume keep the position played to",
         {{Wait, 10}, {Pause, 3}, {Resume, 4}},
         14,
         10,
         MoviePlaybackState::Playing},
        {"seeking back and playing on raises the limit only as far as playing reaches",
         {{Wait, 10}, {SeekForward, 0}, {LetGo}, {SeekBackward, 1}, {LetGo, 2}, {Pause}},
         8,
         10,
         MoviePlaybackState::Paused},
        {"playing on past the limit raises it",
         {{Wait, 10}, {SeekForward, 0}, {LetGo}, {SeekBackward, 1}, {LetGo, 7}, {Pause}},
         13,
         13,
         MoviePlaybackState::Paused},
        {"an interruption counts the position as watched",
         {{Wait, 10}, {Interrupt}},
         10,
         10,
         MoviePlaybackState::Interrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        ASSERT_TRUE(movie);
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Wait:
                break;
            case Pause:
                movie->pause();
                break;
            case Resume:
                movie->play();
                break;
            case SeekForward:
                movie->beginSeekingForward();
                break;
            case SeekBackward:
                movie->beginSeekingBackward();
                break;
            case LetGo:
                movie->endSeeking();
                break;
            case Interrupt:
                movie->interrupt();
                break;
            }
            Testing::ManualClock::runMainPending();
            run(step.seconds);
        }
        Testing::ManualClock::runMainPending();
        EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), c.position);
        EXPECT_DOUBLE_EQ(player->maxPlaybackTimeAllowed(), c.limit);
        EXPECT_EQ(movie->playbackState(), c.state);
        player->stopMovie();
        Testing::ManualClock::runMainPending();
    }
}

// Before the movie loaded: a black "LOADING..." cover over the ad's view, no close control for
// the first tenth of a second, then one over the key window (where a portrait phone puts it
// for landscape left). Closing by the button or by a tap the tap window reports on the tap
// area ends the ad at once: "loadingVideoClosed", "adClosed", the takeover windows taken down,
// no outcome event and nothing for the delegate.
TEST_F(ZorvelVideoPlayerTest, ClosingBeforeTheMovieLoadedEndsTheAdWithoutAnOutcome)
{
    server.setStallAfterAccept(true);
    for (bool byTapWindow : {false, true}) {
        SCOPED_TRACE(byTapWindow ? "tap window" : "button");
        play();
        auto cover = player->loadingView();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->superview(), container);
        EXPECT_EQ(cover->center(), (CoreGraphics::Point{160, 25}));
        EXPECT_NEAR(cover->bounds().width(), 480.1, 1e-9) << "a phone's cover is landscape";
        EXPECT_EQ(cover->bounds().height(), 320);
        EXPECT_EQ(player->loadingTextView()->text(), "LOADING...");
        EXPECT_EQ(player->loadingTextView()->center(), (CoreGraphics::Point{240, 120}))
            << "where the phone's text frame (190, 100, 100, 40) puts it";

        run(0.05);
        EXPECT_FALSE(player->closeButton()) << "no close control in the first tenth of a second";
        run(0.1);
        ASSERT_TRUE(player->closeButton());
        EXPECT_EQ(player->closeButton()->frame(), (CoreGraphics::Rect{20, 30, 16, 16}));
        EXPECT_EQ(player->closeButtonLbl()->frame(), (CoreGraphics::Rect{10, 20, 35, 35}));
        EXPECT_EQ(player->closeButtonLbl()->superview(), window);

        if (byTapWindow) {
            auto touch = std::make_shared<UIKit::Touch>(window, CoreGraphics::Point{20, 30});
            touch->setView(player->closeButtonLbl());
            Foundation::Dictionary info;
            info.set("touch", Foundation::Value(touch));
            Foundation::NotificationCenter::defaultCenter().post("ZorvelTapWindowTouchEvent", {}, info);
        } else {
            tapClose();
        }
        run(1);
        EXPECT_EQ(events(), (Strings{"loadingVideoClosed", "adClosed"}));
        EXPECT_TRUE(player->closeButtonPressed());
        EXPECT_FALSE(player->closeButton()->superview());
        EXPECT_FALSE(player->closeButtonLbl()->superview());
        EXPECT_FALSE(cover->superview());
        EXPECT_FALSE(player->player());
        EXPECT_EQ(ad->takeovers, 1);
        EXPECT_EQ(delegate->calls, Strings{});
    }
}

// A tap on the close control during playback pauses and fires "adWillClose"; without a
// "notifyUser" among its actions the movie stops: "adClosed", then "videoProgressed" with the
// position reached and the duration, and the ad drops the player and tells its delegate.
TEST_F(ZorvelVideoPlayerTest, ClosingDuringPlaybackReportsTheProgressMade)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    start({{"videoProgressed", {"logEvent"}}});
    EXPECT_FALSE(player->loadingView()->superview()) << "the cover goes once the movie loaded";
    EXPECT_EQ(movie->view()->superview(), container);
    run(12);
    tapClose();
    run(1);

    EXPECT_EQ(events(), (Strings{"videoStart", "adWillClose", "adClosed", "videoProgressed"}));
    std::string progressed;
    for (const std::string& line : log.lines())
        if (line.find("Result Action logEvent") != std::string::npos)
            progressed = line;
    EXPECT_NE(progressed.find("stopTime = 12;"), std::string::npos) << progressed;
    EXPECT_NE(progressed.find("duration = 30;"), std::string::npos) << progressed;
    EXPECT_TRUE(log.contains("Video Did not finish. notifying brennix delegate"));
    EXPECT_EQ(delegate->calls, Strings{"notFinished:S"});
    EXPECT_FALSE(ad->videoPlayer());
    EXPECT_FALSE(player->closeButton()->superview());
    EXPECT_FALSE(movie->view()->superview());
    EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Stopped);
    std::weak_ptr<ZorvelVideoPlayer> weak = player;
    player.reset();
    EXPECT_TRUE(weak.expired()) << "the ad held the only other reference";
    ZorvelUtil::setDebugLogEnabled(false);
}

// An "adWillClose" rule that asks the user keeps the movie paused; the answer resumes it, and
// played to its end it fires "adClosed" and "videoCompleted" (no "videoProgressed").
TEST_F(ZorvelVideoPlayerTest, AMoviePlayedToItsEndCompletesEvenAfterTheUserWasAsked)
{
    start({{"adWillClose", {"notifyUser?message=Leave%3F&cancelDisplay=Stay&confirmDisplay=Leave"}}});
    run(5);
    tapClose();
    run(10);
    EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Paused);
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 5);
    EXPECT_EQ(*fixture->calls, Strings{"alert:Leave?|Stay|Leave"});
    EXPECT_TRUE(player->closeButtonPressed());

    player->resumeMovie();
    EXPECT_FALSE(player->closeButtonPressed());
    run(MovieSeconds);
    EXPECT_EQ(events(), (Strings{"videoStart", "adWillClose", "adClosed", "videoCompleted"}));
    EXPECT_EQ(delegate->calls, Strings{"finished:S"});
    EXPECT_FALSE(ad->videoPlayer());
    EXPECT_FALSE(player->closeButton()->superview());
}

// Only http and https movies are loaded: any other address (even a playable movie file) fails
// as a movie that cannot be loaded does: no event, the cover stays, and the close control
// ends the ad as before playback.
TEST_F(ZorvelVideoPlayerTest, AMovieAddressThatIsNotHttpFailsLikeAnUnloadableMovie)
{
    const std::string file = MovieFixtures::writeFile("ad.mp4", MovieFixtures::movie(MovieSeconds));
    for (const std::string& url : {"file://" + file, std::string("ftp://127.0.0.1/ad.mp4"),
                                   std::string("javascript:alert(1)"), server.url("/missing.mp4")}) {
        SCOPED_TRACE(url);
        play({}, url);
        run(1);
        EXPECT_FALSE(player->playbackStarted());
        EXPECT_EQ(events(), Strings{});
        EXPECT_EQ(player->loadingView()->superview(), container);
        tapClose();
        EXPECT_EQ(events(), (Strings{"loadingVideoClosed", "adClosed"}));
    }
}

// The player keeps the movie inside the ad: its full-screen button is hidden once it plays,
// and a move into full screen is undone a tenth of a second later.
TEST_F(ZorvelVideoPlayerTest, TheMovieStaysInTheAdsView)
{
    start();
    run(0.2);
    auto transport = movie->view()->viewWithTag(512);
    ASSERT_TRUE(transport);
    EXPECT_TRUE(transport->isHidden());
    EXPECT_FALSE(transport->isUserInteractionEnabled());
    EXPECT_EQ(transport->frame(), CoreGraphics::Rect{});

    movie->setFullscreen(true, true);
    run(0.05);
    EXPECT_TRUE(movie->isFullscreen());
    run(0.1);
    EXPECT_FALSE(movie->isFullscreen());
}

// The close control's place by device and orientation, in the main screen's coordinates; on a
// phone it follows the status bar into landscape.
TEST_F(ZorvelVideoPlayerTest, TheCloseControlSitsInTheCornerOfTheOrientation)
{
    struct Case {
        bool tablet;
        int orientation;
        CoreGraphics::Rect button;
        CoreGraphics::Rect area;
    };
    const std::vector<Case> cases = {
        {false, 1, {290, 10, 16, 16}, {279.5, 0, 35, 35}},
        {false, 2, {290, 450, 16, 16}, {279.5, 439.5, 35, 35}},
        {false, 3, {290, 450, 16, 16}, {279.5, 439.5, 35, 35}},
        {false, 4, {20, 30, 16, 16}, {10, 20, 35, 35}},
        {true, 1, {731, 7, 32, 32}, {727, 3, 40, 40}},
        {true, 2, {37, 987, 32, 32}, {38, 983, 40, 40}},
        {true, 3, {731, 987, 32, 32}, {727, 983, 40, 40}},
        {true, 4, {37, 7, 32, 32}, {30, 3, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << c.orientation);
        System::DeviceProfile::setCurrent(c.tablet ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        EXPECT_EQ(ZorvelVideoPlayer::closeButtonFrame(c.orientation), c.button);
        EXPECT_EQ(ZorvelVideoPlayer::closeButtonLblFrame(c.orientation), c.area);
    }
    EXPECT_EQ(ZorvelVideoPlayer::loadingTextFrame(4), (CoreGraphics::Rect{450, 334, 124, 40}));
    EXPECT_EQ(ZorvelVideoPlayer::loadingTextFrame(1), (CoreGraphics::Rect{322, 452, 124, 40}));

    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    server.setStallAfterAccept(true);
    play();
    run(0.2);
    UIKit::Application::sharedApplication()->setStatusBarOrientation(UIKit::InterfaceOrientation(3));
    Foundation::NotificationCenter::defaultCenter().post(UIKit::DeviceOrientationDidChangeNotification);
    EXPECT_EQ(player->closeButton()->frame(), (CoreGraphics::Rect{290, 450, 16, 16}));
    EXPECT_EQ(player->closeButtonLbl()->frame(), (CoreGraphics::Rect{279.5, 439.5, 35, 35}));
}

// The cover's text sits just above its spinner in the cover's orientation (a phone's cover is
// always landscape; a tablet's follows the status bar), on one line even in a face wider than
// the one its frame was made for: a wider frame keeps the frame's centre.
TEST_F(ZorvelVideoPlayerTest, TheLoadingTextSitsOnOneLineAboveTheSpinner)
{
    struct Case {
        const char* name;
        bool tablet;
        int statusBar;
        CoreGraphics::Size cover;
        CoreGraphics::Point text;
    };
    const Case cases[] = {
        {"phone, portrait", false, 1, {480.1, 320}, {240, 120}},
        {"tablet, portrait", true, 1, {768, 1024.1}, {384, 472}},
        {"tablet, landscape", true, 3, {1024.1, 768}, {512, 354}},
    };
    server.setStallAfterAccept(true);
    auto* application = UIKit::Application::sharedApplication().get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System::DeviceProfile::setCurrent(c.tablet ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        application->setStatusBarOrientation(UIKit::InterfaceOrientation(c.statusBar));
        play();
        auto cover = player->loadingView();
        EXPECT_NEAR(cover->bounds().width(), c.cover.width, 1e-9);
        EXPECT_NEAR(cover->bounds().height(), c.cover.height, 1e-9);
        EXPECT_NEAR(player->spinner()->center().x, c.cover.width / 2, 1e-9);
        EXPECT_NEAR(player->spinner()->center().y, c.cover.height / 2, 1e-9);
        auto text = player->loadingTextView();
        EXPECT_EQ(text->center(), c.text);
        EXPECT_EQ(text->frame().height(), 40);
        const CoreGraphics::Size line = UIKit::sizeWithFont(text->text(), *text->font());
        EXPECT_LE(line.width + 16, text->frame().width()) << "one line within the text view's margins";
        EXPECT_GE(text->frame().width(), c.tablet ? 124 : 100) << "never narrower than its frame";
        player.reset();
    }
    application->setStatusBarOrientation(UIKit::InterfaceOrientation(1));
}
