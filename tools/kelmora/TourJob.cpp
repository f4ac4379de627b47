#include "TourJob.h"

#include "FirstUpdateFailure.h"
#include "app/AdPlacement.h"
#include "app/Artwork.h"
#include "app/DataModel.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/EpisodeParseOperation.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/Quality.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

using CoreData::Predicate;
using Foundation::Value;

namespace {

constexpr int32_t kTVShow = 1;
constexpr int32_t kTourSeason = 1;
// How close a position read back from the store must be to the player's.
constexpr double kPositionTolerance = 1e-6;

// One row of a query on the store file through a connection of its own (what is really on
// disk, not what a context holds); nothing when the query gives no row.
std::optional<std::vector<double>> storeRow(const std::string& path, const std::string& sql,
                                            const std::vector<int64_t>& parameters)
{
    sqlite3* db = nullptr;
    std::optional<std::vector<double>> row;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            for (size_t i = 0; i < parameters.size(); ++i)
                sqlite3_bind_int64(statement, int(i + 1), parameters[i]);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                row.emplace();
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    row->push_back(sqlite3_column_double(statement, column));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return row;
}

int64_t storeCount(const std::string& path, const std::string& sql,
                   const std::vector<int64_t>& parameters = {})
{
    auto row = storeRow(path, sql, parameters);
    return row && !row->empty() ? int64_t(row->front()) : -1;
}

std::shared_ptr<MediaPlayer::MoviePlayerController> playerOf(const std::shared_ptr<PlayVideoModel>& model)
{
    auto controller = model ? model->moviePlayer() : nullptr;
    return controller ? controller->moviePlayer() : nullptr;
}

size_t fullScreenAdRequests()
{
    size_t count = 0;
    for (const AdPlacement::Call& call : AdPlacement::sharedManager()->calls())
        count += call.operation == "showFullScreenBanner";
    return count;
}

} // namespace

const std::vector<TourJob::Step>& TourJob::steps()
{
    static const std::vector<Step> list = {
        {"install", 30, &TourJob::install},
        {"settings", 30, &TourJob::settings},
        {"catalogue", 180, &TourJob::catalogue},
        {"show", 30, &TourJob::show},
        {"episode", 30, &TourJob::episode},
        {"resolve", 60, &TourJob::resolve},
        {"queue", 10, &TourJob::queue},
        {"download", 600, &TourJob::download},
        {"play", 30, &TourJob::play},
        {"watch", 60, &TourJob::watch},
        {"close", 30, &TourJob::close},
        {"resume", 30, &TourJob::resume},
    };
    return list;
}

TourJob::TourJob(Options options) : m_options(std::move(options)) {}

TourJob::~TourJob() = default;

bool TourJob::run()
{
    // A steady turn of the loop, so the steps' polls run even when nothing else happens.
    auto tick = Foundation::Timer::create(0.05, true, [](Foundation::Timer&) {});
    Foundation::RunLoop::main().addTimer(tick);
    double start = Foundation::Clock::monotonic();
    if (m_options.timeLimitSeconds > 0)
        m_deadline = start + m_options.timeLimitSeconds;
    bool ok = true;
    for (const Step& step : steps())
        if (!runStep(step)) {
            ok = false;
            break;
        }
    tick->invalidate();
    if (ok)
        print(Foundation::format("tour: done in %.0f ms", (Foundation::Clock::monotonic() - start) * 1000));
    return ok;
}

bool TourJob::runStep(const Step& step)
{
    m_stepDone = false;
    m_poll = nullptr;
    m_stepDetail.clear();
    double start = Foundation::Clock::monotonic();
    if (!m_failure)
        (this->*step.start)();
    auto settled = [&] { return m_stepDone || m_failure.has_value(); };
    // The watch step's time-out counts from the end of the seconds it is asked to watch.
    double timeout = step.timeoutSeconds + (step.start == &TourJob::watch ? m_options.watchSeconds : 0);
    bool limitedByTour = m_deadline > 0 && m_deadline - start < timeout;
    if (limitedByTour)
        timeout = std::max(0.0, m_deadline - start);
    if (!settled()) {
        bool ended = Foundation::RunLoop::main().runUntil(
            [&] {
                if (m_options.interrupted && m_options.interrupted())
                    fail("interrupted");
                if (m_poll && !settled())
                    m_poll();
                return settled();
            },
            std::chrono::milliseconds(int64_t(timeout * 1000)));
        if (!ended && !settled())
            fail(limitedByTour
                     ? Foundation::format("the tour's time limit of %g s ran out", m_options.timeLimitSeconds)
                     : Foundation::format("timed out after %.0f s", timeout));
    }
    Result result{step.name, !m_failure, (Foundation::Clock::monotonic() - start) * 1000,
                  m_failure ? *m_failure : m_stepDetail};
    m_results.push_back(result);
    if (result.ok)
        print(
            Foundation::format("tour: %s ok %.0f ms (%s)", result.step, result.milliseconds, result.detail));
    else
        print(Foundation::format("tour: %s FAILED after %.0f ms: %s", result.step, result.milliseconds,
                                 result.detail));
    m_poll = nullptr;
    return result.ok;
}

void TourJob::stepDone(const std::string& detail)
{
    if (m_failure || m_stepDone)
        return;
    m_stepDone = true;
    m_stepDetail = detail;
}

void TourJob::fail(const std::string& reason)
{
    if (!m_failure)
        m_failure = reason;
}

std::string TourJob::failure() const
{
    if (!m_failure)
        return {};
    return (m_results.empty() ? std::string("tour") : m_results.back().step) + ": " + *m_failure;
}

void TourJob::print(const std::string& line) const
{
    if (m_options.print) {
        m_options.print(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void TourJob::terminate()
{
    if (!m_delegate)
        return;
    m_delegate->applicationWillTerminate();
    Foundation::UserDefaults::standardUserDefaults()->synchronize();
    m_delegate.reset();
}

// ---------------------------------------------------------------------------------------
// Launch, settings and catalogue

void TourJob::install()
{
    std::string store = DataStackStore::DS_defaultLocalStoreUrl().path();
    if (Foundation::FileManager::defaultManager().fileExistsAtPath(store))
        return fail("the home already holds a store (" + store + "); the tour starts from a clean install");
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    m_observers.push_back(FirstUpdateFailure::observe([weakSelf](const std::string& reason) {
        if (auto self = weakSelf.lock())
            self->fail(reason);
    }));

    m_delegate = std::make_shared<AppDelegate>();
    if (!m_delegate->application({}))
        return fail("the launch answered NO");
    auto persistent = DataStackStore::DS_defaultPersistentStore();
    if (!persistent)
        return fail("the launch opened no store");
    m_storePath = persistent->path();
    stepDone(
        Foundation::format("clean install; seed store with %lld shows",
                           static_cast<long long>(storeCount(m_storePath, "SELECT COUNT(*) FROM Artwork"))));
}

void TourJob::settings()
{
    m_delegate->applicationDidBecomeActive();
    pollWith([this] {
        if (SettingsManager::isSettingsReceived())
            stepDone("server base " + SettingsManager::baseServerURL());
    });
}

void TourJob::catalogue()
{
    pollWith([this] {
        auto model = DataModel::sharedModel();
        if (model->liteUpdateInProgress()) {
            m_updateSeen = true;
            return;
        }
        auto defaults = Foundation::UserDefaults::standardUserDefaults();
        if (defaults->boolForKey(kHasSuccessfulUpdateKey)) {
            stepDone(Foundation::format(
                "%lld shows stored, archive of %@",
                static_cast<long long>(storeCount(m_storePath, "SELECT COUNT(*) FROM Artwork")),
                defaults->objectForKey(kLiteDBLastModifiedKey)));
        } else if (m_updateSeen) {
            fail("the catalogue update ended without success");
        }
    });
}

// ---------------------------------------------------------------------------------------
// The show page and the episode popup

std::shared_ptr<Artwork> TourJob::showRow() const
{
    return DataStackFinders<Artwork>::DS_findFirstWithPredicate(Predicate::predicateWithFormat(
        "(type == %d) AND (backendId == %d)", kTVShow, int32_t(m_outcome.showId)));
}

std::shared_ptr<Episode> TourJob::episodeRow() const
{
    return DataStackFinders<Episode>::DS_findFirstWithPredicate(Predicate::predicateWithFormat(
        "(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)", int32_t(m_outcome.showId),
        m_outcome.seasonNumber, m_outcome.episodeNumber));
}

std::shared_ptr<Language> TourJob::languageRow() const
{
    return DataStackFinders<Language>::DS_findFirstWithPredicate(Predicate::predicateWithFormat(
        "(backendId == %d) AND (artworkType == %d)", m_outcome.languageId, kTVShow));
}

void TourJob::show()
{
    // The first tile of the catalogue grid, as a tap would open it.
    auto show = DataStackFinders<Artwork>::DS_findFirstWithPredicate(
        Predicate::predicateWithFormat("(active == 1) AND (type == %d)", kTVShow), "backendId", true);
    if (!show)
        return fail("the catalogue holds no active show");
    m_outcome.showId = show->backendId();
    m_outcome.seasonNumber = kTourSeason;

    // The show page: the season's details when they are stale.
    Value showId(m_outcome.showId), season(kTourSeason);
    if (!UpdateCacheModel::needUpdateForTVShowId(showId, season))
        return stepDone("details of \"" + show->title() + "\" still fresh");
    auto model = DataModel::sharedModel();
    model->setTvShowDelegate(weakSelf<TourJob>());
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    model->server()->requestTVshowDetailsForId(
        showId, season, !UpdateCacheModel::tvShowWasUpdated(showId, season),
        [weakSelf, model, showId, season](const std::optional<Foundation::Dictionary>& details) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!details)
                self->fail("no usable details answer for show " + showId.description());
            else
                model->updateTVShowWithId(showId, *details, season);
        });
}

void TourJob::tvShowInfoUpdated(const Foundation::Value& tvShowId)
{
    if (tvShowId.integerValue() != m_outcome.showId || m_stepDone)
        return;
    auto episodes = DataStackFinders<Episode>::DS_findAllWithPredicate(Predicate::predicateWithFormat(
        "(parentId == %d) AND (seasonNumber == %d)", int32_t(m_outcome.showId), kTourSeason));
    if (episodes.empty())
        return fail("the show's details stored no episode");
    auto show = showRow();
    stepDone(Foundation::format("\"%@\" season %d: %zu episodes", show ? show->title() : std::string("?"),
                                kTourSeason, episodes.size()));
}

void TourJob::episode()
{
    // The first tile of the season's episode grid.
    auto first = DataStackFinders<Episode>::DS_findFirstWithPredicate(
        Predicate::predicateWithFormat("(parentId == %d) AND (seasonNumber == %d)", int32_t(m_outcome.showId),
                                       kTourSeason),
        "episodeNumber", true);
    if (!first)
        return fail("the season has no episode");
    m_outcome.episodeNumber = first->episodeNumber();

    // The popup's details request; its answer is imported before the resolution starts.
    auto model = DataModel::sharedModel();
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    Value showId(m_outcome.showId), season(kTourSeason), number(m_outcome.episodeNumber);
    model->server()->requestEpisodeDetailsForTVShow(
        showId, season, number,
        [weakSelf, model, showId, season, number](const std::optional<Foundation::Dictionary>& details) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!details)
                return self->fail("no usable details answer for the episode");
            model->updateEpisodeDetailsWithTVShowId(showId, season, number, *details, [weakSelf](bool saved) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                auto episode = self->episodeRow();
                if (!saved || !episode)
                    return self->fail("the episode's details were not stored");
                self->stepDone(Foundation::format("episode %d \"%@\": %zu voice-overs offered",
                                                  self->m_outcome.episodeNumber, episode->title(),
                                                  episode->activeLanguages().size()));
            });
        });
}

void TourJob::resolve()
{
    auto episode = episodeRow();
    if (!episode)
        return fail("the episode is gone");
    // The popup's own operation queue; the completion comes back to the main queue.
    auto queue = Foundation::OperationQueue::create("tour.episode-popup");
    auto operation = std::make_shared<EpisodeParseOperation>(episode, 0);
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    operation->setCompletionBlock([weakSelf, queue] {
        Dispatch::Queue::main().async([weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto episode = self->episodeRow();
            auto languages = episode ? episode->activeLanguages() : std::vector<std::shared_ptr<Language>>{};
            if (languages.empty())
                return self->fail("the episode has no active voice-over");
            // The download-and-watch view's choice: the first downloaded voice-over, else the first.
            auto language = languages.front();
            for (const auto& candidate : languages)
                if (candidate->alreadyDownloaded()) {
                    language = candidate;
                    break;
                }
            if (language->parseError())
                return self->fail(Foundation::format("voice-over %@ %d is not available (parseError, "
                                                     "parseNetworkError %d)",
                                                     language->languageName(), language->backendId(),
                                                     language->parseNetworkError()));
            auto qualities = language->sortedQualities();
            if (qualities.empty())
                return self->fail("the voice-over has no quality");
            // The best picture: the last segment of the quality picker.
            auto best = qualities.back();
            self->m_outcome.languageId = language->backendId();
            self->m_outcome.fileUrl = best->directURL();
            self->m_outcome.fileBytes = best->fileBytes();
            self->stepDone(Foundation::format("voice-over %@ %d: %zu qualities, best %@ (%@)",
                                              language->translatedLanguage(), language->backendId(),
                                              qualities.size(), best->qualityName(), best->fileSize()));
        });
    });
    queue->addOperation(operation);
}

// ---------------------------------------------------------------------------------------
// The download queue

void TourJob::queue()
{
    auto show = showRow();
    auto episode = episodeRow();
    auto language = languageRow();
    if (!show || !episode || !language)
        return fail("the show, the episode or the voice-over is gone");
    // The download button of the download-and-watch view.
    std::string title =
        Foundation::format("%@. %@ %@. %@ %@. (%@)", show->title(), Foundation::localizedString("Season"),
                           Value(episode->seasonNumber()), Foundation::localizedString("Episode"),
                           Value(episode->episodeNumber()), language->translatedLanguage());
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    int32_t id = m_outcome.languageId;
    m_observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
        kSuccessfulDownloadNotification, {}, [weakSelf, id](const Foundation::Notification& notification) {
            auto self = weakSelf.lock();
            auto key = notification.object.isDictionary() ? notification.object.dictionary()
                                                          : Foundation::Dictionary{};
            if (self && key["type"].intValue() == kTVShow && key["id"].intValue() == id)
                self->m_outcome.downloadedPath = DownloadModel::downloadedFilePath(kTVShow, id);
        }));
    bool added = DownloadModel::sharedModel()->addFileToQueue(kTVShow, id, m_outcome.fileUrl, title,
                                                              show->poster(), int64_t(m_outcome.fileBytes));
    if (!added)
        return fail("the download queue did not take the file");
    stepDone("\"" + title + "\" from " + m_outcome.fileUrl);
}

void TourJob::download()
{
    pollWith([this] {
        if (m_outcome.downloadedPath.empty()) {
            // A failed transfer pauses its row silently (other than a connection failure).
            auto row = DataStackFinders<Download>::DS_findFirstWithPredicate(Predicate::predicateWithFormat(
                "(languageId == %d) AND (artworkType == %d)", m_outcome.languageId, kTVShow));
            if (row && row->isPaused())
                fail("the transfer failed; its queue row was paused");
            return;
        }
        std::error_code error;
        uint64_t size = std::filesystem::file_size(m_outcome.downloadedPath, error);
        if (error)
            return fail("the announced file is missing: " + m_outcome.downloadedPath);
        if (double(size) != m_outcome.fileBytes)
            return fail(Foundation::format("the file holds %llu bytes, the site announced %.0f",
                                           static_cast<unsigned long long>(size), m_outcome.fileBytes));
        if (std::filesystem::exists(m_outcome.downloadedPath + ".download"))
            return fail("the temporary file is still there");
        if (storeCount(m_storePath,
                       "SELECT alreadyDownloaded FROM Language WHERE backendId = ? AND artworkType = ?",
                       {m_outcome.languageId, kTVShow}) != 1)
            return fail("the voice-over is not marked downloaded in the store");
        if (storeCount(m_storePath, "SELECT COUNT(*) FROM Download") != 0)
            return fail("the queue row is still in the store");
        stepDone(Foundation::format("%llu bytes in %@; voice-over marked downloaded",
                                    static_cast<unsigned long long>(size),
                                    std::filesystem::path(m_outcome.downloadedPath).filename().string()));
    });
}

// ---------------------------------------------------------------------------------------
// Playback

std::optional<std::pair<double, double>> TourJob::storedPosition() const
{
    auto row = storeRow(m_storePath,
                        "SELECT initialPlaybackTime, playbackProgress FROM Episode WHERE parentId = ? AND "
                        "seasonNumber = ? AND episodeNumber = ?",
                        {m_outcome.showId, m_outcome.seasonNumber, m_outcome.episodeNumber});
    if (!row || row->size() != 2)
        return std::nullopt;
    return std::make_pair((*row)[0], (*row)[1]);
}

void TourJob::startPlayback()
{
    // The downloaded-files screen: its one player model plays the tapped voice-over's file.
    auto language = languageRow();
    if (!language)
        return fail("the voice-over is gone");
    if (!m_player)
        m_player = std::make_shared<PlayVideoModel>();
    m_player->setViewedEpisodeAsDefault(language->episode());
    m_player->playDownloadedLanguage(language);
    if (!playerOf(m_player))
        fail("no player was opened");
}

void TourJob::play()
{
    auto episode = episodeRow();
    double expected = episode ? episode->initialPlaybackTime() : 0;
    startPlayback();
    pollWith([this, expected] {
        auto player = playerOf(m_player);
        if (player->playbackState() != MediaPlayer::MoviePlaybackState::Playing || player->duration() <= 0)
            return;
        m_playStart = player->currentPlaybackTime();
        if (std::fabs(m_playStart - expected) > 0.5)
            return fail(Foundation::format("playback started at %.1f s, the episode's position is %.1f s",
                                           m_playStart, expected));
        stepDone(Foundation::format("%@ playing from %.1f s of %.0f s",
                                    player->contentURL() ? player->contentURL()->lastPathComponent() : "?",
                                    m_playStart, player->duration()));
    });
}

void TourJob::watch()
{
    double started = Foundation::Clock::monotonic();
    double interval = PlayVideoModel::ProgressInterval;
    pollWith([this, started, interval] {
        double watched = Foundation::Clock::monotonic() - started;
        if (watched < m_options.watchSeconds)
            return;
        auto stored = storedPosition();
        if (!stored)
            return fail("the episode's row is gone");
        // Only the timer's save (after the interval) moves the position that far.
        if (stored->first < m_playStart + interval - 0.5)
            return;
        stepDone(Foundation::format("%.1f s played on the real clock; the timer saved %.1f s (%.2f %%)",
                                    watched, stored->first, stored->second * 100));
    });
}

void TourJob::pressDone(std::function<void(double position, double storedProgress)> saved)
{
    auto controller = m_player->moviePlayer();
    size_t adsBefore = fullScreenAdRequests();
    controller->done();
    auto player = controller->moviePlayer();
    // The finish notification saves the position where playback stopped and asks for the ad.
    pollWith([this, player, adsBefore, saved] {
        auto stored = storedPosition();
        double position = player->currentPlaybackTime();
        if (fullScreenAdRequests() <= adsBefore || !stored ||
            std::fabs(stored->first - position) > kPositionTolerance)
            return;
        m_outcome.savedPosition = stored->first;
        m_outcome.savedProgress = stored->second;
        saved(position, stored->second);
    });
}

void TourJob::close()
{
    pressDone([this](double position, double progress) {
        stepDone(Foundation::format("Done at %.2f s; %.2f s and %.2f %% in the store; full-screen ad asked",
                                    position, m_outcome.savedPosition, progress * 100));
    });
}

void TourJob::resume()
{
    double expected = m_outcome.savedPosition;
    startPlayback();
    pollWith([this, expected] {
        auto player = playerOf(m_player);
        if (player->playbackState() != MediaPlayer::MoviePlaybackState::Playing || player->duration() <= 0)
            return;
        double start = player->currentPlaybackTime();
        if (std::fabs(start - expected) > 0.5)
            return fail(Foundation::format("the second playback started at %.2f s, not at the saved %.2f s",
                                           start, expected));
        pressDone([this, start](double position, double) {
            stepDone(Foundation::format("started again at %.2f s; Done at %.2f s saved", start, position));
        });
    });
}
