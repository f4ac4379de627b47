#include "toolkit/images/WebImageCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/system/Crypto.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "toolkit/images/ForceDecode.h"
#include "toolkit/images/WebImageDecoder.h"
#include "toolkit/images/detail/WebImageScale.h"

using Foundation::FileManager;

namespace {

// A file's bytes as a drawable image: the scale rule, then decoded (or as made when no bitmap
// can be made). Runs on cacheOutQueue.
std::shared_ptr<UIKit::Image> drawableImageAtPath(const std::string& path, const std::string& key)
{
    FileManager fileManager;
    auto data = fileManager.contentsAtPath(path);
    if (!data)
        return nullptr;
    auto image = WebImage::imageWithData(*data, key);
    if (auto decoded = ForceDecode::decodedImageWithImage(image))
        return decoded;
    return image;
}

// The paths of the items in the folder (none when it cannot be read).
std::vector<std::string> itemsIn(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const std::string& name :
         FileManager::defaultManager().contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>()))
        paths.push_back(folder + "/" + name);
    return paths;
}

} // namespace

std::shared_ptr<WebImageCache> WebImageCache::sharedImageCache()
{
    static Foundation::NoDestructor<std::shared_ptr<WebImageCache>> s_shared(create(defaultDiskCachePath()));
    return *s_shared;
}

std::string WebImageCache::defaultDiskCachePath()
{
    return Foundation::Sandbox::cachesDirectory() + "/ImageCache";
}

std::shared_ptr<WebImageCache> WebImageCache::create(std::string diskCachePath)
{
    auto cache = std::make_shared<WebImageCache>(Key(), std::move(diskCachePath));
    cache->observeApplication();
    return cache;
}

WebImageCache::WebImageCache(Key, std::string diskCachePath)
    : m_diskCachePath(std::move(diskCachePath)),
      m_cacheInQueue(Foundation::OperationQueue::create("WebImageCache.in")),
      m_cacheOutQueue(Foundation::OperationQueue::create("WebImageCache.out"))
{
    m_cacheInQueue->setMaxConcurrentOperationCount(1);
    m_cacheOutQueue->setMaxConcurrentOperationCount(1);
    FileManager::defaultManager().createDirectoryAtPath(m_diskCachePath, true);
}

WebImageCache::~WebImageCache()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    m_cacheOutQueue->cancelAllOperations();
    // Writes already asked for still land, as they would have with the cache alive.
    m_cacheInQueue->waitUntilAllOperationsAreFinished();
    m_cacheOutQueue->waitUntilAllOperationsAreFinished();
}

void WebImageCache::stopWork()
{
    Foundation::checkMainThread();
    const auto& decoding = WebImageDecoder::sharedImageDecoder()->imageDecodingQueue();
    m_cacheOutQueue->cancelAllOperations();
    decoding->cancelAllOperations();
    m_cacheOutQueue->waitUntilAllOperationsAreFinished();
    decoding->waitUntilAllOperationsAreFinished();
    m_cacheInQueue->waitUntilAllOperationsAreFinished();
}

void WebImageCache::observeApplication()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto weak = weakSelf<WebImageCache>();
    auto clearMemory = [weak](const Foundation::Notification&) {
        if (auto cache = weak.lock())
            cache->clearMemory();
    };
    center.addObserver(this, UIKit::ApplicationDidReceiveMemoryWarningNotification, {}, clearMemory);
    center.addObserver(this, UIKit::ApplicationWillTerminateNotification, {},
                       [weak](const Foundation::Notification&) {
                           if (auto cache = weak.lock()) {
                               cache->cleanDisk();
                               cache->stopWork();
                           }
                       });
    if (UIKit::Device::currentDevice()->isMultitaskingSupported())
        center.addObserver(this, UIKit::ApplicationDidEnterBackgroundNotification, {}, clearMemory);
}

void WebImageCache::storeImage(const std::shared_ptr<UIKit::Image>& image,
                               const std::optional<Foundation::Data>& imageData, const std::string& key,
                               bool toDisk)
{
    storeImage(image, imageData && toDisk ? std::make_shared<const Foundation::Data>(*imageData) : nullptr,
               key, toDisk);
}

void WebImageCache::storeImage(const std::shared_ptr<UIKit::Image>& image,
                               std::shared_ptr<const Foundation::Data> imageData, const std::string& key,
                               bool toDisk)
{
    Foundation::checkMainThread();
    if (!image || key.empty())
        return;
    m_memCache.insert(key, image);
    if (!toDisk)
        return;
    // The image itself travels with the write (images never change), so encoding one stored
    // without its bytes never reads the memory level off the main thread.
    m_cacheInQueue->addOperationWithBlock(
        [folder = m_diskCachePath, path = cachePathForKey(key), imageData = std::move(imageData), image] {
            FileManager fileManager;
            std::optional<Foundation::Data> encoded;
            if (!imageData)
                encoded = UIKit::ImageJPEGRepresentation(image, 1.0);
            const Foundation::Data* bytes = imageData ? imageData.get() : encoded ? &*encoded : nullptr;
            if (!bytes)
                return;
            if (!fileManager.fileExistsAtPath(folder))
                fileManager.createDirectoryAtPath(folder, true);
            // Unflushed: a file a crash loses or damages decodes to nothing and reads as a miss.
            Foundation::replaceCacheFile(path, bytes->bytes(), bytes->length(), 0644);
        });
}

void WebImageCache::storeImage(const std::shared_ptr<UIKit::Image>& image, const std::string& key)
{
    storeImage(image, std::nullopt, key, true);
}

void WebImageCache::storeImage(const std::shared_ptr<UIKit::Image>& image, const std::string& key,
                               bool toDisk)
{
    storeImage(image, std::nullopt, key, toDisk);
}

std::shared_ptr<UIKit::Image> WebImageCache::imageFromKey(const std::string& key)
{
    return imageFromKey(key, true);
}

std::shared_ptr<UIKit::Image> WebImageCache::imageFromKey(const std::string& key, bool fromDisk)
{
    Foundation::checkMainThread();
    if (key.empty())
        return nullptr;
    if (auto image = m_memCache.find(key))
        return image;
    if (!fromDisk)
        return nullptr;
    auto data = FileManager::defaultManager().contentsAtPath(cachePathForKey(key));
    if (!data)
        return nullptr;
    auto image = WebImage::imageWithData(*data, key);
    if (image)
        m_memCache.insert(key, image);
    return image;
}

void WebImageCache::queryDiskCacheForKey(const std::string& key,
                                         const std::shared_ptr<WebImageCacheDelegate>& delegate,
                                         const Foundation::Value& userInfo)
{
    Foundation::checkMainThread();
    if (!delegate)
        return;
    if (key.empty()) {
        delegate->imageCacheDidNotFindImageForKey(*this, key, userInfo);
        return;
    }
    if (auto image = m_memCache.find(key)) {
        delegate->imageCacheDidFindImage(*this, image, key, userInfo);
        return;
    }
    m_cacheOutQueue->addOperationWithBlock([cache = weakSelf<WebImageCache>(),
                                            weakDelegate = std::weak_ptr(delegate), key,
                                            path = cachePathForKey(key), userInfo]() mutable {
        auto image = drawableImageAtPath(path, key);
        // The user info leaves this block: what it holds is released on the main thread.
        Dispatch::Queue::main().async([cache = std::move(cache), weakDelegate = std::move(weakDelegate),
                                       key = std::move(key), image = std::move(image),
                                       userInfo = std::move(userInfo)] {
            auto strongCache = cache.lock();
            if (!strongCache)
                return;
            if (image)
                strongCache->m_memCache.insert(key, image);
            auto strongDelegate = weakDelegate.lock();
            if (!strongDelegate)
                return;
            if (image)
                strongDelegate->imageCacheDidFindImage(*strongCache, image, key, userInfo);
            else
                strongDelegate->imageCacheDidNotFindImageForKey(*strongCache, key, userInfo);
        });
    });
}

void WebImageCache::removeImageForKey(const std::string& key)
{
    Foundation::checkMainThread();
    if (key.empty())
        return;
    m_memCache.remove(key);
    FileManager::defaultManager().removeItemAtPath(cachePathForKey(key));
}

void WebImageCache::clearMemory()
{
    Foundation::checkMainThread();
    m_cacheInQueue->cancelAllOperations();
    m_memCache.clear();
}

void WebImageCache::clearDisk()
{
    Foundation::checkMainThread();
    m_cacheInQueue->cancelAllOperations();
    auto& fileManager = FileManager::defaultManager();
    fileManager.removeItemAtPath(m_diskCachePath);
    fileManager.createDirectoryAtPath(m_diskCachePath, true);
}

void WebImageCache::cleanDisk()
{
    double expiry = Foundation::Clock::now() - MaxCacheAge;
    auto& fileManager = FileManager::defaultManager();
    for (const std::string& path : itemsIn(m_diskCachePath)) {
        auto attributes = fileManager.attributesOfItemAtPath(path);
        if (!attributes)
            continue;
        const Foundation::Value* modified = attributes->find(Foundation::FileModificationDate);
        if (modified && modified->isDate() && modified->date().timeIntervalSince1970() <= expiry)
            fileManager.removeItemAtPath(path);
    }
}

int32_t WebImageCache::getSize()
{
    int64_t size = 0;
    auto& fileManager = FileManager::defaultManager();
    for (const std::string& path : itemsIn(m_diskCachePath)) {
        if (auto attributes = fileManager.attributesOfItemAtPath(path))
            size += attributes->get(Foundation::FileSize).integerValue();
    }
    return int32_t(uint32_t(uint64_t(size)));
}

std::string WebImageCache::cachePathForKey(const std::string& key) const
{
    return m_diskCachePath + "/" + System::Crypto::md5Hex(key);
}

void WebImageCache::setMemoryLimit(size_t bytes)
{
    Foundation::checkMainThread();
    m_memCache.setLimit(bytes);
}
