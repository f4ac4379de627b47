// The player of a video frame: the ad view makes one and calls playVideo with the movie's
// address, the view to show it in (the ad's web view) and itself. The player covers that view
// with a black "LOADING..." cover, plays the movie there with embedded controls, and a tenth of
// a second later puts its own close control over the application's key window. The user may
// seek back but never past the furthest point already watched. Every step fires the frame's
// video events ("videoStart", "adWillClose", "loadingVideoClosed", "adClosed", "videoCompleted",
// "videoProgressed" with the position reached) through the event controller; the outcome
// reaches the ad as videoDidFinish or videoDidNotFinish, after which the ad drops the player.
//
//     auto player = ZorvelVideoPlayer::init();
//     player->playVideo(*frame->display(), webView, ad);
//
// Only http and https addresses are played; any other address fails like a movie that cannot
// be loaded (the cover stays, the close control ends the ad). The player holds its ad weakly:
// the ad owns the player, and a player that goes takes its close control and cover with it.
// Main thread only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace MediaPlayer {
class MoviePlayerController;
}
namespace UIKit {
class ActivityIndicatorView;
class Button;
class Label;
class TextView;
class View;
} // namespace UIKit
namespace Foundation {
class Timer;
}
class ZorvelAd;
class ZorvelAdFrame;

class ZorvelVideoPlayer : public Foundation::Named<ZorvelVideoPlayer, "ZorvelVideoPlayer"> {
public:
    // The tap area over the close button.
    static constexpr int CloseButtonLblTag = 10010;
    // The delay before the close control appears, and of the player's full-screen corrections.
    static constexpr double ControlDelay = 0.1;

    // -init: observes full-screen entry, the tap window's touches and device rotation.
    static std::shared_ptr<ZorvelVideoPlayer> init();
    ~ZorvelVideoPlayer() override;

    void playVideo(const std::string& url, const std::shared_ptr<UIKit::View>& view,
                   const std::shared_ptr<ZorvelAd>& ad);
    // The close control's action: during playback pauses and fires "adWillClose" (stopping
    // unless an action asks the user); before playback ends the ad at once.
    void pauseMovie();
    void resumeMovie();
    // Stops for good, even while the user seeks, and runs the finish handling.
    void stopMovie();
    void pauseSession();

    void moviePlaybackDidStart();
    // The finish handling; a null notification when called directly.
    void moviePlaybackDidFinish(const Foundation::Notification* notification);
    void notifyVideoDidFullyComplete();
    void notifyVideoDidNotCompleteWithTime(double time, double duration);
    void moviePlayerLoadStateChanged(const Foundation::Notification& notification);
    void moviePlayerPlaybackStateChanged(const Foundation::Notification& notification);
    void moviePlayerDidEnterFullscreenHandler(const Foundation::Notification& notification);
    void userDidTouchTapWindow(const Foundation::Notification& notification);
    void didRotateToInterfaceOrientation();

    // Layout, in the main screen's coordinates, by interface orientation (1 to 4).
    static CoreGraphics::Rect closeButtonFrame(int orientation);
    static CoreGraphics::Rect closeButtonLblFrame(int orientation);
    static CoreGraphics::Rect loadingTextFrame(int orientation);
    void addCloseButton();
    void removeFullScreenButton();
    void exitFullScreen();
    void showLoadingView();
    void removeLoadingView();
    static void setOrientationForView(const std::shared_ptr<UIKit::View>& view);

    bool shouldAutorotate() const { return true; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const
    {
        (void)orientation;
        return true;
    }
    // All four orientations' mask bits.
    int supportedInterfaceOrientations() const { return 30; }

    const std::shared_ptr<MediaPlayer::MoviePlayerController>& player() const { return m_player; }
    std::shared_ptr<ZorvelAd> ad() const { return m_ad.lock(); }
    const std::shared_ptr<ZorvelAdFrame>& adFrame() const { return m_adFrame; }
    const std::shared_ptr<UIKit::View>& viewContainer() const { return m_viewContainer; }
    const std::shared_ptr<UIKit::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<UIKit::Label>& closeButtonLbl() const { return m_closeButtonLbl; }
    const std::shared_ptr<UIKit::View>& loadingView() const { return m_loadingView; }
    const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner() const { return m_spinner; }
    const std::shared_ptr<UIKit::TextView>& loadingTextView() const { return m_loadingTextView; }
    bool closeButtonPressed() const { return m_closeButtonPressed; }
    bool playbackStarted() const { return m_playbackStarted; }
    double maxPlaybackTimeAllowed() const { return m_maxPlaybackTimeAllowed; }
    int32_t lastPlaybackState() const { return m_lastPlaybackState; }

    // Whether the movie's address is one the player loads (http or https).
    static bool isPlayableAddress(const std::string& url);

private:
    // Fires the event with a new controller until it runs no more actions; whether one of the
    // actions it ran was "notifyUser".
    bool fire(const std::string& event, Foundation::Dictionary& params);
    void fire(const std::string& event);
    void stopObservingPlayer();
    void removeCloseButton();
    void afterDelay(void (ZorvelVideoPlayer::*method)());
    // The orientation the close control is laid out for when it is made.
    static int closeControlOrientation();

    std::shared_ptr<MediaPlayer::MoviePlayerController> m_player;
    std::weak_ptr<ZorvelAd> m_ad;
    std::shared_ptr<ZorvelAdFrame> m_adFrame;
    std::shared_ptr<UIKit::View> m_viewContainer;
    std::shared_ptr<UIKit::Button> m_closeButton;
    std::shared_ptr<UIKit::Label> m_closeButtonLbl;
    std::shared_ptr<UIKit::View> m_loadingView;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_spinner;
    std::shared_ptr<UIKit::TextView> m_loadingTextView;
    bool m_closeButtonPressed = false;
    bool m_playbackStarted = false;
    double m_maxPlaybackTimeAllowed = 0;
    int32_t m_lastPlaybackState = 0;

    Foundation::NotificationCenter::Observer m_fullscreenObserver;
    Foundation::NotificationCenter::Observer m_tapObserver;
    Foundation::NotificationCenter::Observer m_rotationObserver;
    Foundation::NotificationCenter::Observer m_finishObserver;
    Foundation::NotificationCenter::Observer m_loadObserver;
    Foundation::NotificationCenter::Observer m_stateObserver;
};
