#include "platform/foundation/Clock.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/media/tests/PlayerRecorder.h"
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
