// The movie player: plays one movie (a local file or an http(s) stream) on the clock. It reads
// the movie's duration from the MP4 header when it prepares (a stream's through ranged
// requests), and from then on the playback position is clock time: while playing it advances
// one second per second of Foundation::Clock, so a test that advances the manual clock watches
// the movie play, and the movie ends by itself when the position reaches the duration. A
// stream whose header cannot be read plays with its duration unknown (0) and never ends by
// itself.
//
// Its notifications carry the player as their object and are posted on a later turn of the
// run loop of the thread that made the player (as the platform delivers them): playback state
// changes, load state changes, full-screen changes, and the finish notification with the
// reason (the end reached, stop, the user's Done, or an error with the error in the user info).
//
//     auto player = MoviePlayerController::create(Foundation::URL::fileURLWithPath(path));
//     player->setInitialPlaybackTime(754.2);
//     player->prepareToPlay();
//     player->play();
//
// Besides the platform's interface it takes what the user or the media would do to a real
// player (userExited, interrupt, failWithError), so tests can drive it. One thread: the one
// that made it.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerTypes.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class View;
}

namespace MediaPlayer {

class StreamHeaderReader;

class MoviePlayerController : public Foundation::Named<MoviePlayerController, "MPMoviePlayerController"> {
    class Key {
        friend class MoviePlayerController;
        Key() = default;
    };

public:
    // Seeking (begin/endSeeking) moves the position this many times faster than playing.
    static constexpr double SeekingRate = 4;

    static std::shared_ptr<MoviePlayerController> create(std::optional<Foundation::URL> contentURL);
    MoviePlayerController(Key, std::optional<Foundation::URL> contentURL);
    ~MoviePlayerController() override;

    // A new address stops the current movie (without a finish notification) and forgets it.
    const std::optional<Foundation::URL>& contentURL() const { return m_contentURL; }
    void setContentURL(std::optional<Foundation::URL> url);

    // Settings the caller makes before playing; they change nothing of the playback here.
    MovieSourceType movieSourceType() const { return m_sourceType; }
    void setMovieSourceType(MovieSourceType type) { m_sourceType = type; }
    bool allowsAirPlay() const { return m_allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { m_allowsAirPlay = allows; }
    MovieControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(MovieControlStyle style) { m_controlStyle = style; }
    MovieScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(MovieScalingMode mode) { m_scalingMode = mode; }
    bool useApplicationAudioSession() const { return m_useApplicationAudioSession; }
    void setUseApplicationAudioSession(bool use) { m_useApplicationAudioSession = use; }
    // Whether the movie starts by itself once loaded (after prepareToPlay).
    bool shouldAutoplay() const { return m_shouldAutoplay; }
    void setShouldAutoplay(bool autoplay) { m_shouldAutoplay = autoplay; }

    // Where playback starts (seconds); negative means the beginning.
    double initialPlaybackTime() const { return m_initialPlaybackTime; }
    void setInitialPlaybackTime(double seconds) { m_initialPlaybackTime = seconds; }

    bool isFullscreen() const { return m_fullscreen; }
    // Posts the will and did notifications of entering or leaving when it changes.
    void setFullscreen(bool fullscreen, bool animated);

    // Loads the header (a local file at once, a stream in the background). A movie that cannot
    // be opened finishes with an error, once.
    void prepareToPlay();
    bool isPreparedToPlay() const { return m_loadState != MovieLoadStateUnknown; }
    void play();
    void pause();
    // Ends playback: state stopped, the position stays readable, and the finish notification
    // follows (reason: ended). The next play starts from the start again.
    void stop();
    void beginSeekingForward();
    void beginSeekingBackward();
    // Back to the state before seeking.
    void endSeeking();

    MoviePlaybackState playbackState() const { return m_state; }
    int loadState() const { return m_loadState; }
    // Seconds; 0 while unknown.
    double duration() const { return m_duration; }
    double currentPlaybackTime() const;
    // Seeks (clamped to the movie); the playback state stays.
    void setCurrentPlaybackTime(double seconds);
    // 1 while playing, the seeking rate (negative backwards) while seeking, else 0.
    double currentPlaybackRate() const { return m_rate; }

    // The player's view (MoviePlayerView.h): the dark picture area under the full-screen
    // controls, made on first use. Main thread.
    std::shared_ptr<UIKit::View> view();

    // What the user or the media do. The user's Done: playback stops and the finish
    // notification says so.
    void userExited();
    // A call or an alarm took the audio: the position stands until play().
    void interrupt();
    // Playback fails: stopped, and the finish notification carries the error.
    void failWithError(const Foundation::ErrorPtr& error);

private:
    void loaded(std::optional<double> duration, const Foundation::ErrorPtr& error);
    void startPlaying();
    // The first move after a stop or a load starts from the initial playback time.
    void leaveStart();
    void beginSeeking(MoviePlaybackState state, double rate);
    // Moves the position to now and continues at `rate`.
    void setRate(double rate);
    void setState(MoviePlaybackState state);
    void scheduleEnd();
    void cancelEnd();
    // Drops a header read in progress and any start it was to trigger.
    void cancelLoading();
    // Stops at once, rewinds for the next play and posts the finish with the reason.
    void endPlayback(MovieFinishReason reason, const Foundation::ErrorPtr& error);
    void reachedEnd();
    void finish(MovieFinishReason reason, const Foundation::ErrorPtr& error);
    void postLater(std::string name, Foundation::Dictionary userInfo = {});
    double clamp(double position) const;

    std::shared_ptr<Foundation::RunLoop> m_loop;
    std::optional<Foundation::URL> m_contentURL;
    MovieSourceType m_sourceType = MovieSourceType::Unknown;
    bool m_allowsAirPlay = true;
    MovieControlStyle m_controlStyle = MovieControlStyle::Fullscreen;
    MovieScalingMode m_scalingMode = MovieScalingMode::AspectFit;
    bool m_useApplicationAudioSession = true;
    bool m_shouldAutoplay = true;
    double m_initialPlaybackTime = -1;
    bool m_fullscreen = false;

    bool m_preparing = false;
    // The movie could not be opened; it is not tried again until the address changes.
    bool m_loadFailed = false;
    std::shared_ptr<StreamHeaderReader> m_reader;
    int m_loadState = MovieLoadStateUnknown;
    double m_duration = 0;
    // play() (or autoplay) asked before the header was in.
    bool m_startWhenLoaded = false;
    // The next play starts from the start (initial playback time).
    bool m_fromStart = true;

    MoviePlaybackState m_state = MoviePlaybackState::Stopped;
    MoviePlaybackState m_stateBeforeSeeking = MoviePlaybackState::Paused;
    // The position was m_anchorPosition at monotonic time m_anchorTime and moves at m_rate.
    double m_anchorPosition = 0;
    double m_anchorTime = 0;
    double m_rate = 0;
    std::shared_ptr<Foundation::Timer> m_endTimer;
    std::shared_ptr<UIKit::View> m_view;
};

} // namespace MediaPlayer
