#include "platform/network/URLCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HTTPURLResponse.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileSuffix = ".cache";

std::mutex& sharedMutex()
{
    static Foundation::NoDestructor<std::mutex> s_mutex;
    return *s_mutex;
}

std::shared_ptr<URLCache>& sharedSlot()
{
    static Foundation::NoDestructor<std::shared_ptr<URLCache>> s_slot;
    return *s_slot;
}

// The address an answer is kept under: the URL without its fragment and without its user part
// ("user:password@"), so that no password given in a URL reaches the cache's files.
std::optional<std::string> keyFor(const URLRequest& request)
{
    auto url = request.url();
    if (!url)
        return std::nullopt;
    std::string key = url->absoluteStringWithoutUserInfo();
    if (auto hash = key.find('#'); hash != std::string::npos)
        key.resize(hash);
    return key;
}

// The response as it would have come for `url`: the same answer with another address.
URLResponsePtr responseFor(const URLResponsePtr& response, const std::optional<URL>& url)
{
    if (auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response); http && url)
        return std::make_shared<HTTPURLResponse>(*url, http->statusCode(), http->httpVersion(),
                                                 http->allHeaderFields(), http->expectedContentLength());
    return std::make_shared<URLResponse>(url, response->mimeType(), response->expectedContentLength(),
                                         response->textEncodingName());
}

// The kept answer as the request gets it: for the same address with another user part (or none),
// the answer to the request's own address.
CachedURLResponsePtr answerFor(const CachedURLResponsePtr& cached, const URLRequest& request)
{
    const std::optional<URL>& asked = request.url();
    const std::optional<URL>& answered = cached->response()->url();
    if (!asked || !answered || answered->absoluteString() == asked->absoluteString() ||
        answered->absoluteStringWithoutUserInfo() != asked->absoluteStringWithoutUserInfo())
        return cached;
    auto answer = std::make_shared<CachedURLResponse>(responseFor(cached->response(), asked), cached->data(),
                                                      cached->userInfo(), cached->storagePolicy());
    answer->setStorageDate(cached->storageDate());
    return answer;
}

// The response as a file keeps it: its address without the user part.
URLResponsePtr storedResponse(const URLResponsePtr& response)
{
    const std::optional<URL>& url = response->url();
    if (!url || url->absoluteStringWithoutUserInfo() == url->absoluteString())
        return response;
    return responseFor(response, URL::fromString(url->absoluteStringWithoutUserInfo()));
}

// The file of a key: a stable 64-bit FNV-1a hash (the file also records its key, so two
// keys with one hash only replace each other).
std::string fileNameFor(const std::string& key)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(name) + kFileSuffix;
}

uint64_t memoryCost(const std::string& key, const CachedURLResponse& cached)
{
    uint64_t cost = cached.data().length() + key.size() + 64;
    if (auto http = std::dynamic_pointer_cast<HTTPURLResponse>(cached.response()))
        for (const auto& [name, value] : http->allHeaderFields())
            cost += name.size() + value.stringValue().size();
    return cost;
}

std::string resolveDiskPath(const std::optional<std::string>& path)
{
    if (!path || path->empty())
        return (fs::path(Sandbox::cachesDirectory()) / "URLCache").string();
    if (fs::path(*path).is_absolute())
        return *path;
    return (fs::path(Sandbox::cachesDirectory()) / *path).string();
}

} // namespace

std::shared_ptr<URLCache> URLCache::sharedURLCache()
{
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot = create(DefaultMemoryCapacity, DefaultDiskCapacity, std::nullopt);
    return slot;
}

void URLCache::setSharedURLCache(std::shared_ptr<URLCache> cache)
{
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(cache);
}

std::shared_ptr<URLCache> URLCache::create(uint64_t memoryCapacity, uint64_t diskCapacity,
                                           std::optional<std::string> diskPath)
{
    return std::make_shared<URLCache>(memoryCapacity, diskCapacity, std::move(diskPath));
}

URLCache::URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::optional<std::string> diskPath)
    : m_memoryCapacity(memoryCapacity), m_diskCapacity(diskCapacity), m_diskPath(resolveDiskPath(diskPath))
{
}

CachedURLResponsePtr URLCache::cachedResponseForRequest(const URLRequest& request)
{
    auto key = keyFor(request);
    if (!key)
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (auto it = m_memory.find(*key); it != m_memory.end()) {
        m_memoryUse.splice(m_memoryUse.begin(), m_memoryUse, it->second.use);
        return answerFor(it->second.response, request);
    }
    auto cached = readDiskLocked(*key);
    if (!cached)
        return nullptr;
    uint64_t cost = memoryCost(*key, *cached);
    if (cost <= m_memoryCapacity) {
        m_memoryUse.push_front(*key);
        m_memory[*key] = {cached, cost, m_memoryUse.begin()};
        m_memoryUsage += cost;
        trimMemoryLocked();
    }
    return answerFor(cached, request);
}

void URLCache::storeCachedResponse(const CachedURLResponsePtr& cachedResponse, const URLRequest& request)
{
    if (!cachedResponse || !cachedResponse->response() ||
        cachedResponse->storagePolicy() == URLCacheStoragePolicy::NotAllowed)
        return;
    auto key = keyFor(request);
    if (!key)
        return;
    cachedResponse->setStorageDate(Date(Clock::now()));
    std::lock_guard lock(m_mutex);
    removeKeyLocked(*key);
    uint64_t cost = memoryCost(*key, *cachedResponse);
    if (cost <= m_memoryCapacity) {
        m_memoryUse.push_front(*key);
        m_memory[*key] = {cachedResponse, cost, m_memoryUse.begin()};
        m_memoryUsage += cost;
        trimMemoryLocked();
    }
    if (cachedResponse->storagePolicy() == URLCacheStoragePolicy::Allowed && m_diskCapacity > 0)
        writeDiskLocked(*key, cachedResponse);
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request)
{
    auto key = keyFor(request);
    if (!key)
        return;
    std::lock_guard lock(m_mutex);
    removeKeyLocked(*key);
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(m_mutex);
    m_memory.clear();
    m_memoryUse.clear();
    m_memoryUsage = 0;
    loadDiskIndexLocked();
    std::vector<std::string> files;
    for (const auto& [file, entry] : m_disk)
        files.push_back(file);
    for (const auto& file : files)
        removeDiskLocked(file);
}

uint64_t URLCache::memoryCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryCapacity;
}

void URLCache::setMemoryCapacity(uint64_t capacity)
{
    std::lock_guard lock(m_mutex);
    m_memoryCapacity = capacity;
    trimMemoryLocked();
}

uint64_t URLCache::diskCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_diskCapacity;
}

void URLCache::setDiskCapacity(uint64_t capacity)
{
    std::lock_guard lock(m_mutex);
    m_diskCapacity = capacity;
    if (m_diskIndexLoaded || capacity > 0) {
        loadDiskIndexLocked();
        trimDiskLocked();
    }
}

uint64_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryUsage;
}

uint64_t URLCache::currentDiskUsage() const
{
    std::lock_guard lock(m_mutex);
    loadDiskIndexLocked();
    return m_diskUsage;
}

void URLCache::trimMemoryLocked()
{
    while (m_memoryUsage > m_memoryCapacity && !m_memoryUse.empty()) {
        auto it = m_memory.find(m_memoryUse.back());
        m_memoryUsage -= it->second.cost;
        m_memory.erase(it);
        m_memoryUse.pop_back();
    }
}

void URLCache::trimDiskLocked()
{
    while (m_diskUsage > m_diskCapacity && !m_diskUse.empty())
        removeDiskLocked(m_diskUse.back());
}

void URLCache::loadDiskIndexLocked() const
{
    if (m_diskIndexLoaded)
        return;
    m_diskIndexLoaded = true;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, std::pair<std::string, uint64_t>>> found;
    for (fs::directory_iterator it(m_diskPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.ends_with(kFileSuffix) || !it->is_regular_file(ec))
            continue;
        std::error_code sizeError, timeError;
        uint64_t size = it->file_size(sizeError);
        auto time = it->last_write_time(timeError);
        if (!sizeError && !timeError)
            found.push_back({time, {name, size}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [time, entry] : found) {
        m_diskUse.push_back(entry.first);
        m_disk[entry.first] = {entry.second, std::prev(m_diskUse.end())};
        m_diskUsage += entry.second;
    }
}

void URLCache::removeDiskLocked(const std::string& file)
{
    auto it = m_disk.find(file);
    if (it == m_disk.end())
        return;
    std::error_code ec;
    fs::remove(fs::path(m_diskPath) / file, ec);
    m_diskUsage -= it->second.size;
    m_diskUse.erase(it->second.use);
    m_disk.erase(it);
}

void URLCache::removeKeyLocked(const std::string& key)
{
    if (auto it = m_memory.find(key); it != m_memory.end()) {
        m_memoryUsage -= it->second.cost;
        m_memoryUse.erase(it->second.use);
        m_memory.erase(it);
    }
    if (m_diskCapacity > 0 || m_diskIndexLoaded) {
        loadDiskIndexLocked();
        removeDiskLocked(fileNameFor(key));
    }
}

bool URLCache::writeDiskLocked(const std::string& key, const CachedURLResponsePtr& response)
{
    Dictionary entry{
        {"key", Value(key)},
        {"response", Value(storedResponse(response->response()))},
        {"data", Value(response->data())},
        {"storedAt",
         Value(response->storageDate() ? response->storageDate()->timeIntervalSince1970() : Clock::now())}};
    if (!response->userInfo().isNull())
        entry.set("userInfo", response->userInfo());
    auto archive = KeyedArchiver::archivedDataWithRootObject(Value(std::move(entry)));
    if (!archive || archive->length() > m_diskCapacity)
        return false;
    loadDiskIndexLocked();
    std::error_code ec;
    fs::create_directories(m_diskPath, ec);
    std::string file = fileNameFor(key);
    removeDiskLocked(file);
    // Unflushed: an entry a crash loses or damages reads back as a miss (see readDiskLocked).
    if (!replaceCacheFile((fs::path(m_diskPath) / file).string(), archive->bytes(), archive->length(), 0644))
        return false;
    m_diskUse.push_front(file);
    m_disk[file] = {archive->length(), m_diskUse.begin()};
    m_diskUsage += archive->length();
    trimDiskLocked();
    return true;
}

CachedURLResponsePtr URLCache::readDiskLocked(const std::string& key)
{
    if (m_diskCapacity == 0 && !m_diskIndexLoaded)
        return nullptr;
    loadDiskIndexLocked();
    std::string file = fileNameFor(key);
    auto it = m_disk.find(file);
    if (it == m_disk.end())
        return nullptr;
    auto root = KeyedUnarchiver::unarchiveObjectWithFile((fs::path(m_diskPath) / file).string());
    if (!root || !root->isDictionary() || (*root)["key"].stringValue() != key) {
        if (!root)
            removeDiskLocked(file);
        return nullptr;
    }
    auto response = (*root)["response"].objectAs<URLResponse>();
    if (!response)
        return nullptr;
    const Value& data = (*root)["data"];
    auto cached = std::make_shared<CachedURLResponse>(response, data.isData() ? data.data() : Data(),
                                                      (*root)["userInfo"], URLCacheStoragePolicy::Allowed);
    cached->setStorageDate(Date((*root)["storedAt"].doubleValue()));
    m_diskUse.splice(m_diskUse.begin(), m_diskUse, it->second.use);
    return cached;
}

} // namespace Foundation
