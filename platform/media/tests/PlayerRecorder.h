// Records what a movie player posts, in order, as short texts: "load 3", "state 1" (the state
// read when the notification arrives), "finish 0" (the reason; "finish 1 error" when the
// user info carries an error), "will enter", "did exit" and so on.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace MovieFixtures {

class PlayerRecorder {
public:
    explicit PlayerRecorder(const std::shared_ptr<MediaPlayer::MoviePlayerController>& player)
    {
        using namespace MediaPlayer;
        std::weak_ptr<MoviePlayerController> weak = player;
        m_observer = Foundation::NotificationCenter::defaultCenter().addObserver(
            "", Foundation::Value(player), [this, weak](const Foundation::Notification& n) {
                auto player = weak.lock();
                if (!player)
                    return;
                if (n.name == MoviePlayerPlaybackStateDidChangeNotification)
                    events.push_back("state " + std::to_string(int(player->playbackState())));
                else if (n.name == MoviePlayerLoadStateDidChangeNotification)
                    events.push_back("load " + std::to_string(player->loadState()));
                else if (n.name == MoviePlayerPlaybackDidFinishNotification)
                    events.push_back(
                        "finish " +
                        std::to_string(
                            n.userInfo.get(MoviePlayerPlaybackDidFinishReasonUserInfoKey).intValue()) +
                        (n.userInfo.contains(MoviePlayerPlaybackErrorUserInfoKey) ? " error" : ""));
                else if (n.name == MoviePlayerWillEnterFullscreenNotification)
                    events.push_back("will enter");
                else if (n.name == MoviePlayerDidEnterFullscreenNotification)
                    events.push_back("did enter");
                else if (n.name == MoviePlayerWillExitFullscreenNotification)
                    events.push_back("will exit");
                else if (n.name == MoviePlayerDidExitFullscreenNotification)
                    events.push_back("did exit");
                else
                    return;
                if (n.name == MoviePlayerPlaybackDidFinishNotification)
                    lastFinish = n;
            });
    }

    bool saw(const std::string& prefix) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    // Runs the main loop until the player has loaded or finished.
    bool waitForLoad()
    {
        return Foundation::RunLoop::main().runUntil([&] { return saw("load") || saw("finish"); },
                                                    std::chrono::seconds(10));
    }

    std::vector<std::string> events;
    Foundation::Notification lastFinish;

private:
    Foundation::NotificationCenter::Observer m_observer;
};

} // namespace MovieFixtures
