// The URL-loading system's response cache: answers kept by request URL (neither the fragment
// nor the user part counts, and no file holds a user part: a password in a URL is sent, never
// kept), in memory up to the memory capacity and in files of the disk path up to the
// disk capacity, the least recently used going first when room is needed. The shared cache
// is what URL connections consult: they store cacheable GET answers (status 200, no
// "no-store") and read them back as the request's cache policy says. An answer stored with
// AllowedInMemoryOnly never reaches the disk; NotAllowed is not stored at all.
//
// The disk path is a folder under the app's Caches folder (an absolute path is taken as it
// is); each answer is one keyed-archive file there, so answers survive a restart. A cache
// with both capacities 0 keeps nothing. Safe to use from any thread; the methods are
// virtual so that an application can install a cache of its own.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/CachedURLResponse.h"
#include "platform/network/URLRequest.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Foundation {

class URLCache : public Named<URLCache, "NSURLCache"> {
public:
    static constexpr uint64_t DefaultMemoryCapacity = 4 * 1024 * 1024;
    static constexpr uint64_t DefaultDiskCapacity = 20 * 1024 * 1024;

    // Made on first use with the default capacities and the folder "URLCache" under Caches.
    static std::shared_ptr<URLCache> sharedURLCache();
    static void setSharedURLCache(std::shared_ptr<URLCache> cache);

    // No disk path: the folder "URLCache" under Caches.
    static std::shared_ptr<URLCache> create(uint64_t memoryCapacity, uint64_t diskCapacity,
                                            std::optional<std::string> diskPath);
    URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::optional<std::string> diskPath);

    virtual CachedURLResponsePtr cachedResponseForRequest(const URLRequest& request);
    virtual void storeCachedResponse(const CachedURLResponsePtr& cachedResponse, const URLRequest& request);
    virtual void removeCachedResponseForRequest(const URLRequest& request);
    virtual void removeAllCachedResponses();

    uint64_t memoryCapacity() const;
    void setMemoryCapacity(uint64_t capacity);
    uint64_t diskCapacity() const;
    void setDiskCapacity(uint64_t capacity);
    uint64_t currentMemoryUsage() const;
    uint64_t currentDiskUsage() const;
    const std::string& diskPath() const { return m_diskPath; }

private:
    struct MemoryEntry {
        CachedURLResponsePtr response;
        uint64_t cost;
        std::list<std::string>::iterator use;
    };
    struct DiskEntry {
        uint64_t size;
        std::list<std::string>::iterator use;
    };

    void trimMemoryLocked();
    void trimDiskLocked();
    void loadDiskIndexLocked() const;
    void removeDiskLocked(const std::string& file);
    void removeKeyLocked(const std::string& key);
    bool writeDiskLocked(const std::string& key, const CachedURLResponsePtr& response);
    CachedURLResponsePtr readDiskLocked(const std::string& key);

    mutable std::mutex m_mutex;
    uint64_t m_memoryCapacity;
    uint64_t m_diskCapacity;
    const std::string m_diskPath;
    // Memory: by key, with a most-recent-first use list.
    std::map<std::string, MemoryEntry> m_memory;
    std::list<std::string> m_memoryUse;
    uint64_t m_memoryUsage = 0;
    // Disk: by file name, with a most-recent-first use list; read from the folder on first use.
    mutable bool m_diskIndexLoaded = false;
    mutable std::map<std::string, DiskEntry> m_disk;
    mutable std::list<std::string> m_diskUse;
    mutable uint64_t m_diskUsage = 0;
};

using URLCachePtr = std::shared_ptr<URLCache>;

} // namespace Foundation
