#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/Mp4Header.h"
#include "platform/media/detail/StreamHeaderReader.h"

#include <algorithm>
#include <cctype>

namespace MediaPlayer {

namespace {

// Timer arithmetic on seconds leaves the position a hair short of the end.
constexpr double EndTolerance = 1e-6;

Foundation::ErrorPtr cannotOpen(const std::string& reason)
{
    return Foundation::Error::withDescription(MediaPlayerErrorDomain, MovieErrorCannotOpen, reason);
}

bool isStreamScheme(const std::optional<std::string>& scheme)
{
    if (!scheme)
        return false;
    std::string lower = *scheme;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "http" || lower == "https";
}

} // namespace

std::shared_ptr<MoviePlayerController>
MoviePlayerController::create(std::optional<Foundation::URL> contentURL)
{
    return std::make_shared<MoviePlayerController>(Key(), std::move(contentURL));
}

MoviePlayerController::MoviePlayerController(Key, std::optional<Foundation::URL> contentURL)
    : m_loop(Foundation::RunLoop::current().shared()), m_contentURL(std::move(contentURL))
{
}

MoviePlayerController::~MoviePlayerController()
{
    cancelEnd();
    if (m_reader)
        m_reader->cancel();
}

void MoviePlayerController::setContentURL(std::optional<Foundation::URL> url)
{
    if (m_reader)
        m_reader->cancel();
    m_reader.reset();
    cancelEnd();
    m_contentURL = std::move(url);
    m_preparing = false;
    m_loadFailed = false;
    m_startWhenLoaded = false;
    m_loadState = MovieLoadStateUnknown;
    m_duration = 0;
    m_fromStart = true;
    m_anchorPosition = 0;
    m_anchorTime = Foundation::Clock::monotonic();
    m_rate = 0;
    setState(MoviePlaybackState::Stopped);
}

std::shared_ptr<UIKit::View> MoviePlayerController::view()
{
    Foundation::checkMainThread();
    if (!m_view)
        m_view = MoviePlayerView::create(self<MoviePlayerController>());
    return m_view;
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool animated)
{
    if (fullscreen == m_fullscreen)
        return;
    postLater(fullscreen ? MoviePlayerWillEnterFullscreenNotification
                         : MoviePlayerWillExitFullscreenNotification);
    m_fullscreen = fullscreen;
    postLater(fullscreen ? MoviePlayerDidEnterFullscreenNotification
                         : MoviePlayerDidExitFullscreenNotification);
}

void MoviePlayerController::prepareToPlay()
{
    if (m_preparing || isPreparedToPlay() || m_loadFailed || !m_contentURL)
        return;
    m_preparing = true;
    m_startWhenLoaded = m_startWhenLoaded || m_shouldAutoplay;
    const Foundation::URL& url = *m_contentURL;
    if (url.isFileURL()) {
        auto step = Mp4Header::readFile(url.path());
        if (step.state == Mp4Header::State::Found)
            loaded(step.duration, nullptr);
        else
            loaded(std::nullopt, cannotOpen("The movie file is missing or is not an MP4 file."));
    } else if (isStreamScheme(url.scheme())) {
        std::weak_ptr<MoviePlayerController> weak = self<MoviePlayerController>();
        m_reader = StreamHeaderReader::start(
            url, [weak](std::optional<double> duration, const Foundation::ErrorPtr& error) {
                if (auto player = weak.lock()) {
                    player->m_reader.reset();
                    player->loaded(duration, error);
                }
            });
    } else {
        loaded(std::nullopt, cannotOpen("Only files and http(s) streams can be played."));
    }
}

void MoviePlayerController::loaded(std::optional<double> duration, const Foundation::ErrorPtr& error)
{
    m_preparing = false;
    if (error) {
        m_loadFailed = true;
        m_startWhenLoaded = false;
        failWithError(error);
        return;
    }
    m_duration = std::max(0.0, duration.value_or(0));
    m_loadState = MovieLoadStatePlayable | MovieLoadStatePlaythroughOK;
    postLater(MoviePlayerLoadStateDidChangeNotification);
    if (m_duration > 0)
        postLater(MovieDurationAvailableNotification);
    if (m_startWhenLoaded)
        startPlaying();
}

void MoviePlayerController::play()
{
    if (!m_contentURL)
        return;
    if (!isPreparedToPlay()) {
        m_startWhenLoaded = !m_loadFailed;
        prepareToPlay();
        return;
    }
    startPlaying();
}

void MoviePlayerController::leaveStart()
{
    if (!m_fromStart)
        return;
    m_fromStart = false;
    m_anchorPosition = clamp(std::max(0.0, m_initialPlaybackTime));
    m_anchorTime = Foundation::Clock::monotonic();
}

void MoviePlayerController::startPlaying()
{
    m_startWhenLoaded = false;
    if (m_state == MoviePlaybackState::Playing)
        return;
    leaveStart();
    setRate(1);
    setState(MoviePlaybackState::Playing);
    scheduleEnd();
}

void MoviePlayerController::pause()
{
    m_startWhenLoaded = false;
    if (m_state == MoviePlaybackState::Stopped || m_state == MoviePlaybackState::Paused)
        return;
    setRate(0);
    cancelEnd();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::cancelLoading()
{
    if (m_reader)
        m_reader->cancel();
    m_reader.reset();
    m_preparing = false;
    m_startWhenLoaded = false;
}

void MoviePlayerController::endPlayback(MovieFinishReason reason, const Foundation::ErrorPtr& error)
{
    setRate(0);
    cancelEnd();
    m_fromStart = true;
    setState(MoviePlaybackState::Stopped);
    finish(reason, error);
}

void MoviePlayerController::stop()
{
    bool loading = m_preparing;
    cancelLoading();
    if (m_state == MoviePlaybackState::Stopped && !loading)
        return;
    endPlayback(MovieFinishReason::PlaybackEnded, nullptr);
}

void MoviePlayerController::userExited()
{
    cancelLoading();
    endPlayback(MovieFinishReason::UserExited, nullptr);
}

void MoviePlayerController::interrupt()
{
    if (m_state != MoviePlaybackState::Playing && m_state != MoviePlaybackState::SeekingForward &&
        m_state != MoviePlaybackState::SeekingBackward)
        return;
    setRate(0);
    cancelEnd();
    setState(MoviePlaybackState::Interrupted);
}

void MoviePlayerController::failWithError(const Foundation::ErrorPtr& error)
{
    cancelLoading();
    endPlayback(MovieFinishReason::PlaybackError, error ? error : cannotOpen("Playback failed."));
}

void MoviePlayerController::beginSeekingForward()
{
    beginSeeking(MoviePlaybackState::SeekingForward, SeekingRate);
}

void MoviePlayerController::beginSeekingBackward()
{
    beginSeeking(MoviePlaybackState::SeekingBackward, -SeekingRate);
}

void MoviePlayerController::beginSeeking(MoviePlaybackState state, double rate)
{
    if (!isPreparedToPlay() || m_state == state)
        return;
    if (m_state != MoviePlaybackState::SeekingForward && m_state != MoviePlaybackState::SeekingBackward)
        m_stateBeforeSeeking =
            m_state == MoviePlaybackState::Playing ? MoviePlaybackState::Playing : MoviePlaybackState::Paused;
    leaveStart();
    setRate(rate);
    setState(state);
    scheduleEnd();
}

void MoviePlayerController::endSeeking()
{
    if (m_state != MoviePlaybackState::SeekingForward && m_state != MoviePlaybackState::SeekingBackward)
        return;
    if (m_stateBeforeSeeking == MoviePlaybackState::Playing) {
        setRate(1);
        setState(MoviePlaybackState::Playing);
        scheduleEnd();
    } else {
        setRate(0);
        cancelEnd();
        setState(MoviePlaybackState::Paused);
    }
}

double MoviePlayerController::currentPlaybackTime() const
{
    return clamp(m_anchorPosition + (Foundation::Clock::monotonic() - m_anchorTime) * m_rate);
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds)
{
    m_fromStart = false;
    m_anchorPosition = clamp(seconds);
    m_anchorTime = Foundation::Clock::monotonic();
    scheduleEnd();
}

double MoviePlayerController::clamp(double position) const
{
    position = std::max(0.0, position);
    return m_duration > 0 ? std::min(position, m_duration) : position;
}

void MoviePlayerController::setRate(double rate)
{
    m_anchorPosition = currentPlaybackTime();
    m_anchorTime = Foundation::Clock::monotonic();
    m_rate = rate;
}

void MoviePlayerController::setState(MoviePlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    postLater(MoviePlayerPlaybackStateDidChangeNotification);
}

void MoviePlayerController::scheduleEnd()
{
    cancelEnd();
    if (m_rate <= 0 || m_duration <= 0)
        return;
    double delay = std::max(0.0, (m_duration - currentPlaybackTime()) / m_rate);
    std::weak_ptr<MoviePlayerController> weak = self<MoviePlayerController>();
    m_endTimer = Foundation::Timer::create(delay, false, [weak](Foundation::Timer&) {
        if (auto player = weak.lock())
            player->reachedEnd();
    });
    m_loop->addTimer(m_endTimer, Foundation::RunLoopCommonModes);
}

void MoviePlayerController::cancelEnd()
{
    if (auto timer = std::move(m_endTimer))
        timer->invalidate();
}

void MoviePlayerController::reachedEnd()
{
    m_endTimer.reset();
    if (m_rate <= 0 || m_duration <= 0)
        return;
    if (currentPlaybackTime() < m_duration - EndTolerance) {
        scheduleEnd();
        return;
    }
    m_anchorPosition = m_duration;
    m_anchorTime = Foundation::Clock::monotonic();
    m_rate = 0;
    m_fromStart = true;
    setState(MoviePlaybackState::Stopped);
    finish(MovieFinishReason::PlaybackEnded, nullptr);
}

void MoviePlayerController::finish(MovieFinishReason reason, const Foundation::ErrorPtr& error)
{
    Foundation::Dictionary userInfo;
    userInfo.set(MoviePlayerPlaybackDidFinishReasonUserInfoKey, int(reason));
    if (error)
        userInfo.set(MoviePlayerPlaybackErrorUserInfoKey, Foundation::Value(error));
    postLater(MoviePlayerPlaybackDidFinishNotification, std::move(userInfo));
}

void MoviePlayerController::postLater(std::string name, Foundation::Dictionary userInfo)
{
    // The notification holds the player until it has been delivered, as the platform's does.
    m_loop->perform(
        [player = self<MoviePlayerController>(), name = std::move(name), userInfo = std::move(userInfo)] {
            Foundation::NotificationCenter::defaultCenter().post(name, Foundation::Value(player), userInfo);
        });
}

} // namespace MediaPlayer
