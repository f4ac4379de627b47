#include "sdk/bekloft/BKNetworkManager.h"

#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

using namespace Foundation;

namespace {

constexpr double UploadLoadingTimeout = 240;
constexpr const char* RefusedFolderName = "refused";

bool isEarlier(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

} // namespace

std::optional<BKUploadedFileStamp> BKUploadedFileStamp::of(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return BKUploadedFileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool BKUploadedFileStamp::operator==(const BKUploadedFileStamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::string BKNetworkManager::refusedFolderPath()
{
    return Foundation::appendingPathComponent(bk_cache_directory(), RefusedFolderName);
}

std::shared_ptr<BKNetworkManager> BKNetworkManager::sharedManager()
{
    static NoDestructor<std::shared_ptr<BKNetworkManager>> s_manager(create());
    return *s_manager;
}

std::shared_ptr<BKNetworkManager> BKNetworkManager::create()
{
    auto manager = std::make_shared<BKNetworkManager>();
    manager->setUp();
    return manager;
}

BKNetworkManager::BKNetworkManager()
    : m_networkQueue(OperationQueue::create("Bekloft Network Connection Operation Queue"))
{
    m_networkQueue->setMaxConcurrentOperationCount(1);
}

void BKNetworkManager::setUp()
{
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    m_networkQueue->setOperationCountObserver([weak](size_t count) {
        if (count != 0)
            return;
        if (auto manager = weak.lock())
            manager->_endBackgroundTaskIfAppropriateAsyncSafe();
    });
    auto startHandler = [weak](const Notification&) {
        if (auto manager = weak.lock())
            manager->_startBackgroundTaskIfAppropriateAsyncSafe();
    };
    Value application;
    if (auto app = UIKit::Application::sharedApplication())
        application = Value(std::static_pointer_cast<Object>(app));
    auto& center = NotificationCenter::defaultCenter();
    m_activeObserver =
        center.addObserver(UIKit::ApplicationDidBecomeActiveNotification, application, startHandler);
    m_backgroundObserver =
        center.addObserver(UIKit::ApplicationDidEnterBackgroundNotification, application, startHandler);
    m_reach = BKReachability::reachabilityWithHostName(bk_sdk_host());
    if (m_reach) {
        _handleReachabilityStatus(m_reach->status());
        m_reach->setReachabilityStatusUpdateBlock([weak](BKReachabilityStatus status) {
            if (auto manager = weak.lock())
                manager->_handleReachabilityStatus(status);
        });
    }
}

BKNetworkManager::~BKNetworkManager()
{
    if (m_reach)
        m_reach->setReachabilityStatusUpdateBlock({});
    m_networkQueue->setOperationCountObserver({});
    _endBackgroundTask();
}

void BKNetworkManager::sendFile(const std::string& path, const URL& url)
{
    addNetworkOperation(_createFileOperationForFile(path, url));
}

void BKNetworkManager::sendFile(const std::string& path, const URL& url, Operation::QueuePriority priority)
{
    auto operation = _createFileOperationForFile(path, url);
    if (operation)
        operation->setQueuePriority(priority);
    addNetworkOperation(operation);
}

void BKNetworkManager::addNetworkOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation)
        return;
    m_networkQueue->addOperation(operation);
    _startBackgroundTaskIfAppropriate();
}

std::shared_ptr<BKURLConnectionOperation>
BKNetworkManager::_createFileOperationForFile(const std::string& path, const URL& url)
{
    // The operation's own 61-second timer ends a silent upload; the loading's idle time-out is
    // set beyond it (as the platform's floor for request bodies is) so it never comes first.
    auto request =
        MutableURLRequest::create(url, URLRequestCachePolicy::UseProtocolCachePolicy, UploadLoadingTimeout);
    request->setNetworkServiceType(URLRequestNetworkServiceType::Background);
    request->setHTTPMethod("POST");
    request->setHTTPBodyStream(InputStream::withFileAtPath(path));
    auto stamp = BKUploadedFileStamp::of(path);
    request->setValue(std::to_string(stamp ? static_cast<long long>(stamp->size) : 0), "Content-Length");
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    return BKURLConnectionOperation::create(
        request,
        [weak, path, url, stamp](const std::shared_ptr<BKURLConnectionOperation>&, const std::optional<Data>&,
                                 const URLResponsePtr& response, const ErrorPtr& error) {
            if (auto manager = weak.lock())
                manager->_handleFileResult(path, url, response, error, stamp);
        });
}

void BKNetworkManager::_handleFileResult(const std::string& path, const URL& url,
                                         const URLResponsePtr& response, const ErrorPtr& error,
                                         const std::optional<BKUploadedFileStamp>& stamp)
{
    if (_isResponseASuccess(response)) {
        ::unlink(path.c_str());
    } else if (_shouldPauseAndRetryFailedFileSend(std::nullopt, response, error)) {
        _pauseQueueForABit();
        sendFile(path, url, Operation::QueuePriority::Low);
    } else if (_isResponseARefusal(response) && stamp && BKUploadedFileStamp::of(path) == stamp) {
        _setAsideRefusedFile(path, std::dynamic_pointer_cast<const HTTPURLResponse>(response)->statusCode());
    }
}

bool BKNetworkManager::_isResponseARefusal(const URLResponsePtr& response)
{
    // Bad request, content too large, unsupported media type, unprocessable content: the service
    // speaks of the body. Any other 4xx (a wrong address or token, too many requests) is no fault
    // of the file, which stays to be sent again.
    auto http = std::dynamic_pointer_cast<const HTTPURLResponse>(response);
    if (!http)
        return false;
    int status = http->statusCode();
    return status == 400 || status == 413 || status == 415 || status == 422;
}

void BKNetworkManager::_setAsideRefusedFile(const std::string& path, int status)
{
    auto& files = FileManager::defaultManager();
    std::string folder = refusedFolderPath();
    files.createDirectoryAtPath(folder, true);
    std::string name = Foundation::lastPathComponent(path);
    std::string aside = Foundation::appendingPathComponent(folder, name);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        ::unlink(path.c_str());
        BKLogFormat("Bekloft: The service refused %@ (HTTP %d); it is deleted and will not be sent again.",
                    name, status);
        return;
    }
    BKLogFormat("Bekloft: The service refused %@ (HTTP %d); it is kept in %@ and will not be sent again.",
                name, status, folder);

    // Each file is dated by when it was set aside, later than every one before it (a clock tick
    // may hold several), so the oldest refusals are the ones dropped.
    std::vector<std::pair<timespec, std::string>> kept;
    timespec newest{};
    for (const auto& entry : files.contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{})) {
        std::string entryPath = Foundation::appendingPathComponent(folder, entry);
        struct stat info {};
        if (entryPath == aside || ::stat(entryPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        kept.emplace_back(info.st_mtim, entryPath);
        if (isEarlier(newest, info.st_mtim))
            newest = info.st_mtim;
    }
    double seconds = Clock::now();
    timespec now{time_t(seconds), long((seconds - std::floor(seconds)) * 1e9)};
    if (!isEarlier(newest, now)) {
        now = newest;
        if (++now.tv_nsec == 1000000000) {
            now.tv_nsec = 0;
            ++now.tv_sec;
        }
    }
    timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, aside.c_str(), times, 0);
    kept.emplace_back(now, aside);
    if (kept.size() <= RefusedFilesKept)
        return;
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return isEarlier(a.first, b.first); });
    for (size_t i = 0; i + RefusedFilesKept < kept.size(); ++i)
        ::unlink(kept[i].second.c_str());
}

bool BKNetworkManager::_isResponseASuccess(const URLResponsePtr& response)
{
    auto http = std::dynamic_pointer_cast<const HTTPURLResponse>(response);
    return http && http->statusCode() >= 200 && http->statusCode() <= 299;
}

bool BKNetworkManager::_shouldPauseAndRetryFailedFileSend(const std::optional<Data>&,
                                                          const URLResponsePtr& response,
                                                          const ErrorPtr& error)
{
    if (error && error->domain() == URLErrorDomain) {
        switch (error->code()) {
        case -1001: // timed out
        case -1005: // network connection lost
        case -1009: // not connected to the internet
        case -1019: // a call is active
            return true;
        default:
            return false;
        }
    }
    auto http = std::dynamic_pointer_cast<const HTTPURLResponse>(response);
    return http && http->statusCode() >= 500 && http->statusCode() <= 599;
}

void BKNetworkManager::_pauseQueueForABit()
{
    _setPaused(true);
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    bk_sdk_queue().after(RetryPauseSeconds, [weak] {
        if (auto manager = weak.lock())
            manager->_setPaused(false);
    });
}

void BKNetworkManager::_setPaused(bool paused)
{
    m_pauseCounter += paused ? 1 : -1;
    if (paused && m_pauseCounter == 1) {
        m_paused = true;
        _endBackgroundTask();
        m_networkQueue->setSuspended(true);
    } else if (!paused && m_pauseCounter == 0) {
        m_paused = false;
        _startBackgroundTaskIfAppropriate();
        m_networkQueue->setSuspended(false);
    }
}

void BKNetworkManager::_handleReachabilityStatus(BKReachabilityStatus status)
{
    if (status != BKNotReachable && m_pausedForReachability) {
        m_pausedForReachability = false;
        _setPaused(false);
    } else if (status == BKNotReachable && !m_pausedForReachability) {
        m_pausedForReachability = true;
        _setPaused(true);
    }
}

void BKNetworkManager::_startBackgroundTaskIfAppropriateAsyncSafe()
{
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    bk_async_on_sdk_queue([weak] {
        if (auto manager = weak.lock())
            manager->_startBackgroundTaskIfAppropriate();
    });
}

void BKNetworkManager::_startBackgroundTaskIfAppropriate()
{
    if (m_networkQueue->operationCount() > 0 && !m_paused)
        _startBackgroundTask();
}

void BKNetworkManager::_startBackgroundTask()
{
    if (m_backgroundTaskID != UIKit::BackgroundTaskInvalid)
        return;
    auto application = UIKit::Application::sharedApplication();
    if (!application)
        return;
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    std::weak_ptr<UIKit::Application> weakApplication = application;
    auto task = std::make_shared<UIKit::BackgroundTaskIdentifier>(UIKit::BackgroundTaskInvalid);
    *task = application->beginBackgroundTaskWithExpirationHandler([weak, weakApplication, task] {
        if (auto app = weakApplication.lock())
            app->endBackgroundTask(*task);
        bk_async_on_sdk_queue([weak, task] {
            auto manager = weak.lock();
            if (manager && manager->m_backgroundTaskID == *task)
                manager->m_backgroundTaskID = UIKit::BackgroundTaskInvalid;
        });
    });
    m_backgroundTaskID = *task;
}

void BKNetworkManager::_endBackgroundTaskIfAppropriateAsyncSafe()
{
    std::weak_ptr<BKNetworkManager> weak = self<BKNetworkManager>();
    bk_async_on_sdk_queue([weak] {
        if (auto manager = weak.lock())
            manager->_endBackgroundTaskIfAppropriate();
    });
}

void BKNetworkManager::_endBackgroundTaskIfAppropriate()
{
    if (m_networkQueue->operationCount() == 0)
        _endBackgroundTask();
}

void BKNetworkManager::_endBackgroundTask()
{
    if (m_backgroundTaskID == UIKit::BackgroundTaskInvalid)
        return;
    if (auto application = UIKit::Application::sharedApplication())
        application->endBackgroundTask(m_backgroundTaskID);
    m_backgroundTaskID = UIKit::BackgroundTaskInvalid;
}
