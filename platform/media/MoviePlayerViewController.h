// The full-screen movie player as a view controller: made with a movie's address, it owns a
// movie player (moviePlayer) for it, which the presenting screen configures and starts, and
// shows the player's view with its controls. The user leaves it with Done (done(), or a tap
// on the controls' "Done" button), which stops the movie with the finish notification's reason
// "user exited"; whoever presented it dismisses it on the finish notification.
// It is presented like any view controller (presentMoviePlayerViewControllerAnimated); it
// adds the player and the rotation answer (every orientation; subclasses may narrow it).
//
//     auto controller = MoviePlayerViewController::create(url);
//     controller->moviePlayer()->setInitialPlaybackTime(754.2);
#pragma once

#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <optional>

namespace MediaPlayer {

class MoviePlayerViewController
    : public Foundation::Named<MoviePlayerViewController, "MPMoviePlayerViewController",
                               UIKit::ViewController> {
public:
    static std::shared_ptr<MoviePlayerViewController> create(std::optional<Foundation::URL> contentURL);
    explicit MoviePlayerViewController(std::optional<Foundation::URL> contentURL);

    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return m_moviePlayer; }

    // Interface orientations 1 to 4 (portrait, upside down, landscape right, landscape left).
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return UIKit::InterfaceOrientationMaskAll;
    }

    // The user's Done.
    void done();

    // A black view filled by the player's view with its controls ("Done" among them).
    void viewDidLoad() override;

private:
    std::shared_ptr<MoviePlayerController> m_moviePlayer;
};

} // namespace MediaPlayer
