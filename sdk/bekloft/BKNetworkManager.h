// The upload queue: prepared files (queue files, session data, crash files) are sent one at a
// time through the operation queue "Bekloft Network Connection Operation Queue" as a streamed
// POST, and deleted once the service accepted them (2xx). Transient failures (the URL errors
// -1001, -1005, -1009 and -1019, and 5xx answers) pause the whole queue for 30 seconds and queue
// the same file again at low priority; any other failure leaves the file for the next scan.
// A file the service refuses for what it holds (400, 413, 415, 422) would be refused again at
// every launch: unless it changed while it was out, it is moved into the "refused" folder of the
// SDK cache folder (the newest RefusedFilesKept are kept there for a look), said once in the log,
// and never sent again.
// Pauses are counted, so the queue runs again only when every pause was matched by a resume;
// an unreachable network is one such pause. While uploads are pending and the queue runs, the
// manager holds a background task.
#pragma once

#include "sdk/bekloft/BKReachability.h"
#include "sdk/bekloft/BKURLConnectionOperation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

// What a file was when its upload was built; a refusal speaks for the file only while it is the
// same file with the same bytes.
struct BKUploadedFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static std::optional<BKUploadedFileStamp> of(const std::string& path);
    bool operator==(const BKUploadedFileStamp& other) const;
};

class BKNetworkManager : public Foundation::Named<BKNetworkManager, "BKNetworkManager"> {
public:
    static constexpr double RetryPauseSeconds = 30;
    // Refused files are kept only for a developer to look at; a few recent ones show what went
    // wrong, and the folder stays small (an upload is a queue file of about 500 KB, or a session
    // end with its log, which is at most 16 MiB).
    static constexpr size_t RefusedFilesKept = 8;
    static std::string refusedFolderPath();

    static std::shared_ptr<BKNetworkManager> sharedManager();
    // A manager of its own (the shared one is made so); tests use it for a fresh state.
    static std::shared_ptr<BKNetworkManager> create();

    void sendFile(const std::string& path, const Foundation::URL& url);
    void sendFile(const std::string& path, const Foundation::URL& url,
                  Foundation::Operation::QueuePriority priority);
    void addNetworkOperation(const std::shared_ptr<Foundation::Operation>& operation);

    // The pieces below run on the SDK queue (tests call them there too).
    std::shared_ptr<BKURLConnectionOperation> _createFileOperationForFile(const std::string& path,
                                                                          const Foundation::URL& url);
    // What a finished upload does with its file; `stamp` is the file as it was sent.
    void _handleFileResult(const std::string& path, const Foundation::URL& url,
                           const Foundation::URLResponsePtr& response, const Foundation::ErrorPtr& error,
                           const std::optional<BKUploadedFileStamp>& stamp = std::nullopt);
    static bool _isResponseASuccess(const Foundation::URLResponsePtr& response);
    // An answer that refuses the file itself, whenever it is sent again.
    static bool _isResponseARefusal(const Foundation::URLResponsePtr& response);
    // Moves the file into the refused folder (deleting it when it cannot be moved), drops the
    // oldest there beyond RefusedFilesKept, and logs it.
    void _setAsideRefusedFile(const std::string& path, int status);
    static bool _shouldPauseAndRetryFailedFileSend(const std::optional<Foundation::Data>& body,
                                                   const Foundation::URLResponsePtr& response,
                                                   const Foundation::ErrorPtr& error);
    void _pauseQueueForABit();
    void _setPaused(bool paused);
    void _handleReachabilityStatus(BKReachabilityStatus status);

    bool isPaused() const { return m_paused; }
    int32_t pauseCounter() const { return m_pauseCounter; }
    bool isPausedForReachability() const { return m_pausedForReachability; }
    UIKit::BackgroundTaskIdentifier backgroundTaskID() const { return m_backgroundTaskID; }
    const std::shared_ptr<Foundation::OperationQueue>& networkQueue() const { return m_networkQueue; }

    BKNetworkManager();
    ~BKNetworkManager() override;

private:
    void setUp();
    void _startBackgroundTaskIfAppropriateAsyncSafe();
    void _startBackgroundTaskIfAppropriate();
    void _startBackgroundTask();
    void _endBackgroundTaskIfAppropriateAsyncSafe();
    void _endBackgroundTaskIfAppropriate();
    void _endBackgroundTask();

    std::shared_ptr<Foundation::OperationQueue> m_networkQueue;
    bool m_paused = false;
    int32_t m_pauseCounter = 0;
    UIKit::BackgroundTaskIdentifier m_backgroundTaskID = UIKit::BackgroundTaskInvalid;
    std::shared_ptr<BKReachability> m_reach;
    bool m_pausedForReachability = false;
    Foundation::NotificationCenter::Observer m_activeObserver;
    Foundation::NotificationCenter::Observer m_backgroundObserver;
};
