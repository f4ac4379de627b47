#include "platform/webkit/LocalStorage.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace WebKit {

namespace {

constexpr std::string_view StorageFileMagic = "KLS1";

void appendLength(std::string& bytes, size_t length)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char((length >> shift) & 0xff);
}

// magic, the item count, then each key and value as its length and its bytes (lengths and the count
// as four bytes, least significant first).
std::string encodeStorageFile(const StorageArea::Items& items)
{
    std::string bytes(StorageFileMagic);
    appendLength(bytes, items.size());
    for (const auto& [key, value] : items) {
        appendLength(bytes, key.size());
        bytes += key;
        appendLength(bytes, value.size());
        bytes += value;
    }
    return bytes;
}

std::optional<StorageArea::Items> decodeStorageFile(std::string_view bytes)
{
    size_t at = 0;
    auto length = [&]() -> std::optional<size_t> {
        if (bytes.size() - at < 4)
            return std::nullopt;
        size_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= size_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return value;
    };
    auto text = [&]() -> std::optional<std::string> {
        auto size = length();
        if (!size || bytes.size() - at < *size)
            return std::nullopt;
        std::string read(bytes.substr(at, *size));
        at += *size;
        return read;
    };
    if (!bytes.starts_with(StorageFileMagic))
        return std::nullopt;
    at = StorageFileMagic.size();
    auto count = length();
    if (!count)
        return std::nullopt;
    StorageArea::Items items;
    for (size_t i = 0; i < *count; ++i) {
        auto key = text();
        auto value = key ? text() : std::nullopt;
        if (!value || !items.emplace(std::move(*key), std::move(*value)).second)
            return std::nullopt;
    }
    if (at != bytes.size())
        return std::nullopt;
    return items;
}

// The file name of an origin: its scheme, host and port, what a file name may not hold escaped.
std::string storageFileName(const Foundation::URL& url)
{
    std::string scheme = Foundation::asciiLowercase(url.scheme().value_or(""));
    std::string name = scheme + "_";
    for (char c : Foundation::asciiLowercase(url.host().value_or(""))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
            name += c;
        else
            name += Foundation::format("%%%02X", unsigned(static_cast<unsigned char>(c)));
    }
    return name + "_" + std::to_string(url.port().value_or(scheme == "https" ? 443 : 80)) + ".localstorage";
}

} // namespace

namespace {

bool s_sharedMade = false; // main thread

} // namespace

LocalStorage& LocalStorage::shared()
{
    static Foundation::NoDestructor<LocalStorage> s_shared(Foundation::Sandbox::libraryDirectory() +
                                                           "/WebKit/LocalStorage");
    s_sharedMade = true;
    return *s_shared;
}

void LocalStorage::synchronizeShared()
{
    Foundation::checkMainThread();
    if (s_sharedMade)
        shared().synchronize();
}

LocalStorage::LocalStorage(std::string folder, size_t quotaBytes, size_t homeBytes)
    : m_folder(std::move(folder)), m_quotaBytes(quotaBytes), m_homeBytes(homeBytes),
      m_queue(Dispatch::Queue::createSerial("LocalStorage", Dispatch::Priority::Low))
{
}

LocalStorage::~LocalStorage()
{
    synchronize();
}

std::optional<std::string> LocalStorage::filePath(const Foundation::URL& documentURL) const
{
    // Pages opened from a file share one origin for their storage, named as browsers name it.
    if (documentURL.isFileURL())
        return m_folder + "/file__0.localstorage";
    std::string scheme = Foundation::asciiLowercase(documentURL.scheme().value_or(""));
    if ((scheme != "http" && scheme != "https") || documentURL.host().value_or("").empty())
        return std::nullopt;
    return m_folder + "/" + storageFileName(documentURL);
}

std::shared_ptr<StorageArea> LocalStorage::area(const Foundation::URL& documentURL)
{
    Foundation::checkMainThread();
    auto path = filePath(documentURL);
    if (!path)
        return nullptr;
    if (auto held = m_areas[*path].lock())
        return held;
    if (auto unwritten = m_changed.find(*path); unwritten != m_changed.end()) {
        m_areas[*path] = unwritten->second;
        return unwritten->second;
    }
    auto made = read(*path);
    std::weak_ptr<StorageArea> weak = made;
    made->setChangeHandler([this, alive = std::weak_ptr<int>(m_lifetime), path = *path, weak] {
        if (!alive.expired())
            changed(path, weak.lock());
    });
    made->setRoomCheck([this, alive = std::weak_ptr<int>(m_lifetime), path = *path](size_t bytes) {
        return alive.expired() || mayStore(path, bytes);
    });
    m_areas[*path] = made;
    // Read by a page, it is used now: its file says so for the next run too.
    const auto now = std::filesystem::file_time_type::clock::now();
    auto& entry = stored()[*path];
    entry.used = now;
    entry.bytes = made->storedBytes();
    if (entry.bytes > 0)
        m_queue->async([path = *path, now] {
            std::error_code ignored;
            std::filesystem::last_write_time(path, now, ignored);
        });
    return made;
}

std::map<std::string, LocalStorage::Stored>& LocalStorage::stored()
{
    if (m_stored)
        return *m_stored;
    m_stored.emplace();
    // Written before is what counts.
    m_queue->sync([] {});
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (it->path().extension() != ".localstorage" || !it->is_regular_file(ignored))
            continue;
        Stored file;
        file.bytes = size_t(it->file_size(ignored));
        file.used = it->last_write_time(ignored);
        m_stored->emplace(it->path().string(), file);
    }
    return *m_stored;
}

bool LocalStorage::mayStore(const std::string& path, size_t bytes)
{
    auto& files = stored();
    size_t total = bytes;
    for (const auto& [other, file] : files)
        if (other != path)
            total += file.bytes;
    if (total <= m_homeBytes)
        return true;
    // The origins no page holds and nothing waits to be written for, least recently used first.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> idle;
    for (const auto& [other, file] : files) {
        auto held = m_areas.find(other);
        if (other != path && file.bytes > 0 && (held == m_areas.end() || held->second.expired()) &&
            !m_changed.count(other))
            idle.emplace_back(file.used, other);
    }
    std::sort(idle.begin(), idle.end());
    std::vector<std::string> removed;
    for (const auto& [used, other] : idle) {
        if (total <= m_homeBytes)
            break;
        total -= files[other].bytes;
        files.erase(other);
        m_areas.erase(other);
        removed.push_back(other);
    }
    if (!removed.empty()) {
        std::string names;
        for (const auto& other : removed)
            names += (names.empty() ? "" : ", ") + std::filesystem::path(other).filename().string();
        Foundation::log(
            "LocalStorage: all origins' storage is kept within %zu MB: removed the storage of the "
            "origins used least recently, %s",
            m_homeBytes >> 20, names);
        m_queue->async([removed] {
            for (const auto& other : removed) {
                std::error_code ignored;
                std::filesystem::remove(other, ignored);
            }
        });
    }
    return total <= m_homeBytes;
}

std::shared_ptr<StorageArea> LocalStorage::read(const std::string& path)
{
    // A write of the area queued before it was let go finishes first.
    m_queue->sync([] {});
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return std::make_shared<StorageArea>(m_quotaBytes); // none yet
    // What a full area can take: its texts in UTF-8 (three bytes for a code unit's two against the
    // quota) and eight bytes of lengths for each item (whose key and value take two at least).
    const uint64_t largest = 8 + m_quotaBytes / 2 * 3 + (m_quotaBytes / 2 + 1) * 8;
    std::optional<StorageArea::Items> items;
    if (size <= largest) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        items = decodeStorageFile(bytes);
    }
    if (items) {
        auto area = std::make_shared<StorageArea>(m_quotaBytes, std::move(*items));
        if (area->usedBytes() <= m_quotaBytes)
            return area;
    }
    Foundation::ErrorPtr moveError;
    if (auto aside = Foundation::FileManager::defaultManager().moveItemAsideAsBroken(path, {}, &moveError)) {
        // Kept aside, it still counts in the home's bound (the first to go when room is needed).
        if (m_stored)
            (*m_stored)[*aside] = {size_t(size), std::filesystem::file_time_type::min()};
        Foundation::log(
            "LocalStorage: the storage file %@ could not be read: moved it aside to %@ and started "
            "empty",
            path, *aside);
    } else {
        Foundation::log("LocalStorage: the storage file %@ could not be read, nor moved aside (%@): started "
                        "empty",
                        path, Foundation::Value(moveError));
    }
    return std::make_shared<StorageArea>(m_quotaBytes);
}

void LocalStorage::changed(const std::string& path, const std::shared_ptr<StorageArea>& area)
{
    if (!area)
        return;
    auto& entry = stored()[path];
    entry.bytes = area->storedBytes();
    entry.used = std::filesystem::file_time_type::clock::now();
    m_changed[path] = area;
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    Dispatch::Queue::main().after(std::chrono::duration<double>(WriteDelay).count(),
                                  [this, alive = std::weak_ptr<int>(m_lifetime)] {
                                      if (!alive.expired())
                                          writeChanged();
                                  });
}

void LocalStorage::writeChanged()
{
    m_writeScheduled = false;
    auto changed = std::exchange(m_changed, {});
    for (const auto& [path, area] : changed) {
        // Encoded here, where the items are; written on the queue, in the order of the changes.
        std::optional<std::string> bytes;
        if (area->length() > 0)
            bytes = encodeStorageFile(area->items());
        m_queue->async([folder = m_folder, path = path, bytes = std::move(bytes)] {
            if (!bytes) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
                return;
            }
            if (!Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true) ||
                !Foundation::replaceFile(path, bytes->data(), bytes->size(), 0600))
                Foundation::log("LocalStorage: the storage file %@ could not be written", path);
        });
    }
}

void LocalStorage::synchronize()
{
    writeChanged();
    m_queue->sync([] {});
}

} // namespace WebKit
