#include "platform/foundation/Clock.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/media/tests/PlayerRecorder.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MediaPlayer;
using MovieFixtures::PlayerRecorder;
using Strings = std::vector<std::string>;

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
    std::shared_ptr<MoviePlayerController> open(double seconds = 120)
    {
        return MoviePlayerController::create(Foundation::URL::fileURLWithPath(
            MovieFixtures::writeFile("movie.mp4", MovieFixtures::movie(seconds))));
    }
    static void run() { Testing::ManualClock::runMainPending(); }

    Testing::ManualClock clock;
};

TEST_F(MoviePlayerTest, PlaysOnTheClockFromTheInitialTimeAndEndsAtTheDuration)
{
    auto player = open(120);
    PlayerRecorder recorder(player);
    player->setInitialPlaybackTime(100.5);
    player->prepareToPlay();
    player->play();
    run();
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1"}));
    EXPECT_DOUBLE_EQ(player->duration(), 120);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 100.5);

    clock.advanceAndRun(15);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 115.5);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);

    double finishedAt = -1;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        MoviePlayerPlaybackDidFinishNotification, Foundation::Value(player),
        [&](const Foundation::Notification&) { finishedAt = player->currentPlaybackTime(); });
    double start = Foundation::Clock::monotonic();
    clock.advanceAndRun(30);
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1", "state 0", "finish 0"}));
    EXPECT_DOUBLE_EQ(finishedAt, 120) << "the finish reads the full duration";
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 120);
    EXPECT_DOUBLE_EQ(Foundation::Clock::monotonic() - start, 30);
}

TEST_F(MoviePlayerTest, PausingHoldsThePositionAndSeekingMovesIt)
{
    auto player = open(120);
    PlayerRecorder recorder(player);
    player->play();
    clock.advanceAndRun(10);
    player->pause();
    clock.advanceAndRun(30);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 10);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);

    player->setCurrentPlaybackTime(50);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    player->play();
    clock.advanceAndRun(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 55);

    // Scanning moves four times as fast and ends in the state it began in.
    player->beginSeekingForward();
    clock.advanceAndRun(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 75);
    player->endSeeking();
    clock.advanceAndRun(1);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 76);
    player->beginSeekingBackward();
    clock.advanceAndRun(60);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0) << "stops at the beginning";
    player->endSeeking();
    run();
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1", "state 2", "state 1", "state 4", "state 1",
                                        "state 5", "state 1"}));

    // A seek past the end while playing ends the movie.
    player->setCurrentPlaybackTime(500);
    clock.advanceAndRun(0);
    EXPECT_EQ(recorder.events.back(), "finish 0");
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 120);
}

TEST_F(MoviePlayerTest, EndingEarlyKeepsThePositionReachedAndTellsWhy)
{
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<MoviePlayerController>&)> end;
        const char* finish;
    };
    auto error = Foundation::Error::withDescription("TestDomain", 7, "decoder failed");
    const Case cases[] = {
        {"stop", [](auto& p) { p->stop(); }, "finish 0"},
        {"error", [&](auto& p) { p->failWithError(error); }, "finish 1 error"},
        {"Done", [](auto& p) { p->userExited(); }, "finish 2"},
        {"Done of the view controller", nullptr, "finish 2"},
    };
    for (const Case& c : cases) {
        auto controller = MoviePlayerViewController::create(
            Foundation::URL::fileURLWithPath(MovieFixtures::writeFile("m.mp4", MovieFixtures::movie(60))));
        auto player = controller->moviePlayer();
        PlayerRecorder recorder(player);
        player->setInitialPlaybackTime(5);
        player->play();
        clock.advanceAndRun(10);
        c.end ? c.end(player) : controller->done();
        clock.advanceAndRun(100);
        EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1", "state 0", c.finish})) << c.name;
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 15) << c.name;
        // Played again, it starts over.
        player->play();
        run();
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 5) << c.name;
    }
    auto player = open();
    PlayerRecorder recorder(player);
    player->play();
    player->failWithError(error);
    run();
    EXPECT_EQ(recorder.lastFinish.userInfo.get(MoviePlayerPlaybackErrorUserInfoKey).object(), error);
}

TEST_F(MoviePlayerTest, AMovieThatCannotBeOpenedFinishesWithAnError)
{
    const std::string notAMovie = MovieFixtures::writeFile("page.mp4", "<html>gone</html>");
    const Foundation::URL urls[] = {
        Foundation::URL::fileURLWithPath("/nonexistent/movie.mp4"),
        Foundation::URL::fileURLWithPath(notAMovie),
        *Foundation::URL::fromString("ftp://127.0.0.1/movie.mp4"),
    };
    for (const auto& url : urls) {
        auto player = MoviePlayerController::create(url);
        PlayerRecorder recorder(player);
        player->prepareToPlay();
        player->play();
        clock.advanceAndRun(10);
        EXPECT_EQ(recorder.events, (Strings{"finish 1 error"})) << url.absoluteString();
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_FALSE(player->isPreparedToPlay());
        auto error = std::dynamic_pointer_cast<Foundation::Error>(
            recorder.lastFinish.userInfo.get(MoviePlayerPlaybackErrorUserInfoKey).object());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), MediaPlayerErrorDomain);
    }
}

TEST_F(MoviePlayerTest, AnInterruptionHoldsThePositionUntilPlayAgain)
{
    auto player = open(120);
    PlayerRecorder recorder(player);
    player->play();
    clock.advanceAndRun(20);
    player->interrupt();
    clock.advanceAndRun(200);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 20);
    EXPECT_FALSE(recorder.saw("finish"));
    player->play();
    clock.advanceAndRun(1);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 21);
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1", "state 3", "state 1"}));
}

TEST_F(MoviePlayerTest, FullScreenChangesAreAnnouncedOnce)
{
    auto player = open();
    PlayerRecorder recorder(player);
    player->setFullscreen(true, true);
    player->setFullscreen(true, false);
    player->setFullscreen(false, true);
    run();
    EXPECT_EQ(recorder.events, (Strings{"will enter", "did enter", "will exit", "did exit"}));
    EXPECT_FALSE(player->isFullscreen());
}

TEST_F(MoviePlayerTest, WithoutAutoplayPreparingOnlyLoads)
{
    auto player = open();
    PlayerRecorder recorder(player);
    player->setShouldAutoplay(false);
    player->prepareToPlay();
    clock.advanceAndRun(10);
    EXPECT_EQ(recorder.events, (Strings{"load 3"}));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0);
    player->setShouldAutoplay(true);
    auto other = open();
    PlayerRecorder otherRecorder(other);
    other->prepareToPlay();
    run();
    EXPECT_EQ(otherRecorder.events, (Strings{"load 3", "state 1"})) << "autoplay starts a prepared movie";
}

} // namespace

namespace {

TEST(AudioSession, TakesOnlyTheKnownCategories)
{
    auto session = AVFoundation::AudioSession::sharedInstance();
    Foundation::ErrorPtr error;
    EXPECT_TRUE(session->setCategory(AVFoundation::AudioSessionCategoryPlayback, &error));
    EXPECT_FALSE(session->setCategory("AVAudioSessionCategoryLoud", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -50);
    EXPECT_EQ(session->category(), AVFoundation::AudioSessionCategoryPlayback);
}

} // namespace

TEST_F(MoviePlayerTest, ThePlayerControllerIsPresentedOverTheWindowsRoot)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    auto root = std::make_shared<UIKit::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto player = MoviePlayerViewController::create(
        Foundation::URL::fileURLWithPath(MovieFixtures::writeFile("m.mp4", MovieFixtures::movie(60))));

    root->presentMoviePlayerViewControllerAnimated(player);
    EXPECT_EQ(root->presentedViewController(), player);
    EXPECT_EQ(player->view()->window(), window);
    clock.advanceAndRun(1);
    root->dismissMoviePlayerViewControllerAnimated();
    clock.advanceAndRun(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(player->view()->window(), nullptr);
}

namespace {

// The phone's screen with a movie player presented full screen over a plain root.
class MoviePlayerViewTest : public MoviePlayerTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::Application::sharedApplication()->setStatusBarHidden(true);
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(std::make_shared<UIKit::ViewController>());
        window->makeKeyAndVisible();
        controller = MoviePlayerViewController::create(Foundation::URL::fileURLWithPath(
            MovieFixtures::writeFile("episode.mp4", MovieFixtures::movie(125))));
        window->rootViewController()->presentMoviePlayerViewControllerAnimated(controller);
        player = controller->moviePlayer();
        view = std::dynamic_pointer_cast<MoviePlayerView>(player->view());
        ASSERT_NE(view, nullptr);
        player->setInitialPlaybackTime(60.2);
        player->play();
        clock.advanceAndRun(1);
        driver.runUntilIdle();
    }

    // The screen point at `fraction` along the scrubber's track (its thumb's range).
    CoreGraphics::Point onScrubber(double fraction) const
    {
        auto scrubber = view->scrubber();
        CoreGraphics::Rect frame = scrubber->convertRectToView(scrubber->bounds(), nullptr);
        return {frame.minX() + 9 + fraction * (frame.width() - 18), frame.midY()};
    }
    double scrubberValue() const
    {
        Foundation::Dictionary facts;
        view->scrubber()->describe(facts);
        return facts.get("value").doubleValue();
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<MoviePlayerViewController> controller;
    std::shared_ptr<MoviePlayerController> player;
    std::shared_ptr<MoviePlayerView> view;
};

} // namespace

TEST(MoviePlayerViewTimes, ReadAsThePlatformShowsThem)
{
    EXPECT_EQ(MoviePlayerView::elapsedText(0), "0:00");
    EXPECT_EQ(MoviePlayerView::elapsedText(65.9), "1:05");
    EXPECT_EQ(MoviePlayerView::elapsedText(3729), "1:02:09");
    EXPECT_EQ(MoviePlayerView::remainingText(60.2, 125), "-1:05");
    EXPECT_EQ(MoviePlayerView::remainingText(125, 125), "-0:00");
    EXPECT_EQ(MoviePlayerView::remainingText(10, 0), "--:--");
}

TEST_F(MoviePlayerViewTest, TheControlsShowTheTimesAsTheMoviePlaysAndNoFileName)
{
    EXPECT_EQ(view->superview(), controller->view());
    EXPECT_EQ(view->frame(), controller->view()->bounds());
    EXPECT_TRUE(UIKit::TreeDump::viewsShowingText(window, "episode").empty());
    EXPECT_EQ(view->elapsedLabel()->text(), "1:01");
    EXPECT_EQ(view->remainingLabel()->text(), "-1:04");
    EXPECT_EQ(view->playPauseButton()->accessibilityLabel(), "Pause");
    EXPECT_NEAR(scrubberValue(), 61.2 / 125, 1e-9);

    // The clock moves the movie and the controls follow it.
    clock.advanceAndRun(10);
    EXPECT_EQ(view->elapsedLabel()->text(), "1:11");
    EXPECT_EQ(view->remainingLabel()->text(), "-0:54");
    EXPECT_NEAR(scrubberValue(), 71.2 / 125, 0.01);

    // At the end the movie stands at its duration.
    clock.advanceAndRun(60);
    EXPECT_EQ(view->elapsedLabel()->text(), "2:05");
    EXPECT_EQ(view->remainingLabel()->text(), "-0:00");
    EXPECT_EQ(view->playPauseButton()->accessibilityLabel(), "Play");
    EXPECT_DOUBLE_EQ(scrubberValue(), 1);

    // The controls are drawn: white text on the bar along the top of the dark picture.
    auto context = UIKit::Painter::renderScreen(window);
    ASSERT_TRUE(context);
    CoreGraphics::Image picture = context->bitmapImage();
    int white = 0;
    CoreGraphics::Rect elapsed =
        view->elapsedLabel()->convertRectToView(view->elapsedLabel()->bounds(), nullptr);
    for (int y = int(elapsed.minY()); y < int(elapsed.maxY()); ++y)
        for (int x = int(elapsed.minX()); x < int(elapsed.maxX()); ++x)
            white += picture.pixel(x * 2, y * 2).red > 200;
    EXPECT_GT(white, 5);
}

TEST_F(MoviePlayerViewTest, PlayPauseTogglesAndTheScrubberSeeksWhereTheFingerIs)
{
    PlayerRecorder recorder(player);
    auto tapped = driver.tapLabel("Pause");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    EXPECT_EQ(view->playPauseButton()->accessibilityLabel(), "Play");
    double paused = player->currentPlaybackTime();
    clock.advanceAndRun(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), paused);

    // A tap on the track seeks there; the state stays.
    tapped = driver.tapPoint(onScrubber(0.25));
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_NEAR(player->currentPlaybackTime(), 0.25 * 125, 0.01);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    EXPECT_EQ(view->elapsedLabel()->text(), "0:31");

    tapped = driver.tapLabel("Play");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(view->playPauseButton()->accessibilityLabel(), "Pause");

    // A drag seeks as the finger goes, and past the ends stops at them.
    driver.touchDown(onScrubber(0.1));
    driver.touchMove(onScrubber(0.5));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.5 * 125, 0.01);
    EXPECT_NEAR(scrubberValue(), 0.5, 1e-6);
    driver.touchMove(onScrubber(0.8));
    driver.touchUp(onScrubber(0.8));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.8 * 125, 0.01);
    driver.touchDown(onScrubber(0.9));
    driver.touchUp(onScrubber(1.5));
    EXPECT_NEAR(player->currentPlaybackTime(), 125, 0.01);

    // Done leaves, as the user's Done does.
    player->setCurrentPlaybackTime(30);
    tapped = driver.tapLabel("Done");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    run();
    EXPECT_EQ(recorder.events.back(), "finish 2");
}

TEST_F(MoviePlayerViewTest, APlayerWithoutControlsShowsOnlyThePicture)
{
    player->setControlStyle(MovieControlStyle::None);
    view->refresh();
    EXPECT_FALSE(driver.tapLabel("Done").ok);
    EXPECT_FALSE(driver.tapLabel("Pause").ok);
}

// Embedded controls: one bar along the bottom of the picture, without Done, whose full-screen
// button (found by tag 512 and the class name code looks up) takes the movie into full screen
// and out again.
TEST_F(MoviePlayerViewTest, EmbeddedControlsSitInOneBottomBarWithTheFullScreenButtonAtTag512)
{
    PlayerRecorder recorder(player);
    player->setControlStyle(MovieControlStyle::Embedded);
    view->refresh();
    driver.runUntilIdle();

    auto transport = view->viewWithTag(512);
    ASSERT_EQ(transport, view->transportButton());
    ASSERT_TRUE(Runtime::classNamed("MPTransportButton"));
    EXPECT_TRUE(Runtime::isSubclassOf(std::string(transport->className()), "MPTransportButton"));
    CoreGraphics::Rect bar =
        transport->superview()->convertRectToView(transport->superview()->bounds(), view);
    EXPECT_EQ(bar.maxY(), view->bounds().maxY()) << "the bar lies along the bottom";
    EXPECT_EQ(view->playPauseButton()->superview(), transport->superview());
    EXPECT_FALSE(driver.tapLabel("Done").ok);

    ASSERT_TRUE(driver.tapLabel("Full screen").ok);
    run();
    EXPECT_TRUE(player->isFullscreen());
    ASSERT_TRUE(driver.tapLabel("Full screen").ok);
    run();
    EXPECT_FALSE(player->isFullscreen());
    EXPECT_EQ(recorder.events, (Strings{"will enter", "did enter", "will exit", "did exit"}));
    ASSERT_TRUE(driver.tapLabel("Pause").ok);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);

    // Back to the full-screen controls: the button goes, Done and the panel come back.
    player->setControlStyle(MovieControlStyle::Fullscreen);
    view->refresh();
    driver.runUntilIdle();
    EXPECT_FALSE(driver.tapLabel("Full screen").ok);
    EXPECT_TRUE(driver.tapLabel("Done").ok);
}
