// The shared two-level cache of downloaded images, keyed by the absolute text of the image's
// address: decoded images in memory and the downloaded bytes in files of the "ImageCache"
// folder under the application's Caches folder, one file per key named by the 32 lower-case
// hexadecimal digits of the key's MD5 digest. A file's age is its modification date.
//
// The memory level and every call are main-thread only. Files are written one at a time on
// cacheInQueue and read one at a time on cacheOutQueue; a lookup (queryDiskCacheForKey) answers
// a memory hit at once and a disk hit, decoded off the main thread, a turn later. The memory
// level is bounded by the bytes of the images' pixels (least recently used go first) and is
// emptied on a memory warning and on entering the background; files 7 days old or older are
// deleted when the application is about to terminate. Then, too, the image workers stop
// (stopWork), so none is left decoding while the process tears down.
//
//     auto cache = WebImageCache::sharedImageCache();
//     cache->storeImage(image, bytes, url.absoluteString(), true);
//     auto again = cache->imageFromKey(url.absoluteString());
//
// The application itself only goes through WebImageManager; `create` makes a cache over a
// folder of its own (a second cache over the same folder sees what the first one wrote, as
// the next launch does).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"
#include "toolkit/images/WebImageCacheDelegate.h"
#include "toolkit/images/detail/WebImageMemoryCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WebImageCache : public Foundation::Named<WebImageCache, "WebImageCache"> {
    class Key {
        friend class WebImageCache;
        Key() = default;
    };

public:
    // Files this old (in seconds) or older go at termination.
    static constexpr double MaxCacheAge = 604800;
    // What the images in memory may take at most: a few screens of posters.
    static constexpr size_t DefaultMemoryLimit = 32 * 1024 * 1024;

    static std::shared_ptr<WebImageCache> sharedImageCache();
    // "<Caches>/ImageCache".
    static std::string defaultDiskCachePath();
    // A cache over the folder (created with its parents when missing), observing the
    // application's notifications from now on.
    static std::shared_ptr<WebImageCache> create(std::string diskCachePath);

    WebImageCache(Key, std::string diskCachePath);
    ~WebImageCache() override;

    // With an image and a key: in memory at once; with `toDisk`, a file of the bytes is written
    // on cacheInQueue, or, without bytes, of the image's JPEG encoding at quality 1.
    void storeImage(const std::shared_ptr<UIKit::Image>& image,
                    const std::optional<Foundation::Data>& imageData, const std::string& key, bool toDisk);
    // The same with the bytes as a buffer shared with the caller (a download's body), which the
    // write keeps instead of a copy.
    void storeImage(const std::shared_ptr<UIKit::Image>& image,
                    std::shared_ptr<const Foundation::Data> imageData, const std::string& key, bool toDisk);
    void storeImage(const std::shared_ptr<UIKit::Image>& image, const std::string& key);
    void storeImage(const std::shared_ptr<UIKit::Image>& image, const std::string& key, bool toDisk);

    // Synchronous: the memory entry, else (when allowed) the file made into an image, which
    // then enters memory too; null when there is none.
    std::shared_ptr<UIKit::Image> imageFromKey(const std::string& key);
    std::shared_ptr<UIKit::Image> imageFromKey(const std::string& key, bool fromDisk);

    // Tells the delegate (held weakly) what was found; see the header comment. An empty key is
    // not found at once.
    void queryDiskCacheForKey(const std::string& key, const std::shared_ptr<WebImageCacheDelegate>& delegate,
                              const Foundation::Value& userInfo);

    void removeImageForKey(const std::string& key);
    // Drops the writes still queued and empties memory.
    void clearMemory();
    // Drops the writes still queued and deletes every file.
    void clearDisk();
    // Deletes every file whose modification date is MaxCacheAge or more in the past.
    void cleanDisk();
    // The bytes of all files (a signed 32-bit count, as the platform answers it).
    int32_t getSize();
    std::string cachePathForKey(const std::string& key) const;

    const std::string& diskCachePath() const { return m_diskCachePath; }
    const std::shared_ptr<Foundation::OperationQueue>& cacheInQueue() const { return m_cacheInQueue; }
    const std::shared_ptr<Foundation::OperationQueue>& cacheOutQueue() const { return m_cacheOutQueue; }

    // The memory level's bound in bytes of pixels, and what it holds now.
    size_t memoryLimit() const { return m_memCache.limit(); }
    void setMemoryLimit(size_t bytes);
    size_t memoryCost() const { return m_memCache.cost(); }
    size_t memoryCount() const { return m_memCache.count(); }

    // Drops the disk reads and the shared decoder's decodes still waiting (their delegates hear
    // nothing), then waits for the running ones and for every queued write: all the waiting work
    // is dropped before any is waited for, so none starts meanwhile. Main thread.
    void stopWork();

private:
    void observeApplication();

    WebImage::MemoryCache m_memCache{DefaultMemoryLimit};
    std::string m_diskCachePath;
    std::shared_ptr<Foundation::OperationQueue> m_cacheInQueue;
    std::shared_ptr<Foundation::OperationQueue> m_cacheOutQueue;
};
