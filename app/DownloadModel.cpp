#include "app/DownloadModel.h"

#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/DeviceFamily.h"
#include "app/Download.h"
#include "app/Episode.h"
#include "app/Helper.h"
#include "app/Language.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/JCFetchRequest.h"
#include "libs/http/HttpNetworkQueue.h"
#include "libs/http/HttpRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Crypto.h"

#include <algorithm>
#include <cmath>

using CoreData::Predicate;
using Foundation::Dictionary;
using Foundation::FileManager;
using Foundation::Value;

namespace {

constexpr const char* RowFormat = "(languageId == %d) AND (artworkType == %d)";
constexpr const char* RowByTypeFormat = "artworkType == %d AND languageId == %d";

std::shared_ptr<CoreData::ManagedObjectContext> defaultContext()
{
    return DataStackContext::DS_defaultContext();
}

void saveToStore()
{
    DataStackSaves::DS_saveToPersistentStoreAndWait(defaultContext());
}

std::shared_ptr<Download> rowForKey(int32_t type, int32_t id)
{
    return JCFetchRequest<Download>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat(RowFormat, id, type), defaultContext());
}

void alert(const std::string& message, const std::string& cancelButtonTitle)
{
    DeviceFamily::current()->showAlertWithMessage(message, cancelButtonTitle);
}

int32_t keyType(const Dictionary& key)
{
    return key["type"].intValue();
}

int32_t keyId(const Dictionary& key)
{
    return key["id"].intValue();
}

bool sameDownload(const Dictionary& a, const Dictionary& b)
{
    return keyType(a) == keyType(b) && keyId(a) == keyId(b);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared definitions

Dictionary DownloadModel::downloadKey(int32_t artworkType, int32_t languageId)
{
    return Dictionary{{"type", Value(artworkType)}, {"id", Value(languageId)}};
}

std::string DownloadModel::downloadedFilesFolder()
{
    return FileManager::searchPathForDirectories(FileManager::Directory::Library).front() + "/Artworks";
}

std::string DownloadModel::downloadedFileName(int32_t artworkType, int32_t languageId)
{
    return System::Crypto::md5Hex(Foundation::format("%d_%d", artworkType, languageId)) + ".mp4";
}

std::string DownloadModel::downloadedFilePath(int32_t artworkType, int32_t languageId)
{
    return Foundation::format("%@/%@", downloadedFilesFolder(), downloadedFileName(artworkType, languageId));
}

std::string DownloadModel::temporaryFilePath(int32_t artworkType, int32_t languageId)
{
    return Foundation::format("%@/%@.download", downloadedFilesFolder(),
                              downloadedFileName(artworkType, languageId));
}

Dictionary DownloadModel::episodeInfo(const Episode& episode)
{
    return Dictionary{{"parentId", episode.valueForKey("parentId")},
                      {"episodeNumber", episode.valueForKey("episodeNumber")},
                      {"seasonNumber", episode.valueForKey("seasonNumber")}};
}

std::shared_ptr<Artwork> DownloadModel::artworkOfLanguage(const Language& language)
{
    auto context = language.managedObjectContext();
    if (!context)
        return nullptr;
    if (language.artworkType() == ArtworkTypeMovie)
        return language.artwork();
    auto episode = language.episode();
    if (language.artworkType() != ArtworkTypeTVShow || !episode)
        return nullptr;
    return JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", episode->parentId(),
                                       int32_t(ArtworkTypeTVShow)),
        context);
}

void DownloadModel::removeDownloadedLanguage(Language& language, const std::shared_ptr<Artwork>& artwork)
{
    language.setAlreadyDownloaded(false);
    if (artwork)
        applyLibraryFlagsOnRemoval(*artwork);
    // A file already gone is no failure: the voice-over is no longer downloaded either way.
    FileManager::defaultManager().removeItemAtPath(
        downloadedFilePath(language.artworkType(), language.backendId()));
}

void DownloadModel::applyLibraryFlagsOnRemoval(Artwork& artwork)
{
    int32_t count = artwork.inFavoriteCount();
    if (count >= 2) {
        artwork.setInFavoriteCount(count - 1);
        artwork.setInFavorite(true);
        return;
    }
    artwork.setInFavoriteCount(0);
    if (!artwork.isWatchLater())
        artwork.setInFavorite(false);
}

// ---------------------------------------------------------------------------------------
// Creation

DownloadModel::DownloadModel(Key) : m_mainQueue(HttpNetworkQueue::queue())
{
    m_mainQueue->setShowAccurateProgress(true);
    m_mainQueue->setMaxConcurrentOperationCount(1);
    m_mainQueue->go();
}

std::shared_ptr<DownloadModel> DownloadModel::create()
{
    auto model = std::make_shared<DownloadModel>(Key());
    auto stored = Foundation::UserDefaults::standardUserDefaults()->dictionaryForKey(kDownloadInfoKey);
    if (stored)
        model->startDownload(*stored);
    return model;
}

std::shared_ptr<DownloadModel> DownloadModel::sharedModel()
{
    // Never destroyed: transfers finishing on the network thread at exit still reach it.
    static const Foundation::NoDestructor<std::shared_ptr<DownloadModel>> s_shared(create());
    return *s_shared;
}

// ---------------------------------------------------------------------------------------
// The request queue's content

std::vector<std::shared_ptr<HttpRequest>> DownloadModel::liveRequests() const
{
    // A transfer stopped with clearDelegatesAndCancel stays among the queue's operations until
    // it has wound down; it no longer counts as queued.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const auto& operation : m_mainQueue->operations()) {
        auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
        if (request && !request->isCancelled() && !request->isFinished())
            requests.push_back(std::move(request));
    }
    return requests;
}

std::vector<std::shared_ptr<HttpRequest>> DownloadModel::liveRequestsForKey(const Dictionary& key) const
{
    std::vector<std::shared_ptr<HttpRequest>> matching;
    for (auto& request : liveRequests())
        if (sameDownload(request->userInfo(), key))
            matching.push_back(std::move(request));
    return matching;
}

bool DownloadModel::isCurrentDownload(const Dictionary& key) const
{
    return m_nowDownloadInfo && sameDownload(*m_nowDownloadInfo, key);
}

void DownloadModel::clearCurrentDownload()
{
    m_nowDownloadInfo.reset();
    saveCurrentDowloadInfo();
}

// ---------------------------------------------------------------------------------------
// Adding and starting

bool DownloadModel::addFileToQueue(int32_t artworkType, int32_t languageId, const std::string& fileUrl,
                                   const std::string& artworkTitle, const std::string& artworkPostal,
                                   int64_t fileSize)
{
    Foundation::checkMainThread();
    if (languageId == 0 || fileUrl.empty())
        return false;
    if (rowForKey(artworkType, languageId)) {
        alert(Foundation::localizedString("Episode in queue"), "OK");
        return false;
    }

    const bool queueBusy = !liveRequests().empty();
    auto row = DataStackObject<Download>::DS_createInContext(defaultContext());
    row->setArtworkType(artworkType);
    row->setLanguageId(languageId);
    row->setIsPaused(false);
    row->setPostal(artworkPostal);
    row->setTitle(artworkTitle);
    row->setCreateDate(Foundation::Date::now());
    row->setFileUrl(fileUrl);
    row->setIsWaiting(queueBusy);
    row->setFileSize(fileSize);
    row->setStoredProgress(0.0);

    if (!queueBusy) {
        if (determineFreeSpace(row)) {
            Dictionary params = downloadKey(artworkType, languageId);
            params.set("url", Value(fileUrl));
            addToQueueWithParams(params);
        } else {
            // Nothing will run it: it waits, paused, until the user starts it or its turn comes.
            row->setIsWaiting(true);
            row->setIsPaused(true);
        }
    }
    saveToStore();

    DeviceFamily::current()->selectTabWithIndex(3);
    return true;
}

void DownloadModel::addToQueueWithParams(const Dictionary& params)
{
    Foundation::checkMainThread();
    const int32_t type = keyType(params);
    const int32_t id = keyId(params);
    m_nowDownloadInfo = downloadKey(type, id);
    saveCurrentDowloadInfo();

    auto request = HttpRequest::requestWithURL(Foundation::URL::fromString(params["url"].stringValue()));
    request->setDelegate(weakSelf<DownloadModel>());
    request->setDownloadProgressDelegate(weakSelf<DownloadModel>());
    request->setUserInfo(params);
    request->setDidFinishSelector([](HttpRequestDelegate& delegate, const std::shared_ptr<HttpRequest>& r) {
        if (auto* model = dynamic_cast<DownloadModel*>(&delegate))
            model->downloadDidFinish(r);
    });
    request->setDidFailSelector([](HttpRequestDelegate& delegate, const std::shared_ptr<HttpRequest>& r) {
        if (auto* model = dynamic_cast<DownloadModel*>(&delegate))
            model->downloadDidFail(r);
    });
    request->setDownloadDestinationPath(downloadedFilePath(type, id));
    request->setTemporaryFileDownloadPath(temporaryFilePath(type, id));
    request->setAllowResumeForFileDownloads(true);
    request->setTimeOutSeconds(RequestTimeOutSeconds);
    request->setShouldContinueWhenAppEntersBackground(true);
    m_mainQueue->addOperation(request);
}

void DownloadModel::startDownload(const Dictionary& key)
{
    Foundation::checkMainThread();
    auto row = JCFetchRequest<Download>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat(RowByTypeFormat, keyType(key), keyId(key)), defaultContext());
    if (!row)
        return;
    m_currentProgress = float(row->storedProgress());
    if (!determineFreeSpace(row))
        return;
    row->setIsPaused(false);
    row->setIsWaiting(false);
    saveToStore();
    Dictionary params = downloadKey(row->artworkType(), row->languageId());
    params.set("url", Value(row->fileUrl()));
    addToQueueWithParams(params);
}

void DownloadModel::runDownloadForFirstAvailable()
{
    Foundation::checkMainThread();
    auto rows = DataStackFinders<Download>::DS_findAllSortedBy(
        "createDate", true, Predicate::predicateWithFormat("(isWaiting == TRUE)"), defaultContext());
    if (rows.empty())
        return;
    const auto& row = rows.front();
    if (!determineFreeSpace(row))
        return;
    row->setIsWaiting(false);
    saveToStore();
    m_currentProgress = float(row->storedProgress());
    Dictionary params = downloadKey(row->artworkType(), row->languageId());
    params.set("url", Value(row->fileUrl()));
    addToQueueWithParams(params);
}

// ---------------------------------------------------------------------------------------
// Pausing

void DownloadModel::setPauseForMO(const Dictionary& key)
{
    Foundation::checkMainThread();
    auto row = rowForKey(keyType(key), keyId(key));
    if (!row)
        return;
    row->setIsPaused(true);
    row->setIsWaiting(true);
    row->setStoredProgress(progressOnDisk(*row).value_or(double(m_currentProgress)));
    saveToStore();
    m_currentProgress = 0;
    clearCurrentDownload();
}

std::optional<double> DownloadModel::progressOnDisk(const Download& row)
{
    // The transfer's reports run behind its file (a pause right after a start comes before the
    // first one), and the file is what a resumed transfer continues from.
    const int64_t expected = row.fileSize();
    if (expected <= 0)
        return std::nullopt;
    auto attributes = FileManager::defaultManager().attributesOfItemAtPath(
        temporaryFilePath(row.artworkType(), row.languageId()));
    if (!attributes)
        return std::nullopt;
    const uint64_t written = (*attributes)[Foundation::FileSize].unsignedLongLongValue();
    return std::min(1.0, double(written) / double(expected));
}

void DownloadModel::setPauseForDownload(const Dictionary& key)
{
    Foundation::checkMainThread();
    auto requests = liveRequestsForKey(key);
    if (!requests.empty()) {
        setPauseForMO(key);
        for (const auto& request : requests)
            request->clearDelegatesAndCancel();
        clearCurrentDownload();
        return;
    }

    // A row without a transfer (refused for space, or its transfer failed) is paused as it
    // is: its stored progress stays, and the running transfer's progress is not its own.
    Foundation::log("Non in queue!");
    if (auto row = rowForKey(keyType(key), keyId(key))) {
        row->setIsPaused(true);
        row->setIsWaiting(true);
        saveToStore();
    }
    if (isCurrentDownload(key))
        clearCurrentDownload();
}

void DownloadModel::setPauseForCurrentDownload()
{
    Foundation::checkMainThread();
    for (const auto& request : liveRequests()) {
        Dictionary info = request->userInfo();
        request->clearDelegatesAndCancel();
        setPauseForMO(downloadKey(keyType(info), keyId(info)));
    }
}

// ---------------------------------------------------------------------------------------
// Removing

void DownloadModel::removeDownload(const Dictionary& key)
{
    Foundation::checkMainThread();
    const int32_t type = keyType(key);
    const int32_t id = keyId(key);
    DataStackObject<Download>::DS_deleteAllMatchingPredicate(
        Predicate::predicateWithFormat(RowByTypeFormat, type, id), defaultContext());
    saveToStore();

    auto requests = liveRequestsForKey(key);
    for (const auto& request : requests)
        request->clearDelegatesAndCancel();
    // Only the removed transfer's progress goes; another one keeps running with its own.
    if (!requests.empty() || isCurrentDownload(key))
        m_currentProgress = 0;

    auto& files = FileManager::defaultManager();
    const std::string temporary = temporaryFilePath(type, id);
    if (files.fileExistsAtPath(temporary)) {
        if (files.removeItemAtPath(temporary))
            Foundation::log("Removed successfully");
        else
            Foundation::log("Error while removing");
    } else {
        Foundation::log("File not exist");
    }

    if (isCurrentDownload(key)) {
        Foundation::log("Remove current download");
        clearCurrentDownload();
        runDownloadForFirstAvailable();
    } else {
        Foundation::log("Remove other download");
        if (!m_nowDownloadInfo)
            runDownloadForFirstAvailable();
    }
}

bool DownloadModel::setProgressForUrl(const std::string& url, int32_t downloadId,
                                      const std::shared_ptr<HttpProgressDelegate>& progressView)
{
    Foundation::checkMainThread();
    for (const auto& request : liveRequests()) {
        auto address = request->url();
        if (address && address->absoluteString() == url && keyId(request->userInfo()) == downloadId) {
            m_activeProgressView = progressView;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Bookkeeping

void DownloadModel::saveCurrentDowloadInfo()
{
    Foundation::checkMainThread();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    if (m_nowDownloadInfo)
        defaults->setObject(Value(*m_nowDownloadInfo), kDownloadInfoKey);
    else
        defaults->removeObjectForKey(kDownloadInfoKey);
    defaults->synchronize();
}

bool DownloadModel::determineFreeSpace(const std::shared_ptr<Download>& download)
{
    Foundation::checkMainThread();
    const int64_t freeBytes = int64_t(freeDiskspace());
    const int64_t fetched = int64_t(swapFileSpaceForDownload(download));
    const int64_t needed = (download ? download->fileSize() : 0) - fetched + FreeSpaceReserve;
    if (freeBytes > needed)
        return true;
    alert(Foundation::localizedString("Free space"), "OK");
    return false;
}

uint64_t DownloadModel::freeDiskspace()
{
    Foundation::checkMainThread();
    auto& files = FileManager::defaultManager();
    const std::string folder = downloadedFilesFolder();
    if (!files.fileExistsAtPath(folder))
        files.createDirectoryAtPath(folder, false);
    Foundation::ErrorPtr error;
    auto attributes = files.attributesOfFileSystemForPath(folder, &error);
    if (!attributes) {
        Foundation::log("Error Obtaining System Memory Info: Domain = %@, Code = %d",
                        error ? error->domain() : std::string(), error ? int(error->code()) : 0);
        return 0;
    }
    return (*attributes)[Foundation::FileSystemFreeSize].unsignedLongLongValue();
}

uint64_t DownloadModel::swapFileSpaceForDownload(const std::shared_ptr<Download>& download)
{
    Foundation::checkMainThread();
    if (!download)
        return 0;
    auto attributes = FileManager::defaultManager().attributesOfItemAtPath(
        temporaryFilePath(download->artworkType(), download->languageId()));
    return attributes ? (*attributes)[Foundation::FileSize].unsignedLongLongValue() : 0;
}

// ---------------------------------------------------------------------------------------
// The request's callbacks

void DownloadModel::setProgress(float progress)
{
    Foundation::checkMainThread();
    // A report without a known size is not a fraction to keep.
    if (progress != 0 && std::isfinite(progress))
        m_currentProgress = progress;
    if (auto bar = activeProgressView())
        bar->setProgress(m_currentProgress);
    if (auto receiver = delegate())
        receiver->progressDidChanged(progress);
}

void DownloadModel::downloadDidFinish(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    const Dictionary key = request->userInfo();
    const int32_t type = keyType(key);
    const int32_t id = keyId(key);
    const std::string path = downloadedFilePath(type, id);
    auto& files = FileManager::defaultManager();
    auto context = defaultContext();

    if (!files.fileExistsAtPath(path)) {
        alert(Foundation::localizedString("Error!\nFile cannot be saved!"),
              Foundation::localizedString("Cancel"));
    } else if (auto row = rowForKey(type, id)) {
        auto attributes = files.attributesOfItemAtPath(path);
        const double size = attributes ? (*attributes)[Foundation::FileSize].doubleValue() : -1.0;
        if (size != double(row->fileSize())) {
            alert(Foundation::localizedString("Sorry, but this file is not available now. Try again later."),
                  Foundation::localizedString("Cancel"));
            // Nothing refers to a file of the wrong size: it would only take up space.
            files.removeItemAtPath(path);
        } else {
            auto language = JCFetchRequest<Language>::fetchOneObjectWithPredicate(
                Predicate::predicateWithFormat("(backendId == %d) AND (artworkType == %d)", id, type),
                context);
            std::shared_ptr<Episode> episode = language ? language->episode() : nullptr;
            std::shared_ptr<Artwork> artwork = language ? artworkOfLanguage(*language) : nullptr;
            if (language && artwork) {
                auto& center = Foundation::NotificationCenter::defaultCenter();
                if (artwork->type() == ArtworkTypeTVShow && episode)
                    center.post(kSuccessfulEpisodeDownloadNotification, Value(episodeInfo(*episode)));
                language->setDownloadedDate(Foundation::Date::now());
                language->setArtworkTitle(Helper::artworkTitleForLanguage(language));
                language->setAlreadyDownloaded(true);
                center.post(kSuccessfulDownloadNotification, Value(key));
            }
        }
    }

    m_currentProgress = 0;
    removeDownload(downloadKey(type, id));
}

void DownloadModel::downloadDidFail(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    auto error = request->error();
    if (error && error->code() == HttpRequestConnectionFailureError)
        alert(Foundation::localizedString("Connection problem"), Foundation::localizedString("Cancel"));
    const Dictionary key = request->userInfo();
    setPauseForMO(downloadKey(keyType(key), keyId(key)));
}
