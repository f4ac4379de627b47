#include "sdk/zorvelads/ZorvelVideoPlayer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

// The build embeds the close mark drawn by the art tool (sdk/zorvelads/CMakeLists.txt): PNG
// files as Base64 text.
namespace ZorvelVideoPlayerImages {
extern const char* const closeButton;
} // namespace ZorvelVideoPlayerImages

// Named, not anonymous: the library is built in unity batches.
namespace ZorvelVideoPlaying {

constexpr const char* TapWindowTouchEvent = "ZorvelTapWindowTouchEvent";
constexpr const char* TransportButtonClass = "MPTransportButton";
constexpr int TransportButtonTag = 512;
constexpr const char* LoadingText = "LOADING...";
// How far a text view sets its text in from each side.
constexpr double TextViewMargin = 8;
// The play date is taken when the playing state is reported, a moment after the movie began
// to move; a pause that many seconds short of the position's advance still counts as played.
constexpr double PlayedSlack = 0.5;

// When playback last changed to playing and to paused, shared by all players (wall-clock
// seconds; none until the first change).
std::optional<double> s_playDate;
std::optional<double> s_pauseDate;

CoreGraphics::Size mainScreenSize()
{
    return UIKit::Screen::mainScreen()->bounds().size;
}

std::shared_ptr<UIKit::Image> closeImage()
{
    static std::shared_ptr<UIKit::Image> s_image;
    if (!s_image) {
        if (auto data = Foundation::Data::fromBase64(ZorvelVideoPlayerImages::closeButton))
            s_image = UIKit::Image::imageWithData(*data, 1);
    }
    return s_image;
}

} // namespace ZorvelVideoPlaying

using namespace ZorvelVideoPlaying;
using CoreGraphics::Rect;
using MediaPlayer::MoviePlaybackState;
using MediaPlayer::MoviePlayerController;

std::shared_ptr<ZorvelVideoPlayer> ZorvelVideoPlayer::init()
{
    auto player = std::make_shared<ZorvelVideoPlayer>();
    std::weak_ptr<ZorvelVideoPlayer> weak = player;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    player->m_fullscreenObserver =
        center.addObserver(MediaPlayer::MoviePlayerDidEnterFullscreenNotification, {},
                           [weak](const Foundation::Notification& notification) {
                               if (auto self = weak.lock())
                                   self->moviePlayerDidEnterFullscreenHandler(notification);
                           });
    player->m_tapObserver =
        center.addObserver(TapWindowTouchEvent, {}, [weak](const Foundation::Notification& notification) {
            if (auto self = weak.lock())
                self->userDidTouchTapWindow(notification);
        });
    player->m_rotationObserver = center.addObserver(UIKit::DeviceOrientationDidChangeNotification, {},
                                                    [weak](const Foundation::Notification&) {
                                                        if (auto self = weak.lock())
                                                            self->didRotateToInterfaceOrientation();
                                                    });
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    return player;
}

ZorvelVideoPlayer::~ZorvelVideoPlayer()
{
    m_fullscreenObserver.remove();
    m_tapObserver.remove();
    m_rotationObserver.remove();
    stopObservingPlayer();
    if (m_player) {
        m_player->setInitialPlaybackTime(-1);
        m_player->stop();
    }
    // The close control sits in the application's window and the cover in the ad's view: a
    // player that goes leaves neither behind.
    removeCloseButton();
    removeLoadingView();
    s_playDate.reset();
    s_pauseDate.reset();
}

bool ZorvelVideoPlayer::isPlayableAddress(const std::string& url)
{
    auto parsed = Foundation::URL::fromString(url);
    if (!parsed || !parsed->scheme())
        return false;
    const std::string scheme = Foundation::asciiLowercase(*parsed->scheme());
    return scheme == "http" || scheme == "https";
}

void ZorvelVideoPlayer::playVideo(const std::string& url, const std::shared_ptr<UIKit::View>& view,
                                  const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    auto keep = self<ZorvelVideoPlayer>();
    std::weak_ptr<ZorvelVideoPlayer> weak = keep;
    m_ad = ad;
    m_adFrame = ad && ad->activeAdUnit() ? ad->activeAdUnit()->curAdFrame() : nullptr;
    m_viewContainer = view;
    showLoadingView();
    m_playbackStarted = false;
    m_maxPlaybackTimeAllowed = 0;
    m_lastPlaybackState = 1;

    auto& center = Foundation::NotificationCenter::defaultCenter();
    const bool playable = isPlayableAddress(url);
    // A refused address gets a player with nothing to load: it fails as an unloadable movie.
    m_player = MoviePlayerController::create(playable ? Foundation::URL::fromString(url) : std::nullopt);
    const Foundation::Value sender(m_player);
    m_finishObserver = center.addObserver(MediaPlayer::MoviePlayerPlaybackDidFinishNotification, sender,
                                          [weak](const Foundation::Notification& notification) {
                                              if (auto self = weak.lock())
                                                  self->moviePlaybackDidFinish(&notification);
                                          });
    m_player->setScalingMode(MediaPlayer::MovieScalingMode::AspectFit);
    m_player->setControlStyle(MediaPlayer::MovieControlStyle::Embedded);
    if (view)
        m_player->view()->setFrame(view->bounds());
    m_player->prepareToPlay();
    m_loadObserver = center.addObserver(MediaPlayer::MoviePlayerLoadStateDidChangeNotification, sender,
                                        [weak](const Foundation::Notification& notification) {
                                            if (auto self = weak.lock())
                                                self->moviePlayerLoadStateChanged(notification);
                                        });
    m_stateObserver = center.addObserver(MediaPlayer::MoviePlayerPlaybackStateDidChangeNotification, sender,
                                         [weak](const Foundation::Notification& notification) {
                                             if (auto self = weak.lock())
                                                 self->moviePlayerPlaybackStateChanged(notification);
                                         });
    afterDelay(&ZorvelVideoPlayer::addCloseButton);
    if (!playable) {
        ZorvelAdsLog::debug("ZorvelVideoPlayer: not playing [%@]: only http and https movies play", url);
        moviePlaybackDidFinish(nullptr);
    }
}

void ZorvelVideoPlayer::afterDelay(void (ZorvelVideoPlayer::*method)())
{
    std::weak_ptr<ZorvelVideoPlayer> weak = self<ZorvelVideoPlayer>();
    Foundation::Timer::scheduled(ControlDelay, false, [weak, method](Foundation::Timer&) {
        if (auto self = weak.lock())
            (self.get()->*method)();
    });
}

void ZorvelVideoPlayer::stopObservingPlayer()
{
    m_finishObserver.remove();
    m_loadObserver.remove();
    m_stateObserver.remove();
}

// Events

bool ZorvelVideoPlayer::fire(const std::string& event, Foundation::Dictionary& params)
{
    auto controller = std::make_shared<ZorvelEventController>();
    int32_t resultAction = 0;
    bool notifiedUser = false;
    auto ad = m_ad.lock();
    while (controller->processEvent(event, ad, m_adFrame, resultAction, params)) {
        notifiedUser = notifiedUser || resultAction == ZorvelAdAction::NotifyUser;
        if (ZorvelUtil::isDebugLogEnabled())
            ZorvelAdsLog::debug("Result Action %@ with Param Status %@ with Params %@",
                                ZorvelAdAction::adActionEnumToString(resultAction), params.get("status"),
                                Foundation::Value(params));
    }
    return notifiedUser;
}

void ZorvelVideoPlayer::fire(const std::string& event)
{
    Foundation::Dictionary params;
    fire(event, params);
}

// Loading and playing

void ZorvelVideoPlayer::moviePlayerLoadStateChanged(const Foundation::Notification&)
{
    if (!m_player || m_player->loadState() == MediaPlayer::MovieLoadStateUnknown)
        return;
    auto keep = self<ZorvelVideoPlayer>();
    m_loadObserver.remove();
    removeLoadingView();
    if (m_viewContainer)
        m_viewContainer->addSubview(m_player->view());
    moviePlaybackDidStart();
    if (m_player)
        m_player->play();
}

void ZorvelVideoPlayer::moviePlaybackDidStart()
{
    m_playbackStarted = true;
    m_lastPlaybackState = 1;
    fire("videoStart");
}

void ZorvelVideoPlayer::moviePlayerPlaybackStateChanged(const Foundation::Notification&)
{
    if (!m_player || m_player->loadState() == MediaPlayer::MovieLoadStateUnknown)
        return;
    const double t = m_player->currentPlaybackTime();
    double& limit = m_maxPlaybackTimeAllowed;
    const bool seeking = m_lastPlaybackState == 4 || m_lastPlaybackState == 5;
    switch (m_player->playbackState()) {
    case MoviePlaybackState::Stopped:
        limit = std::max(limit, t);
        m_lastPlaybackState = 0;
        break;
    case MoviePlaybackState::Playing:
        s_playDate = Foundation::Clock::now();
        if (t > limit)
            m_player->setCurrentPlaybackTime(limit);
        m_lastPlaybackState = 1;
        afterDelay(&ZorvelVideoPlayer::removeFullScreenButton);
        break;
    case MoviePlaybackState::Paused: {
        s_pauseDate = Foundation::Clock::now();
        const double played = *s_pauseDate - s_playDate.value_or(*s_pauseDate);
        if (seeking) {
            if (t > limit)
                m_player->setCurrentPlaybackTime(limit);
        } else if (t > limit && played + PlayedSlack >= t - limit) {
            // The position was reached by playing, not by moving the scrubber.
            limit = t;
        }
        std::weak_ptr<MoviePlayerController> movie = m_player;
        Dispatch::Queue::main().async([movie] {
            if (auto player = movie.lock())
                player->pause();
        });
        break;
    }
    case MoviePlaybackState::Interrupted:
        limit = std::max(limit, t);
        break;
    case MoviePlaybackState::SeekingForward:
        if (!seeking && t > limit)
            limit = t;
        m_player->setShouldAutoplay(false);
        m_lastPlaybackState = 4;
        break;
    case MoviePlaybackState::SeekingBackward:
        m_lastPlaybackState = 5;
        break;
    }
}

// Full screen

void ZorvelVideoPlayer::moviePlayerDidEnterFullscreenHandler(const Foundation::Notification&)
{
    afterDelay(&ZorvelVideoPlayer::exitFullScreen);
}

void ZorvelVideoPlayer::exitFullScreen()
{
    if (m_player)
        m_player->setFullscreen(false, true);
}

// The player's own full-screen control is best effort: it is hidden only where the platform
// has it, found by its tag and its class's name.
void ZorvelVideoPlayer::removeFullScreenButton()
{
    if (!m_player || !Runtime::classNamed(TransportButtonClass))
        return;
    auto button = m_player->view()->viewWithTag(TransportButtonTag);
    if (!button || !Runtime::isSubclassOf(std::string(button->className()), TransportButtonClass))
        return;
    button->setFrame(Rect{});
    button->setUserInteractionEnabled(false);
    button->setHidden(true);
}

// The close control

Rect ZorvelVideoPlayer::closeButtonFrame(int orientation)
{
    const auto [w, h] = mainScreenSize();
    if (!ZorvelUtil::isIPad()) {
        if (orientation == 2 || orientation == 3)
            return {w - 30, h - 30, 16, 16};
        if (orientation == 4)
            return {20, 30, 16, 16};
        return {w - 30, 10, 16, 16};
    }
    switch (orientation) {
    case 3:
        return {w - 37, h - 37, 32, 32};
    case 4:
        return {37, 7, 32, 32};
    case 2:
        return {37, h - 37, 32, 32};
    default:
        return {w - 37, 7, 32, 32};
    }
}

Rect ZorvelVideoPlayer::closeButtonLblFrame(int orientation)
{
    const auto [w, h] = mainScreenSize();
    if (!ZorvelUtil::isIPad()) {
        if (orientation == 2 || orientation == 3)
            return {w - 40.5, h - 40.5, 35, 35};
        if (orientation == 4)
            return {10, 20, 35, 35};
        return {w - 40.5, 0, 35, 35};
    }
    switch (orientation) {
    case 3:
        return {w - 41, h - 41, 40, 40};
    case 4:
        return {30, 3, 40, 40};
    case 2:
        return {38, h - 41, 40, 40};
    default:
        return {w - 41, 3, 40, 40};
    }
}

Rect ZorvelVideoPlayer::loadingTextFrame(int orientation)
{
    if (!ZorvelUtil::isIPad())
        return {190, 100, 100, 40};
    if (orientation == 3 || orientation == 4)
        return {450, 334, 124, 40};
    return {322, 452, 124, 40};
}

int ZorvelVideoPlayer::closeControlOrientation()
{
    if (!ZorvelUtil::isIPad())
        return ZorvelUtil::canvasInLandscapeRight() ? 3 : 4;
    return int(UIKit::Application::sharedApplication()->statusBarOrientation());
}

void ZorvelVideoPlayer::addCloseButton()
{
    if (!m_closeButton) {
        const int orientation = closeControlOrientation();
        m_closeButton = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
        m_closeButton->setBackgroundColor(UIKit::Color::clearColor());
        m_closeButton->setBackgroundImage(closeImage(), UIKit::ControlStateNormal);
        m_closeButton->setFrame(closeButtonFrame(orientation));
        m_closeButton->setAccessibilityLabel("Close");
        m_closeButton->addTarget(weakSelf<ZorvelVideoPlayer>(),
                                 Runtime::actionOf<ZorvelVideoPlayer>(
                                     [](ZorvelVideoPlayer& player, auto) { player.pauseMovie(); }),
                                 UIKit::ControlEventTouchUpInside);
        m_closeButtonLbl = std::make_shared<UIKit::Label>(closeButtonLblFrame(orientation));
        m_closeButtonLbl->setTag(CloseButtonLblTag);
        m_closeButtonLbl->setBackgroundColor(UIKit::Color::clearColor());
        m_closeButtonLbl->setUserInteractionEnabled(true);
    }
    if (auto window = UIKit::Application::sharedApplication()->keyWindow()) {
        window->addSubview(m_closeButtonLbl);
        window->addSubview(m_closeButton);
    }
    m_closeButtonPressed = false;
}

void ZorvelVideoPlayer::removeCloseButton()
{
    if (m_closeButtonLbl)
        m_closeButtonLbl->removeFromSuperview();
    if (m_closeButton)
        m_closeButton->removeFromSuperview();
}

void ZorvelVideoPlayer::userDidTouchTapWindow(const Foundation::Notification& notification)
{
    auto touch = notification.userInfo.get("touch").objectAs<UIKit::Touch>();
    auto view = touch ? touch->view() : nullptr;
    if (view && view->tag() == CloseButtonLblTag && std::dynamic_pointer_cast<UIKit::Label>(view))
        pauseMovie();
}

void ZorvelVideoPlayer::didRotateToInterfaceOrientation()
{
    if (ZorvelUtil::isIPad() || !m_closeButton)
        return;
    const int orientation = int(UIKit::Application::sharedApplication()->statusBarOrientation());
    if (orientation != 3 && orientation != 4)
        return;
    m_closeButton->setFrame(closeButtonFrame(orientation));
    m_closeButtonLbl->setFrame(closeButtonLblFrame(orientation));
}

// The loading cover

void ZorvelVideoPlayer::showLoadingView()
{
    const bool tablet = ZorvelUtil::isIPad();
    Rect screen =
        tablet ? ZorvelUtil::screenBounds(ZorvelUtil::getCanvasOrientation())
               : ZorvelUtil::screenBounds(ZorvelUtil::canvasInLandscape() ? ZorvelUtil::getCanvasOrientation()
                                                                          : std::string("landscapeRight"));
    m_loadingView = std::make_shared<UIKit::View>(Rect{0, 0, screen.width(), screen.height()});
    m_loadingView->setBackgroundColor(UIKit::Color::blackColor());
    m_loadingView->setOpaque(true);
    if (m_viewContainer) {
        Rect bounds = m_viewContainer->bounds();
        m_loadingView->setCenter({bounds.midX(), bounds.midY()});
    }
    m_spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::White);
    m_spinner->setFrame({(screen.width() - 25) / 2, (screen.height() - 25) / 2, 25, 25});
    m_loadingView->addSubview(m_spinner);
    m_spinner->startAnimating();

    // The text sits where the cover's orientation puts it: a phone's cover is always landscape
    // (left, as its text frame has one place for all), a tablet's follows the status bar.
    const int textOrientation =
        tablet ? int(UIKit::Application::sharedApplication()->statusBarOrientation()) : 4;
    const std::shared_ptr<UIKit::Font> font =
        UIKit::Font::fontWithName("HelveticaNeue-Bold", tablet ? 18 : 14);
    m_loadingTextView = Foundation::Object::create<UIKit::TextView>(loadingTextFrame(textOrientation));
    m_loadingTextView->setText(LoadingText);
    m_loadingTextView->setTextAlignment(UIKit::TextAlignment::Center);
    m_loadingTextView->setTextColor(UIKit::Color::whiteColor());
    m_loadingTextView->setFont(font);
    // The frame is made for the platform's own bold face; a wider face gets a wider frame
    // about the same centre rather than a text broken over two lines.
    if (font) {
        const double needed = UIKit::sizeWithFont(LoadingText, *font).width + 2 * TextViewMargin;
        Rect place = m_loadingTextView->frame();
        if (needed > place.width()) {
            place.origin.x -= (needed - place.width()) / 2;
            place.size.width = needed;
            m_loadingTextView->setFrame(place);
        }
    }
    m_loadingTextView->setBackgroundColor(UIKit::Color::clearColor());
    m_loadingTextView->setEditable(false);
    m_loadingTextView->setUserInteractionEnabled(false);
    m_loadingView->addSubview(m_loadingTextView);
    if (m_viewContainer)
        m_viewContainer->addSubview(m_loadingView);
}

void ZorvelVideoPlayer::removeLoadingView()
{
    if (m_spinner)
        m_spinner->stopAnimating();
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
}

void ZorvelVideoPlayer::setOrientationForView(const std::shared_ptr<UIKit::View>& view)
{
    if (view)
        view->setFrame(UIKit::Screen::mainScreen()->bounds());
}

// Closing and finishing

void ZorvelVideoPlayer::pauseMovie()
{
    Foundation::checkMainThread();
    auto keep = self<ZorvelVideoPlayer>();
    if (m_playbackStarted) {
        if (m_player)
            m_player->pause();
        m_closeButtonPressed = true;
        Foundation::Dictionary params;
        // "notifyUser" keeps the movie paused: the alert's answer decides.
        if (!fire("adWillClose", params))
            stopMovie();
        return;
    }
    stopObservingPlayer();
    removeCloseButton();
    removeLoadingView();
    m_closeButtonPressed = true;
    Foundation::Dictionary params;
    fire("loadingVideoClosed", params);
    fire("adClosed", params);
    if (m_player) {
        m_player->stop();
        m_player->view()->removeFromSuperview();
    }
    m_player.reset();
    moviePlaybackDidFinish(nullptr);
    if (auto ad = m_ad.lock())
        ad->removeTakeoverWindows();
}

void ZorvelVideoPlayer::resumeMovie()
{
    if (!m_player)
        return;
    m_closeButtonPressed = false;
    m_player->play();
}

void ZorvelVideoPlayer::stopMovie()
{
    auto keep = self<ZorvelVideoPlayer>();
    m_finishObserver.remove();
    if (m_player)
        m_player->stop();
    // A stop asked for is a stop even while the user seeks: the finish handling must not play
    // on from the furthest point.
    m_lastPlaybackState = 0;
    moviePlaybackDidFinish(nullptr);
}

void ZorvelVideoPlayer::pauseSession()
{
    if (m_player)
        m_player->stop();
}

void ZorvelVideoPlayer::moviePlaybackDidFinish(const Foundation::Notification* notification)
{
    auto keep = self<ZorvelVideoPlayer>();
    if (m_lastPlaybackState != 1 && m_lastPlaybackState != 0) {
        // A finish while the user seeks is not one: playback goes on from the furthest point.
        if (m_player) {
            m_player->setCurrentPlaybackTime(m_maxPlaybackTimeAllowed);
            m_player->play();
        }
        return;
    }
    stopObservingPlayer();
    if (!m_playbackStarted)
        return;
    m_playbackStarted = false;
    removeCloseButton();
    fire("adClosed");
    double position = 0;
    double duration = 0;
    if (m_player) {
        position = m_player->currentPlaybackTime();
        duration = m_player->duration();
        m_player->view()->removeFromSuperview();
    }
    if (notification &&
        notification->userInfo.get(MediaPlayer::MoviePlayerPlaybackDidFinishReasonUserInfoKey).intValue() ==
            int(MediaPlayer::MovieFinishReason::PlaybackEnded))
        notifyVideoDidFullyComplete();
    else
        notifyVideoDidNotCompleteWithTime(position, duration);
}

void ZorvelVideoPlayer::notifyVideoDidFullyComplete()
{
    auto keep = self<ZorvelVideoPlayer>();
    ZorvelAdsLog::debug("notifyVideoDidFullyComplete");
    fire("videoCompleted");
    if (auto ad = m_ad.lock())
        ad->videoDidFinish(ad->adSpace());
}

void ZorvelVideoPlayer::notifyVideoDidNotCompleteWithTime(double time, double duration)
{
    auto keep = self<ZorvelVideoPlayer>();
    ZorvelAdsLog::debug("notifyVideoDidNotComplete");
    Foundation::Dictionary params;
    params.set("stopTime", time);
    params.set("duration", duration);
    fire("videoProgressed", params);
    if (auto ad = m_ad.lock())
        ad->videoDidNotFinish(ad->adSpace());
}
