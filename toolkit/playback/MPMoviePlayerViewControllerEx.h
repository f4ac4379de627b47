// The full-screen movie player that only ever turns to landscape: the platform's player
// controller with its rotation answer narrowed to the two landscape orientations, both the
// per-orientation answer and the mask newer systems ask for. Nothing in the application makes
// one; it stands ready in the toolkit.
//
//     controller->presentMoviePlayerViewControllerAnimated(MPMoviePlayerViewControllerEx::create(url));
#pragma once

#include "platform/media/MoviePlayerViewController.h"

#include <memory>
#include <optional>

class MPMoviePlayerViewControllerEx
    : public Foundation::Named<MPMoviePlayerViewControllerEx, "MPMoviePlayerViewControllerEx",
                               MediaPlayer::MoviePlayerViewController> {
public:
    static std::shared_ptr<MPMoviePlayerViewControllerEx> create(std::optional<Foundation::URL> contentURL);
    using Named::Named;

    // Landscape right (3) and landscape left (4) only.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
};
