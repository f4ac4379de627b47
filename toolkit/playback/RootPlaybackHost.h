// Playback's view of the interface: the full-screen movie player is presented from the root
// view controller of the application's key window (each device family's shell is that root:
// the tablet's main container, the phone's tab controller), and the player's progress timer
// asks the application's own state whether it is active. The toolkit installs it as the shared
// playback host when it registers its classes.
//
// A presented player leaves when its movie finishes, for whatever reason (the end, the user's
// Done, an error), as the platform's player does when presented this way.
//
//     PlaybackHost::setSharedHost(std::make_shared<Toolkit::RootPlaybackHost>());
//
// Main thread only.
#pragma once

#include "app/PlaybackHost.h"

#include <memory>

namespace Toolkit {

class RootPlaybackHost : public PlaybackHost {
public:
    RootPlaybackHost() = default;
    ~RootPlaybackHost() override;
    RootPlaybackHost(const RootPlaybackHost&) = delete;
    RootPlaybackHost& operator=(const RootPlaybackHost&) = delete;

    bool isApplicationActive() const override;
    void presentMoviePlayerViewController(
        const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller,
        DeviceFamily::Kind family) override;
};

} // namespace Toolkit
