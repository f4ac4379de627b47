// The user's download queue and the one transfer it runs. The queue is the set of Download
// rows in the catalogue store (oldest createDate first); the model runs one transfer at a time
// through its own request queue into the "Artworks" folder of the Library, resuming a partly
// fetched ".download" file with a Range request, and keeps the key of the running transfer in
// the user default "download_info" so that the next launch picks it up again. It checks the
// free space before a transfer starts, verifies the size of a finished file, marks the
// voice-over downloaded and announces downloads with notifications.
//
//     DownloadModel::sharedModel()->addFileToQueue(ArtworkTypeTVShow, language->backendId(), url,
//                                                  title, poster, bytes);
//     model->setPauseForDownload(DownloadModel::downloadKey(type, id));
//     model->startDownload(DownloadModel::downloadKey(type, id));
//
// A download is named everywhere by its key {"type": artwork type, "id": voice-over backendId}
// (integer numbers); the key a transfer carries adds "url". The file of a key is
// md5("type_id") + ".mp4" in downloadedFilesFolder(), written as that name + ".download" while
// it is fetched. A row's state: isWaiting NO is running (its transfer is or was last in the
// request queue); isWaiting YES is waiting, and with isPaused YES it keeps its progress in
// storedProgress. Waiting and paused rows queue up alike.
//
// Main thread only: every call, and the request library's callbacks. Store changes are made in
// the default context and saved through to the store at each step.
#pragma once

#include "app/DownloadModelDelegate.h"
#include "libs/http/HttpProgressDelegate.h"
#include "libs/http/HttpRequestDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Artwork;
class Download;
class Episode;
class Language;
class HttpNetworkQueue;
class HttpRequest;

inline constexpr const char* kSuccessfulDownloadNotification = "successfulDownloadNotification";
inline constexpr const char* kSuccessfulEpisodeDownloadNotification = "successfulEpisodeDownloadNotification";
inline constexpr const char* kSuccessfulRemoveNotification = "successfulRemoveNotification";
inline constexpr const char* kSuccessfulEpisodeRemoveNotification = "successfulEpisodeRemoveNotification";
inline constexpr const char* kDownloadInfoKey = "download_info";

class DownloadModel : public Foundation::Named<DownloadModel, "DownloadModel">,
                      public HttpRequestDelegate,
                      public HttpProgressDelegate {
public:
    // Free bytes that must stay free beside the rest of a file.
    static constexpr int64_t FreeSpaceReserve = 52428800;
    static constexpr double RequestTimeOutSeconds = 20.0;

    static std::shared_ptr<DownloadModel> sharedModel();
    // A model with its request queue started; when "download_info" is stored, that transfer is
    // resumed at once. The shared model is made this way.
    static std::shared_ptr<DownloadModel> create();

    // ---- Shared definitions ----

    // {"type", "id"} as integer numbers.
    static Foundation::Dictionary downloadKey(int32_t artworkType, int32_t languageId);
    // "<Library>/Artworks".
    static std::string downloadedFilesFolder();
    // The lower-case hex MD5 of "type_id", then ".mp4".
    static std::string downloadedFileName(int32_t artworkType, int32_t languageId);
    static std::string downloadedFilePath(int32_t artworkType, int32_t languageId);
    // The final path followed by ".download".
    static std::string temporaryFilePath(int32_t artworkType, int32_t languageId);
    // The library flags of a show or movie one of whose voice-overs is no longer downloaded:
    // a count of 2 or more goes down by one and the artwork stays in the library; otherwise the
    // count becomes 0 and the artwork leaves the library unless it is kept to watch later.
    static void applyLibraryFlagsOnRemoval(Artwork& artwork);
    // The show of a TV show's voice-over (by its episode's parentId) or the movie of a movie's,
    // in the voice-over's own context; null when it is not in the store.
    static std::shared_ptr<Artwork> artworkOfLanguage(const Language& language);
    // What every removal of a downloaded file does (the library's files screens, the episode
    // popup, the clean-up): the voice-over is no longer downloaded, its show or movie (when
    // given) follows the library-flags rule, and the file of the voice-over's own artwork type
    // and backendId is deleted, a failure ignored. The caller saves and posts the notifications.
    static void removeDownloadedLanguage(Language& language, const std::shared_ptr<Artwork>& artwork);
    // {"parentId", "episodeNumber", "seasonNumber"} as the store holds them: the object of the
    // episode download and removal notifications.
    static Foundation::Dictionary episodeInfo(const Episode& episode);

    // ---- The queue ----

    // Queues the file of a voice-over (size in bytes) and shows the queue tab; true when a row
    // was added. Starts it at once when nothing runs and the space suffices; with space short
    // the row waits, paused. An id of 0, an empty address or a key already queued adds nothing.
    bool addFileToQueue(int32_t artworkType, int32_t languageId, const std::string& fileUrl,
                        const std::string& artworkTitle, const std::string& artworkPostal, int64_t fileSize);
    // Starts, or resumes, the row of the key now (when the space suffices).
    void startDownload(const Foundation::Dictionary& key);
    // Pauses the row of the key, cancelling its transfer; a row is never deleted by a pause.
    void setPauseForDownload(const Foundation::Dictionary& key);
    // Pauses the row of every transfer in the request queue.
    void setPauseForCurrentDownload();
    // Deletes the row, cancels its transfer and deletes its ".download" file (never the
    // finished file); picks the next row when nothing else runs.
    void removeDownload(const Foundation::Dictionary& key);
    // Binds the bar to the transfer of that address and id; false when none is queued.
    bool setProgressForUrl(const std::string& url, int32_t downloadId,
                           const std::shared_ptr<HttpProgressDelegate>& progressView);

    float currentProgress() const { return m_currentProgress; }
    void setCurrentProgress(float progress) { m_currentProgress = progress; }
    // The key of the running transfer; mirrored in "download_info" by saveCurrentDowloadInfo.
    std::optional<Foundation::Dictionary> nowDownloadInfo() const { return m_nowDownloadInfo; }
    void setNowDownloadInfo(std::optional<Foundation::Dictionary> info)
    {
        m_nowDownloadInfo = std::move(info);
    }
    // The bar that follows the running transfer (a progress receiver), held weakly.
    std::shared_ptr<HttpProgressDelegate> activeProgressView() const { return m_activeProgressView.lock(); }
    void setActiveProgressView(std::weak_ptr<HttpProgressDelegate> view)
    {
        m_activeProgressView = std::move(view);
    }
    std::shared_ptr<DownloadModelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DownloadModelDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<HttpNetworkQueue> mainQueue() const { return m_mainQueue; }

    // ---- Steps ----

    // Starts the transfer of {"type", "id", "url"}: it becomes the running download.
    void addToQueueWithParams(const Foundation::Dictionary& params);
    // Starts the oldest waiting or paused row, when the space suffices.
    void runDownloadForFirstAvailable();
    // Pauses the running row of the key, keeping the transfer's progress (what its partial file
    // holds when that is known); a missing row changes nothing.
    void setPauseForMO(const Foundation::Dictionary& key);
    // The share of the row's expected size that its partial file holds (at most 1); nothing
    // without a partial file or an expected size.
    static std::optional<double> progressOnDisk(const Download& row);
    // Writes nowDownloadInfo to "download_info" (removes it when there is none) at once.
    void saveCurrentDowloadInfo();
    // Whether the rest of the row's file and the reserve fit; alerts when not.
    bool determineFreeSpace(const std::shared_ptr<Download>& download);
    // The free bytes of the downloaded-files folder's file system (made first if missing).
    uint64_t freeDiskspace();
    // The bytes of the row's file already fetched.
    uint64_t swapFileSpaceForDownload(const std::shared_ptr<Download>& download);

    // The request's callbacks.
    void downloadDidFinish(const std::shared_ptr<HttpRequest>& request);
    void downloadDidFail(const std::shared_ptr<HttpRequest>& request);
    void setProgress(float progress) override;

private:
    // Only create() holds one, so only create() makes a model.
    struct Key {
        explicit Key() = default;
    };

public:
    explicit DownloadModel(Key);

private:
    // The transfers in the request queue that were not cancelled.
    std::vector<std::shared_ptr<HttpRequest>> liveRequests() const;
    std::vector<std::shared_ptr<HttpRequest>> liveRequestsForKey(const Foundation::Dictionary& key) const;
    bool isCurrentDownload(const Foundation::Dictionary& key) const;
    void clearCurrentDownload();

    std::shared_ptr<HttpNetworkQueue> m_mainQueue;
    float m_currentProgress = 0;
    std::optional<Foundation::Dictionary> m_nowDownloadInfo;
    std::weak_ptr<HttpProgressDelegate> m_activeProgressView;
    std::weak_ptr<DownloadModelDelegate> m_delegate;
};
