#include "TourJob.h"

#include "FirstUpdateFailure.h"
#include "ShellApplicationDelegate.h"
#include "ShellTermination.h"
#include "app/AppDelegate.h"
#include "app/AppParts.h"
#include "app/Artwork.h"
#include "app/DataModel.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/Quality.h"
#include "app/SettingsManager.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "sdk/drovane/DrovaneAgentInternal.h"
#include "sdk/tamblet/TambletFullscreenViewController.h"
#include "sdk/tamblet/TambletWindow.h"
#include "toolkit/ToolkitParts.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/cells/FilesView.h"
#include "toolkit/controls/SGSegmentedControl.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/EpisodePopupVC.h"
#include "toolkit/popups/UpdateView.h"
#include "toolkit/queue/QueueCell.h"
#include "toolkit/queue/UIProgressViewEx.h"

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

// Whether a finger at the middle of what can be seen of the view reaches it (nothing covers it:
// no overlay, no splash, no panel).
bool reachableByFinger(const UIKit::View& view)
{
    auto visible = UIKit::TreeDump::visibleRect(view);
    auto window = view.window();
    if (!visible || !window)
        return false;
    for (auto hit = window->hitTest(visible->center(), nullptr); hit; hit = hit->superview())
        if (hit.get() == &view)
            return true;
    return false;
}

// A view and the views it holds at rest: the SDK's show animation plays frame by frame on the
// clock and ends with every view it moved untransformed and opaque.
bool atRest(const UIKit::View& view)
{
    if (view.isHidden())
        return true;
    if (view.transform() != CoreGraphics::AffineTransform::identity())
        return false;
    for (const auto& subview : view.subviews())
        if (!atRest(*subview))
            return false;
    return true;
}

// The store-promotion SDK's full-screen ad in its key window, once its close area is up and its
// show animation has ended (what a person then sees).
std::shared_ptr<TambletFullscreenViewController> shownFullScreenAd()
{
    auto key = UIKit::Application::sharedApplication()->keyWindow();
    if (!key || key->isHidden() || !std::dynamic_pointer_cast<TambletWindow>(key))
        return nullptr;
    auto ad = std::dynamic_pointer_cast<TambletFullscreenViewController>(key->rootViewController());
    if (!ad || !ad->closeButtonView() || !ad->isViewLoaded() || !atRest(*ad->view()))
        return nullptr;
    return ad;
}

// Whether the settings have a playback's end ask the store-promotion SDK for its full-screen ad.
bool fullScreenAdFromStorePromotion()
{
    auto settings = AppDelegate::sharedDelegate()->settingsManager();
    return settings && settings->isFullScreenBannerEnabled() &&
           settings->fullScreenNetworkName() == "tamblet";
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
        {"report", 30, &TourJob::report},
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
                // A copy: a poll may hand the step on to the next one (pollWith).
                if (auto poll = m_poll; poll && !settled())
                    poll();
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
    if (m_options.snapshot) {
        m_driver.runUntilIdle();
        if (auto failed = m_options.snapshot(Foundation::format("%02zu-%s", m_results.size() + 1, step.name));
            failed && result.ok) {
            result.ok = false;
            result.detail = *failed;
            m_failure = *failed;
        }
    }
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

void TourJob::terminate(bool serverSilent)
{
    if (!m_delegate)
        return;
    if (auto player = shownPlayer())
        player->stop();
    if (m_launched)
        ShellTermination::terminate(*m_applicationDelegate, serverSilent);
    Foundation::UserDefaults::standardUserDefaults()->synchronize();
    m_delegate.reset();
    m_applicationDelegate.reset();
}

// ---------------------------------------------------------------------------------------
// Launch, settings and catalogue

// ---------------------------------------------------------------------------------------
// Finding and tapping what is on screen

bool TourJob::tap(const UIKit::TouchDriver::Result& result, const std::string& what)
{
    if (!result.ok)
        fail("the tap on " + what + " failed: " + result.message);
    return result.ok;
}

std::shared_ptr<UIKit::ViewController> TourJob::shownController(std::string_view prefix)
{
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
        if (auto controller = std::dynamic_pointer_cast<UIKit::ViewController>(view->nextResponder());
            controller && controller->isViewLoaded() && controller->view() == view &&
            controller->className().substr(0, prefix.size()) == prefix)
            return controller;
    return nullptr;
}

std::shared_ptr<MediaPlayer::MoviePlayerController> TourJob::shownPlayer(bool appeared)
{
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    auto shown = std::dynamic_pointer_cast<MediaPlayer::MoviePlayerViewController>(
        root ? root->presentedViewController() : nullptr);
    if (!shown || (appeared && shown->appearance() != UIKit::ViewController::Appearance::Appeared))
        return nullptr;
    return shown->moviePlayer();
}

// ---------------------------------------------------------------------------------------
// Launch, settings and catalogue

void TourJob::install()
{
    std::string store = DataStackStore::DS_defaultLocalStoreUrl().path();
    if (Foundation::FileManager::defaultManager().fileExistsAtPath(store))
        return fail("the home already holds a store (" + store +
                    "); the tour starts from a clean install: give --home a new folder, such as "
                    "--home \"$(mktemp -d)\"");
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    m_observers.push_back(FirstUpdateFailure::observe([weakSelf](const std::string& reason) {
        if (auto self = weakSelf.lock())
            self->fail(reason);
    }));

    // The launch as the platform makes it: the delegate's launch, then the first activation.
    AppParts::installDefault(std::make_shared<ToolkitParts>());
    m_delegate = std::make_shared<AppDelegate>(m_options.agents);
    m_applicationDelegate = std::make_shared<ShellApplicationDelegate>(m_delegate, nullptr);
    auto application = UIKit::Application::sharedApplication();
    application->setDelegate(m_applicationDelegate);
    m_launched = true;
    if (!application->launch())
        return fail("the launch answered NO");
    auto persistent = DataStackStore::DS_defaultPersistentStore();
    if (!persistent)
        return fail("the launch opened no store");
    m_storePath = persistent->path();
    auto window = application->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root)
        return fail("the launch showed no window with the family's shell");
    stepDone(
        Foundation::format("clean install; seed store with %lld shows; the window shows %s",
                           static_cast<long long>(storeCount(m_storePath, "SELECT COUNT(*) FROM Artwork")),
                           std::string(root->className())));
}

void TourJob::settings()
{
    pollWith([this] {
        if (SettingsManager::isSettingsReceived())
            stepDone("server base " +
                     Foundation::URL::stringWithoutUserInfo(SettingsManager::baseServerURL()));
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
        if (!defaults->boolForKey(kHasSuccessfulUpdateKey)) {
            if (m_updateSeen)
                fail("the catalogue update ended without success");
            return;
        }
        // The grid's top show: its first tile in reading order that a finger can reach (the
        // launch splash and the update panel gone).
        std::shared_ptr<ArtworkView> top;
        for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
            if (auto tile = std::dynamic_pointer_cast<ArtworkView>(view);
                tile && tile->artwork() && tile->artwork()->type() == kTVShow && reachableByFinger(*tile)) {
                auto frame = *UIKit::TreeDump::visibleRect(*tile);
                auto best = top ? *UIKit::TreeDump::visibleRect(*top) : frame;
                if (!top || frame.origin.y < best.origin.y ||
                    (frame.origin.y == best.origin.y && frame.origin.x < best.origin.x))
                    top = tile;
            }
        if (!top)
            return;
        m_outcome.showId = top->artwork()->backendId();
        m_showTitle = top->titleLabel() ? top->titleLabel()->text() : top->artwork()->title();
        stepDone(Foundation::format(
            "%lld shows stored, archive of %@; the grid's top show \"%@\"",
            static_cast<long long>(storeCount(m_storePath, "SELECT COUNT(*) FROM Artwork")),
            defaults->objectForKey(kLiteDBLastModifiedKey), m_showTitle));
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
    // The catalogue tile that shows the top show's title.
    std::shared_ptr<ArtworkView> tile;
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
        if (auto candidate = std::dynamic_pointer_cast<ArtworkView>(view);
            !tile && candidate && candidate->titleLabel() && candidate->titleLabel()->text() == m_showTitle)
            tile = candidate;
    if (!tile)
        return fail("no tile of the catalogue shows \"" + m_showTitle + "\"");
    if (!tap(m_driver.tapView(tile), "the tile of \"" + m_showTitle + "\""))
        return;
    // The page is up once its season's episode tiles can be reached (the loading overlay gone).
    pollWith([this] {
        auto page = shownController("TVShowItemViewController_");
        if (!page)
            return;
        std::shared_ptr<EpisodeView> first = firstEpisodeTile();
        if (!first)
            return;
        m_outcome.seasonNumber = first->episode()->seasonNumber();
        auto episodes = DataStackFinders<Episode>::DS_findAllWithPredicate(Predicate::predicateWithFormat(
            "(parentId == %d) AND (seasonNumber == %d)", int32_t(m_outcome.showId), m_outcome.seasonNumber));
        stepDone(Foundation::format("%s: \"%@\" season %d, %zu episodes stored",
                                    std::string(page->className()), m_showTitle, m_outcome.seasonNumber,
                                    episodes.size()));
    });
}

std::shared_ptr<EpisodeView> TourJob::firstEpisodeTile() const
{
    std::shared_ptr<EpisodeView> first;
    std::optional<CoreGraphics::Rect> firstFrame;
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr)) {
        auto tile = std::dynamic_pointer_cast<EpisodeView>(view);
        if (!tile || !tile->episode() || tile->episode()->parentId() != m_outcome.showId)
            continue;
        auto button = tile->viewWithTag(EpisodeView::TouchButtonTag);
        if (!button || !reachableByFinger(*button))
            continue;
        auto frame = *UIKit::TreeDump::visibleRect(*tile);
        if (!firstFrame || frame.origin.y < firstFrame->origin.y ||
            (frame.origin.y == firstFrame->origin.y && frame.origin.x < firstFrame->origin.x)) {
            first = tile;
            firstFrame = frame;
        }
    }
    return first;
}

void TourJob::episode()
{
    auto tile = firstEpisodeTile();
    if (!tile)
        return fail("the page shows no episode tile");
    m_outcome.episodeNumber = tile->episode()->episodeNumber();
    if (!tap(m_driver.tapView(tile->viewWithTag(EpisodeView::TouchButtonTag)),
             Foundation::format("the tile of episode %d", m_outcome.episodeNumber)))
        return;
    // The popup asks for the episode's details; they are stored before its resolution starts.
    pollWith([this] {
        auto popup = EpisodePopupVC::currentPopup();
        if (!popup)
            return fail("the tap opened no episode popup");
        auto episode = episodeRow();
        if (!episode || episode->activeLanguages().empty())
            return;
        stepDone(Foundation::format("%s \"%@\"; its details stored: %zu voice-overs",
                                    std::string(popup->className()), popup->titleLabel()->text(),
                                    episode->activeLanguages().size()));
    });
}

void TourJob::resolve()
{
    // The popup's resolution has ended when its overlay goes and the pickers are shown.
    pollWith([this] {
        auto popup = EpisodePopupVC::currentPopup();
        if (!popup)
            return fail("the episode popup closed");
        auto controls = popup->downloadAndWatchView();
        if (!controls || !popup->updateView()->isHidden() || popup->view()->alpha() < 1)
            return;
        if (!controls->languagesSC() || !controls->qualitiesSC()) {
            auto status = controls->alredyLabel();
            return fail("the popup offers no file: " + (status ? status->text() : std::string("?")));
        }
        int index = controls->selectedLanguageIndex();
        if (index < 0 || size_t(index) >= controls->inputLangs().size())
            return fail("the popup has no voice-over selected");
        auto language = controls->inputLangs()[size_t(index)];
        if (language->parseError())
            return fail(Foundation::format(
                "voice-over %@ %d is not available (parseError, parseNetworkError %d)",
                language->languageName(), language->backendId(), language->parseNetworkError()));
        m_outcome.languageId = language->backendId();
        auto segments = [](const SGSegmentedControl& picker) {
            std::vector<std::string> titles;
            const Foundation::Dictionary described = UIKit::TreeDump::describeView(picker);
            for (const Value& title : described["segments"].array())
                titles.push_back(title.stringValue());
            return Foundation::componentsJoinedByString(titles, ", ");
        };
        stepDone(Foundation::format("voice-overs [%@], %@ chosen; qualities [%@]",
                                    segments(*controls->languagesSC()), language->translatedLanguage(),
                                    segments(*controls->qualitiesSC())));
    });
}

// ---------------------------------------------------------------------------------------
// The download queue

void TourJob::queue()
{
    auto popup = EpisodePopupVC::currentPopup();
    auto controls = popup ? popup->downloadAndWatchView() : nullptr;
    auto picker = controls ? controls->qualitiesSC() : nullptr;
    if (!picker)
        return fail("the popup's quality picker is gone");
    // The best picture is the last segment; the segments show no text of their own to tap by,
    // so the finger lands in the middle of that segment of the picker's frame.
    int best = picker->numberOfSegments() - 1;
    auto size = picker->bounds().size;
    double x = (best + 0.5) * size.width / picker->numberOfSegments();
    if (!tap(m_driver.tapPoint(picker->convertPointToView({x, size.height / 2}, nullptr)),
             "the best quality's segment"))
        return;
    if (controls->selectedQualityIndex() != best)
        return fail(Foundation::format("the tap selected quality %d, not the best (%d)",
                                       controls->selectedQualityIndex(), best));
    m_outcome.fileUrl = controls->getDirectURLForCurrentState();
    auto language = languageRow();
    for (const auto& quality :
         language ? language->sortedQualities() : std::vector<std::shared_ptr<Quality>>{})
        if (quality->directURL() == m_outcome.fileUrl)
            m_outcome.fileBytes = quality->fileBytes();
    if (m_outcome.fileUrl.empty() || m_outcome.fileBytes <= 0)
        return fail("the chosen quality names no file of a known size");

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
    if (!tap(m_driver.tapLabel("Скачать"), "\"Скачать\""))
        return;
    // The queue tab is selected and shows the file's row.
    pollWith([this] {
        auto screen = shownController("QueueViewController_");
        if (!screen)
            return;
        auto row = queueRow();
        if (!row && m_outcome.downloadedPath.empty())
            return;
        stepDone(Foundation::format(
            "%s shows \"%@\" from %@", std::string(screen->className()),
            row && row->titleLabel() ? row->titleLabel()->text() : std::string("(done)"), m_outcome.fileUrl));
    });
}

std::shared_ptr<QueueCell> TourJob::queueRow() const
{
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
        if (auto cell = std::dynamic_pointer_cast<QueueCell>(view);
            cell && cell->downloadInfo()["id"].intValue() == m_outcome.languageId &&
            cell->downloadInfo()["type"].intValue() == kTVShow)
            return cell;
    return nullptr;
}

void TourJob::download()
{
    pollWith([this] {
        // The row's progress as the queue screen shows it, while the row is there.
        if (auto row = queueRow(); row && row->progressView()) {
            float progress = row->progressView()->progress();
            if (progress < m_rowProgress)
                return fail(Foundation::format("the row's progress went back from %.2f to %.2f",
                                               m_rowProgress, progress));
            m_rowUpdates += progress > m_rowProgress;
            m_rowProgress = progress;
        }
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
        // The finished file leaves the queue screen's list.
        if (queueRow())
            return;
        stepDone(Foundation::format("%llu bytes in %@; voice-over marked downloaded; the row showed %zu "
                                    "progress steps up to %.0f %% and left the list",
                                    static_cast<unsigned long long>(size),
                                    std::filesystem::path(m_outcome.downloadedPath).filename().string(),
                                    m_rowUpdates, std::max(0.0f, m_rowProgress) * 100));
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

void TourJob::playFileTile(double expected, std::function<void(double start)> then)
{
    // The files screen's tile of the downloaded voice-over, found by the title it shows.
    std::shared_ptr<FilesView> tile;
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
        if (auto candidate = std::dynamic_pointer_cast<FilesView>(view);
            !tile && candidate && candidate->titleLabel() && candidate->language() &&
            candidate->language()->backendId() == m_outcome.languageId)
            tile = candidate;
    if (!tile)
        return fail("the files screen shows no tile of the downloaded file");
    m_fileTitle = tile->titleLabel()->text();
    if (!tap(m_driver.tapView(tile), "the file's tile \"" + m_fileTitle + "\""))
        return;
    pollWith([this, expected, then] {
        if (!shownPlayer())
            return fail("the tap opened no player");
        // Once its presentation has ended, as a person sees it.
        auto player = shownPlayer(true);
        if (!player || player->playbackState() != MediaPlayer::MoviePlaybackState::Playing ||
            player->duration() <= 0)
            return;
        // Where the player opened the file, and where it is now that a person sees it.
        double start = player->initialPlaybackTime();
        if (std::fabs(start - expected) > kPositionTolerance || player->currentPlaybackTime() < start)
            return fail(Foundation::format("playback started at %.2f s (now at %.2f s), the episode's saved "
                                           "position is %.2f s",
                                           start, player->currentPlaybackTime(), expected));
        pollWith({}); // once
        then(start);
    });
}

void TourJob::play()
{
    // The library tab, its downloaded-files mode, then the file's tile.
    bool tablet = System::DeviceProfile::current().idiom == System::Idiom::Pad;
    if (!tap(m_driver.tapLabel(tablet ? "menu 1" : "tab 1"), "the library tab") ||
        !tap(m_driver.tapLabel("files filter"), "the downloaded-files mode"))
        return;
    auto library = shownController("MyLibraryViewController_");
    if (!library)
        return fail("the library tab shows no library screen");
    auto episode = episodeRow();
    double expected = episode ? episode->initialPlaybackTime() : 0;
    playFileTile(expected, [this, library](double start) {
        m_playStart = start;
        auto player = shownPlayer();
        stepDone(Foundation::format("%s: \"%@\" playing %@ from %.1f s of %.0f s",
                                    std::string(library->className()), m_fileTitle,
                                    player->contentURL() ? player->contentURL()->lastPathComponent() : "?",
                                    start, player->duration()));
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
    auto player = shownPlayer();
    if (!player)
        return fail("no player is shown");
    if (!tap(m_driver.tapLabel("Done"), "the player's Done"))
        return;
    // The finish notification saves the position where playback stopped.
    pollWith([this, player, saved] {
        auto stored = storedPosition();
        double position = player->currentPlaybackTime();
        if (shownPlayer() || !stored || std::fabs(stored->first - position) > kPositionTolerance)
            return;
        m_outcome.savedPosition = stored->first;
        m_outcome.savedProgress = stored->second;
        saved(position, stored->second);
    });
}

void TourJob::close()
{
    pressDone([this](double position, double progress) {
        std::string detail = Foundation::format("Done at %.2f s; %.2f s and %.2f %% in the store", position,
                                                m_outcome.savedPosition, progress * 100);
        if (!fullScreenAdFromStorePromotion())
            return stepDone(detail);
        // The playback's end asked for the full-screen ad: the step ends once it is up, so that
        // the step's picture shows it.
        pollWith([this, detail] {
            if (shownFullScreenAd())
                stepDone(detail + "; the store-promotion full-screen ad is up");
        });
    });
}

void TourJob::report()
{
    auto agent = DrovaneAgentInternal::sharedInstance();
    if (!agent || !agent->isConnected()) {
        stepDone("the performance agent is not connected; nothing to report");
        return;
    }
    size_t measured = agent->transactionData().size();
    double lastSent = agent->lastDataSendTimestamp();
    UIKit::Application::sharedApplication()->enterBackground();
    m_poll = [this, agent, measured, lastSent] {
        if (agent->lastDataSendTimestamp() != lastSent)
            stepDone(
                measured == 0
                    ? std::string("in the background; the performance agent's last harvest had already "
                                  "delivered what it measured, and it reported again to its collector")
                    : Foundation::format("in the background; the performance agent delivered to its "
                                         "collector the %zu request(s) it measured since its last harvest",
                                         measured));
    };
}

void TourJob::resume()
{
    // The full-screen ad left by the last step is closed by touch on its close area first.
    if (auto ad = shownFullScreenAd()) {
        if (!tap(m_driver.tapView(ad->closeButtonView()), "the full-screen ad's close area"))
            return;
        pollWith([this] {
            auto key = UIKit::Application::sharedApplication()->keyWindow();
            if (key && !std::dynamic_pointer_cast<TambletWindow>(key))
                playAgain();
        });
        return;
    }
    playAgain();
}

void TourJob::playAgain()
{
    std::weak_ptr<TourJob> weakSelf = this->weakSelf<TourJob>();
    playFileTile(m_outcome.savedPosition, [weakSelf](double start) {
        // Done is tapped on a turn of its own, outside the loop's look at this step.
        Dispatch::Queue::main().async([weakSelf, start] {
            auto self = weakSelf.lock();
            if (!self || self->m_failure)
                return;
            self->pressDone([self = self.get(), start](double position, double) {
                self->stepDone(Foundation::format("\"%@\" started again at %.2f s; Done at %.2f s saved",
                                                  self->m_fileTitle, start, position));
            });
        });
    });
}
