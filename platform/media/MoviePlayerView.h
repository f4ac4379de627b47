// The movie player's view (MPMoviePlayerController's view): the picture area, dark here since
// nothing decodes the video, under controls drawn from the player's state. The full-screen
// controls: a bar along the top holds "Done" (the user leaves: userExited), the time played,
// the scrubber and the time left ("-0:42"); a panel at the bottom holds the play/pause button
// and no title (the platform's player shows no name of the movie's file). The embedded
// controls (a movie shown inside another view): one bar along the bottom with the play/pause
// button, the times, the scrubber and the full-screen button ("MPTransportButton", tag 512),
// which takes the movie into full screen and back. Dragging or tapping the scrubber seeks to
// where the finger is; the play/pause button plays a paused movie and pauses a playing one.
//
// The view follows the player: it reads the player's state (and its control style) whenever
// the player posts a change, and twice a second of the clock while the movie moves. A player
// whose control style is None shows no controls.
//
//     auto view = player->view(); // made on first use, sized by whoever shows it
//
// Main-thread objects.
#pragma once

#include "platform/media/MoviePlayerTypes.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace Foundation {
class Timer;
}

namespace MediaPlayer {

class MoviePlayerController;

class MoviePlayerView : public Foundation::Named<MoviePlayerView, "MPMoviePlayerView", UIKit::View> {
public:
    // How often the times and the scrubber follow a moving movie, in seconds of the clock.
    static constexpr double RefreshInterval = 0.5;

    // The view of `player`, following it.
    static std::shared_ptr<MoviePlayerView> create(std::weak_ptr<MoviePlayerController> player);
    explicit MoviePlayerView(std::weak_ptr<MoviePlayerController> player);
    ~MoviePlayerView() override;

    // The controls, for tests and the touch driver.
    const std::shared_ptr<UIKit::Button>& doneButton() const { return m_done; }
    const std::shared_ptr<UIKit::Label>& elapsedLabel() const { return m_elapsed; }
    const std::shared_ptr<UIKit::Label>& remainingLabel() const { return m_remaining; }
    // "Track position": a control whose value (0 to 1) is the share of the movie played.
    const std::shared_ptr<UIKit::Control>& scrubber() const { return m_scrubber; }
    // "Play" while the movie stands, "Pause" while it plays.
    const std::shared_ptr<UIKit::Control>& playPauseButton() const { return m_playPause; }
    // The embedded controls' full-screen button (tag 512).
    const std::shared_ptr<UIKit::Control>& transportButton() const { return m_transport; }

    // Reads the player's state into the controls.
    void refresh();
    void layoutSubviews() override;

    // "1:05", "1:02:09": whole seconds played.
    static std::string elapsedText(double seconds);
    // "-0:55": whole seconds left, rounded up; "--:--" while the duration is unknown.
    static std::string remainingText(double seconds, double duration);

private:
    // Makes the controls.
    void build();
    // Binds the controls' actions and the player's notifications.
    void connect();
    // Keeps a timer running while the movie moves, none while it stands.
    void followPlayback(bool moving);
    // Puts the controls where the control style shows them (once per change of style).
    void arrange(MovieControlStyle style);
    void scrubbed(double fraction);
    void playOrPause();

    std::weak_ptr<MoviePlayerController> m_player;
    std::shared_ptr<UIKit::View> m_topBar;
    std::shared_ptr<UIKit::View> m_panel;
    std::shared_ptr<UIKit::Button> m_done;
    std::shared_ptr<UIKit::Label> m_elapsed;
    std::shared_ptr<UIKit::Label> m_remaining;
    std::shared_ptr<UIKit::Control> m_scrubber;
    std::shared_ptr<UIKit::Control> m_playPause;
    std::shared_ptr<UIKit::Control> m_transport;
    std::shared_ptr<Foundation::Timer> m_timer;
    // The style the controls are arranged for; none before the first refresh.
    std::optional<MovieControlStyle> m_arranged;
};

} // namespace MediaPlayer
