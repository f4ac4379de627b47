// What playback asks of the user interface: whether the application is active (a player's
// timer saves nothing while it is not), and the presentation of the full-screen player from the
// root controller of the device family (the tablet's main container, the phone's tab
// controller). The interface layer implements this interface and installs itself with
// setSharedHost; until one is installed the shared host is this base class: the application
// counts as active and presenting does nothing (headless, the player still plays).
//
//     PlaybackHost::sharedHost()->presentMoviePlayerViewController(controller, DeviceFamily::Kind::Phone);
//
// Main thread only, except sharedHost and setSharedHost.
#pragma once

#include "app/DeviceFamily.h"

#include <memory>

namespace MediaPlayer {
class MoviePlayerViewController;
}

class PlaybackHost {
public:
    virtual ~PlaybackHost() = default;

    static std::shared_ptr<PlaybackHost> sharedHost();
    static void setSharedHost(std::shared_ptr<PlaybackHost> host);

    virtual bool isApplicationActive() const { return true; }
    // presentMoviePlayerViewControllerAnimated: from the family's root controller.
    virtual void presentMoviePlayerViewController(
        const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller, DeviceFamily::Kind family)
    {
    }
};
