#include "app/PlayVideoModel.h"

#include "app/AdPlacement.h"
#include "app/Artwork.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlaybackHost.h"
#include "app/PlaybackProgress.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/DeviceProfile.h"

#include <algorithm>
#include <cctype>

namespace {

// Stream addresses come from outside data: only http(s) is played.
std::optional<Foundation::URL> streamURL(const std::string& address)
{
    auto url = Foundation::URL::fromString(address);
    if (!url || !url->scheme())
        return std::nullopt;
    std::string scheme = *url->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}

} // namespace

PlayVideoModel::~PlayVideoModel()
{
    stopTrackingProgress();
}

void PlayVideoModel::setMoviePlayer(std::shared_ptr<MediaPlayer::MoviePlayerViewController> player)
{
    Foundation::checkMainThread();
    m_moviePlayer = std::move(player);
}

void PlayVideoModel::setViewedEpisodeAsDefault(std::shared_ptr<Episode> episode)
{
    Foundation::checkMainThread();
    m_viewedEpisode = std::move(episode);
    m_artworkType = 1;
}

void PlayVideoModel::playDownloadedLanguage(const std::shared_ptr<Language>& language)
{
    Foundation::checkMainThread();
    if (!language)
        return;
    watchMovie(DownloadModel::downloadedFilePath(language->artworkType(), language->backendId()), false);
}

void PlayVideoModel::streamVideoByURL(const std::string& address)
{
    Foundation::checkMainThread();
    watchMovie(address, true);
}

void PlayVideoModel::watchMovie(const std::string& pathOrAddress, bool streamMode)
{
    Foundation::checkMainThread();
    using namespace MediaPlayer;
    std::optional<Foundation::URL> url = streamMode
                                             ? streamURL(pathOrAddress)
                                             : std::optional(Foundation::URL::fileURLWithPath(pathOrAddress));
    m_moviePlayer = MoviePlayerViewController::create(url);
    auto player = m_moviePlayer->moviePlayer();
    player->setMovieSourceType(streamMode ? MovieSourceType::Unknown : MovieSourceType::File);
    player->setAllowsAirPlay(true);
    if (m_artworkType != 1 && m_viewedMovie)
        player->setInitialPlaybackTime(m_viewedMovie->initialPlaybackTime());
    else if (m_viewedEpisode)
        player->setInitialPlaybackTime(m_viewedEpisode->initialPlaybackTime());

    const System::DeviceProfile device = System::DeviceProfile::current();
    PlaybackHost::sharedHost()->presentMoviePlayerViewController(
        m_moviePlayer, device.isPad() ? DeviceFamily::Kind::Tablet : DeviceFamily::Kind::Phone);

    player->prepareToPlay();
    if (Foundation::floatValue(device.systemVersion) < 6)
        player->setUseApplicationAudioSession(false);
    else
        AVFoundation::AudioSession::sharedInstance()->setCategory(AVFoundation::AudioSessionCategoryPlayback);

    player->play();
    std::weak_ptr<PlayVideoModel> weak = weakSelf<PlayVideoModel>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(MoviePlayerPlaybackDidFinishNotification,
                                             Foundation::Value(player),
                                             [weak](const Foundation::Notification& notification) {
                                                 if (auto model = weak.lock())
                                                     model->playerFinishedCallback(notification);
                                             }));
    m_observers.push_back(center.addObserver(MoviePlayerPlaybackStateDidChangeNotification,
                                             Foundation::Value(player),
                                             [weak](const Foundation::Notification& notification) {
                                                 if (auto model = weak.lock())
                                                     model->playerPlaybackChangeCallback(notification);
                                             }));
    startTrackingProgress();
}

void PlayVideoModel::startTrackingProgress()
{
    Foundation::checkMainThread();
    stopTrackingProgress();
    std::weak_ptr<PlayVideoModel> weak = weakSelf<PlayVideoModel>();
    m_progressTimer = Foundation::Timer::scheduled(ProgressInterval, true, [weak](Foundation::Timer&) {
        if (auto model = weak.lock())
            model->updateProgress();
    });
    m_progressTimer->setTarget(this);
}

void PlayVideoModel::stopTrackingProgress()
{
    Foundation::checkMainThread();
    if (auto timer = std::move(m_progressTimer))
        timer->invalidate();
}

void PlayVideoModel::updateProgress()
{
    Foundation::checkMainThread();
    if (!m_moviePlayer) {
        stopTrackingProgress();
        return;
    }
    if (!PlaybackHost::sharedHost()->isApplicationActive())
        return;
    if (m_moviePlayer->moviePlayer()->playbackState() != MediaPlayer::MoviePlaybackState::Playing)
        return;
    calculateProgress();
}

void PlayVideoModel::calculateProgress()
{
    Foundation::checkMainThread();
    if (!m_moviePlayer)
        return;
    auto player = m_moviePlayer->moviePlayer();
    double duration = player->duration();
    if (!(duration > 0))
        return;
    if (auto object = progressObject())
        PlaybackProgress::save(object, player->currentPlaybackTime(), duration);
}

std::shared_ptr<CoreData::ManagedObject> PlayVideoModel::progressObject() const
{
    if (m_artworkType == 1 && m_viewedEpisode)
        return m_viewedEpisode;
    return m_viewedMovie;
}

void PlayVideoModel::playerFinishedCallback(const Foundation::Notification& notification)
{
    Foundation::checkMainThread();
    // Every end (the movie's, the user's Done, an error) is handled alike, whatever the reason.
    calculateProgress();
    stopTrackingProgress();
    AdPlacement::sharedManager()->showFullScreenBanner();
}

void PlayVideoModel::playerPlaybackChangeCallback(const Foundation::Notification& notification)
{
    Foundation::checkMainThread();
    calculateProgress();
}
