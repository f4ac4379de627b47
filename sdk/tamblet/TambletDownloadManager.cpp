#include "sdk/tamblet/TambletDownloadManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/system/Crypto.h"

std::shared_ptr<TambletDownloadManager> TambletDownloadManager::sharedManager()
{
    static Foundation::NoDestructor<std::shared_ptr<TambletDownloadManager>> s_manager(
        std::make_shared<TambletDownloadManager>());
    return s_manager.get();
}

void TambletDownloadManager::dataFromURL(const std::string& url, AnalyticsCompletion completion)
{
    auto event = TambletAnalyticsEventAsset::event();
    event->setUrl(url);
    std::string filePath = cachePath() + "/" + sha1(url);
    if (Foundation::FileManager::defaultManager().fileExistsAtPath(filePath)) {
        std::optional<Foundation::Data> data = Foundation::Data::contentsOfFile(filePath);
        stats(event, data);
        if (completion)
            completion(data, event);
        return;
    }
    auto operation = std::make_shared<std::weak_ptr<Foundation::BlockOperation>>();
    // The completion (and what it holds: a fetcher, a unit, its event group) goes to the main
    // queue whatever happens, so its last owner never lets go on the queue's thread.
    auto download =
        Foundation::BlockOperation::create([url, filePath, event, completion, operation]() mutable {
            std::optional<Foundation::Data> data;
            if (std::optional<Foundation::URL> address = Foundation::URL::fromString(url))
                data = Foundation::URLConnection::contentsOfURL(*address, AssetBodyLimit, AssetTimeLimit);
            if (auto running = operation->lock(); running && running->isCancelled()) {
                Dispatch::Queue::main().async([dropped = std::move(completion)] {});
                return;
            }
            Dispatch::Queue::main().async([event, completion = std::move(completion), data] {
                stats(event, data);
                if (completion)
                    completion(data, event);
            });
            if (data)
                data->writeToFile(filePath, true);
        });
    *operation = download;
    queue()->addOperation(download);
}

void TambletDownloadManager::dataFromURL(const std::string& url, Completion completion)
{
    dataFromURL(url, [completion](const std::optional<Foundation::Data>& data,
                                  const std::shared_ptr<TambletAnalyticsEventAsset>&) {
        if (completion)
            completion(data);
    });
}

std::string TambletDownloadManager::cachePath()
{
    std::lock_guard guard(m_lock);
    if (m_cachePath && !m_shouldClean)
        return *m_cachePath;
    std::string path = Foundation::Sandbox::cachesDirectory() + "/TambletAds";
    m_cachePath = path;
    auto& files = Foundation::FileManager::defaultManager();
    bool isDirectory = false;
    bool exists = files.fileExistsAtPath(path, isDirectory);
    if (exists) {
        std::optional<Foundation::Dictionary> attributes = files.attributesOfItemAtPath(path);
        const Foundation::Value* created =
            attributes ? attributes->find(Foundation::FileCreationDate) : nullptr;
        if (created && created->isDate() && created->date().timeIntervalSinceNow() <= -MaximumCacheAge)
            m_shouldClean = true;
    }
    if (m_shouldClean || (exists && !isDirectory)) {
        files.removeItemAtPath(path);
        m_shouldClean = false;
        files.createDirectoryAtPath(path, true);
    } else if (!exists) {
        files.createDirectoryAtPath(path, true);
    }
    return path;
}

std::shared_ptr<Foundation::OperationQueue> TambletDownloadManager::queue()
{
    std::lock_guard guard(m_lock);
    if (!m_queue)
        m_queue = Foundation::OperationQueue::create("Download Queue");
    return m_queue;
}

std::string TambletDownloadManager::sha1(const std::string& text)
{
    return System::Crypto::sha1Hex(text);
}

void TambletDownloadManager::stats(const std::shared_ptr<TambletAnalyticsEventAsset>& event,
                                   const std::optional<Foundation::Data>& data)
{
    if (!data) {
        event->setErrorMessage("Donwloaded asset nil");
        event->setErrorReason("Asset nil");
    }
    event->complete();
}
