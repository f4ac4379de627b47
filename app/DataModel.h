// The catalogue model: keeps the catalogue in the store up to date with the server. At every
// activation checkForUpdate asks for the archive's "Last-Modified"; when it (or the application
// version) differs from the last import, the archive is downloaded, unpacked on a background
// queue and its three documents ("cats.json", "tv_lite.json", "news_tv.json") imported in two
// block saves, genres then shows, with progress on the hub's update panel. Only a run that
// parsed and saved everything records the archive as imported ("lite_db_last-modified",
// "kAppVersionKey", "has_successful_update"); any other ending leaves the stored catalogue and
// the bookkeeping as they were, so the next activation tries again, and posts
// "firstBaseUpdateFailed" while no update has ever succeeded (the first import is framed by
// "firstBaseUpdateStarted" and "tvShowBaseUpdateFinished"). The same object imports the show
// and episode details the show pages and the episode popup fetch through its `server`.
//
//     DataModel::sharedModel()->checkForUpdate();                  // main thread, settings handled
//     model->server()->requestTVshowDetailsForId(id, season, true, [model, id, season](auto answer) {
//         if (answer) model->updateTVShowWithId(id, *answer, season);
//     });
//
// Threads: every operation here is called on the main thread, except the `...inContext` import,
// which runs inside a block save on that save's context. Completions, delegate calls,
// notifications and hub calls all arrive on the main thread.
#pragma once

#include "app/DataModelTVShowDelegate.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ServerModel;

// Bookkeeping of the last successful catalogue update (user defaults).
inline constexpr const char* kLiteDBLastModifiedKey = "lite_db_last-modified";
inline constexpr const char* kAppVersionKey = "kAppVersionKey";
inline constexpr const char* kHasSuccessfulUpdateKey = "has_successful_update";
// Posted (object nil) on the main thread when a run ends without success while no update has
// ever succeeded on this device.
inline constexpr const char* kFirstBaseUpdateFailedNotification = "firstBaseUpdateFailed";
// Posted (object nil) on the main thread while no update has ever succeeded: when the first
// archive starts its import, and when that import has stored the catalogue. The catalogue
// screens cover their empty grid in between.
inline constexpr const char* kFirstBaseUpdateStartedNotification = "firstBaseUpdateStarted";
inline constexpr const char* kTVShowBaseUpdateFinishedNotification = "tvShowBaseUpdateFinished";

class DataModel : public Foundation::Named<DataModel, "DataModel"> {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using CompletionBlock = std::function<void()>;
    // Whether the episode details reached the store.
    using SaveCompletion = std::function<void(bool saved)>;

    // The one instance, created thread-safely on first use.
    static std::shared_ptr<DataModel> sharedModel();
    // Creates its own server model.
    DataModel();

    // The unpacked archive's folder ("<Library>/.update"); the archive itself is
    // ServerModel::archiveFilePath().
    static std::string unpackedFolderPath();

    std::shared_ptr<ServerModel> server() const { return m_server; }
    void setServer(std::shared_ptr<ServerModel> server) { m_server = std::move(server); }
    std::shared_ptr<DataModelTVShowDelegate> tvShowDelegate() const { return m_tvShowDelegate.lock(); }
    void setTvShowDelegate(std::weak_ptr<DataModelTVShowDelegate> delegate)
    {
        m_tvShowDelegate = std::move(delegate);
    }

    // State of the run in progress (main thread).
    const std::optional<std::string>& modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(std::optional<std::string> date) { m_modifiedDate = std::move(date); }
    bool liteUpdateInProgress() const { return m_liteUpdateInProgress; }
    // Catalogue runs that have ended so far, either way: a run can start and end within one
    // turn of the main loop (an archive that needs no update), too fast to be seen in progress.
    int finishedLiteUpdates() const { return m_finishedLiteUpdates; }
    bool savingInProgress() const { return m_savingInProgress; }
    const std::optional<Foundation::Dictionary>& categoriesDict() const { return m_categoriesDict; }
    // The show list's text, kept from parseUpdateDate until the show save reads it, and the
    // number of shows in it.
    const std::optional<Foundation::Data>& tvShowsDocument() const { return m_tvShowsDocument; }
    size_t tvShowsCount() const { return m_tvShowsCount; }
    const std::optional<Foundation::Array>& tvNewsArray() const { return m_tvNewsArray; }
    int32_t totalOperationsCount() const { return m_totalOperationsCount; }
    int32_t finishedOperationsCount() const { return m_finishedOperationsCount.load(); }
    std::optional<Foundation::Date> startDate() const { return m_startDate; }

    // The catalogue update.
    // Starts a run unless one is under way or no settings document was ever received.
    void checkForUpdate();
    // Downloads the archive and unpacks it in the background, then checks and imports it.
    void requestLiteUpdate();
    // Whether the unpacked folder holds all three documents.
    bool isAllFilesExistsLiteUpdate() const;
    // Ends a successful run: hands the genres and the news on, hides the panel, writes the
    // bookkeeping.
    void updateComleted();
    // Ends a run that failed or had nothing to do; nothing is recorded.
    void updateFailed();
    // Deletes every row of the seven catalogue entities in one block save (downloaded files and
    // the bookkeeping stay); the block runs on the main thread afterwards, whatever the result.
    void cleanUpAllDataWithCompletionBlock(CompletionBlock block);

    // The import of an unpacked archive.
    // Reads the three documents into categoriesDict, tvShowsDocument and tvNewsArray (each
    // nothing when unreadable, unparsable or not of its kind: an object, an array, an array)
    // and counts the rows to write; true when all three are usable. The show list is parsed
    // an element at a time and kept as its text (tvShowsCount shows), never as values.
    bool parseUpdateDate();
    // Starts the genre save unless an import is under way.
    void saveToCoreData();
    // The genre save, then the show save; a save that fails ends the run through updateFailed.
    void saveCategories();
    // The show save, then updateComleted. The save takes the show list's text (tvShowsDocument
    // is empty from then on) and reads it again one show at a time, each show's dictionary
    // made, imported and dropped in the list's order; the text is freed once the rows are made.
    void saveTVShows();
    // Rows written so far: forwards finished / total to the hub's update panel.
    void updateProgress(int32_t finishedCount);
    // Counts a row of the import (from the block saves). Every row's progress reaches the hub,
    // in order, on the main thread: handed over in batches of rows and by each save's
    // completion, not in one queued block per row.
    void rowImported();
    // On the main thread: updateProgress for every row counted and not yet delivered.
    void deliverProgress();

    // Show and episode details. Identifiers are the number objects the screens hold.
    // Runs on the main thread once a details import has been saved, after the delegate heard
    // of it. The model keeps one delegate, the show page that loaded last, so a page whose
    // request was overtaken by another page's learns of its own answer here.
    using DetailsStored = std::function<void()>;
    // Imports a show-details answer for one season in a block save, then tells the delegate
    // tvShowInfoUpdated (or logs "Do not respond") and runs `stored`.
    void updateTVShowWithId(const Foundation::Value& tvShowId, const Foundation::Dictionary& data,
                            const Foundation::Value& seasonNumber, DetailsStored stored = {});
    // The same import; then tvShowInfoForLatestEpisodeUpdated and `stored`.
    void updateTVShowForLatestEpisodeWithId(const Foundation::Value& tvShowId,
                                            const Foundation::Dictionary& data,
                                            const Foundation::Value& seasonNumber, DetailsStored stored = {});
    // The import itself, in the given context (inside a block save): description, banner, the
    // season's episodes (those missing from the answer are deleted) and the freshness record.
    // Nothing when the show is not in the store.
    void updateTVShowWithId(const Foundation::Value& tvShowId, const Foundation::Dictionary& data,
                            const Foundation::Value& seasonNumber, const Context& context);
    // Imports an episode-details answer ({"data": [voice-overs]}): offers the listed voice-overs
    // and withdraws the episode's others. The completion (may be empty) gets false at once for
    // an answer without a non-empty "data" list, else the save's result.
    void updateEpisodeDetailsWithTVShowId(const Foundation::Value& tvShowId,
                                          const Foundation::Value& seasonNumber,
                                          const Foundation::Value& episodeNumber,
                                          const Foundation::Dictionary& detailsData,
                                          SaveCompletion completion);

private:
    void handleModificationDate(const std::optional<Foundation::Dictionary>& answer);
    void unpackingFinished(bool unpacked);
    // A failure after unpacking: the run ends and the update panel is hidden.
    void importFailed();
    void importShowDetails(const Foundation::Value& tvShowId, const Foundation::Dictionary& data,
                           const Foundation::Value& seasonNumber, bool forLatestEpisode,
                           DetailsStored stored);

    std::shared_ptr<ServerModel> m_server;
    std::weak_ptr<DataModelTVShowDelegate> m_tvShowDelegate;

    std::optional<std::string> m_modifiedDate;
    bool m_liteUpdateInProgress = false;
    int m_finishedLiteUpdates = 0;
    bool m_savingInProgress = false;
    std::optional<Foundation::Dictionary> m_categoriesDict;
    std::optional<Foundation::Data> m_tvShowsDocument;
    size_t m_tvShowsCount = 0;
    // The backend id of each show of the list (its dictionaries, in order), read while it was
    // checked: the show save finds the shows already stored a batch of ids at a time.
    std::vector<int64_t> m_tvShowIds;
    std::optional<Foundation::Array> m_tvNewsArray;
    int32_t m_totalOperationsCount = 0;
    // Counted inside the block saves, read on the main thread.
    std::atomic<int32_t> m_finishedOperationsCount{0};
    // A delivery of progress is queued on the main queue and has not started yet.
    std::atomic<bool> m_progressQueued{false};
    int32_t m_progressDelivered = 0;                          // main thread
    std::chrono::steady_clock::time_point m_progressPostedAt; // the block saves' thread
    std::optional<Foundation::Date> m_startDate;
};
