// Plays a video in the full-screen movie player, a downloaded file or a stream, from where the
// user stopped last time, and keeps the watched position of the episode: every 5 seconds while
// the movie plays (and the application is active), on every change of the playback state and
// when playback ends, through PlaybackProgress. When playback ends it asks the ad placement for
// a full-screen ad. An episode (artworkType 1) has its position restored and saved; so has a
// movie when one is set as the viewed movie (the popup's download-and-watch view plays both
// through this model); a movie's language played from the downloaded-files screens has neither.
//
//     model->setViewedEpisodeAsDefault(language->episode());
//     model->playDownloadedLanguage(language);
//
// The downloaded-files screens own one model each, made with std::make_shared (its timer and
// observers hold it weakly). Main thread only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Artwork;
class Episode;
class Language;

namespace CoreData {
class ManagedObject;
}

namespace MediaPlayer {
class MoviePlayerViewController;
}

class PlayVideoModel : public Foundation::Named<PlayVideoModel, "PlayVideoModel"> {
public:
    static constexpr double ProgressInterval = 5.0;

    PlayVideoModel() = default;
    ~PlayVideoModel();
    PlayVideoModel(const PlayVideoModel&) = delete;
    PlayVideoModel& operator=(const PlayVideoModel&) = delete;

    // The player last opened.
    std::shared_ptr<MediaPlayer::MoviePlayerViewController> moviePlayer() const { return m_moviePlayer; }
    void setMoviePlayer(std::shared_ptr<MediaPlayer::MoviePlayerViewController> player);
    // The episode whose position is restored and saved; may be null.
    std::shared_ptr<Episode> viewedEpisode() const { return m_viewedEpisode; }
    void setViewedEpisode(std::shared_ptr<Episode> episode) { m_viewedEpisode = std::move(episode); }
    // The movie whose position is restored and saved when no episode is (artworkType other
    // than 1); may be null.
    std::shared_ptr<Artwork> viewedMovie() const { return m_viewedMovie; }
    void setViewedMovie(std::shared_ptr<Artwork> movie) { m_viewedMovie = std::move(movie); }
    // 1 when an episode is played.
    int32_t artworkType() const { return m_artworkType; }
    void setArtworkType(int32_t type) { m_artworkType = type; }

    // The episode (null for a movie's language) with artworkType 1.
    void setViewedEpisodeAsDefault(std::shared_ptr<Episode> episode);
    // Plays the language's downloaded file (named by its artworkType and backendId).
    void playDownloadedLanguage(const std::shared_ptr<Language>& language);
    void streamVideoByURL(const std::string& address);
    // A local path, or with streamMode an http(s) address (any other address plays nothing).
    void watchMovie(const std::string& pathOrAddress, bool streamMode);

    void startTrackingProgress();
    void stopTrackingProgress();
    // The timer's tick.
    void updateProgress();
    // Saves the player's position on the episode, or the movie.
    void calculateProgress();

    void playerFinishedCallback(const Foundation::Notification& notification);
    void playerPlaybackChangeCallback(const Foundation::Notification& notification);

private:
    // The object whose position is saved: the episode for artworkType 1, else the movie.
    std::shared_ptr<CoreData::ManagedObject> progressObject() const;

    std::shared_ptr<MediaPlayer::MoviePlayerViewController> m_moviePlayer;
    std::shared_ptr<Episode> m_viewedEpisode;
    std::shared_ptr<Artwork> m_viewedMovie;
    int32_t m_artworkType = 0;
    std::shared_ptr<Foundation::Timer> m_progressTimer;
    // Observers of every player opened: a later player does not end the observing of an
    // earlier one, which still reports its own end.
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
