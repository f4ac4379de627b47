#include "sdk/tamblet/TambletAnalyticsStorage.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Crypto.h"

#include <algorithm>

namespace {

std::mutex& pathLock()
{
    static std::mutex s_lock;
    return s_lock;
}

} // namespace

TambletAnalyticsStorage::TambletAnalyticsStorage()
{
    loadIds();
}

std::string TambletAnalyticsStorage::cachePath() const
{
    std::lock_guard guard(pathLock());
    std::string path = Foundation::Sandbox::cachesDirectory() + "/TambletAds/Stat";
    auto& files = Foundation::FileManager::defaultManager();
    bool isDirectory = false;
    if (files.fileExistsAtPath(path, isDirectory)) {
        if (!isDirectory) {
            files.removeItemAtPath(path);
            files.createDirectoryAtPath(path, true);
        }
    } else {
        files.createDirectoryAtPath(path, true);
    }
    return path;
}

std::optional<std::string> TambletAnalyticsStorage::storeDictionary(const Foundation::Dictionary& dictionary)
{
    std::string identifier = generateId();
    bool written = false;
    writeDictionay(
        dictionary, identifier, [&] { written = true; }, nullptr);
    if (!written)
        return std::nullopt;
    addId(identifier);
    return identifier;
}

std::optional<Foundation::Dictionary> TambletAnalyticsStorage::dictionary(const std::string& identifier) const
{
    std::optional<Foundation::Value> stored =
        Foundation::PropertyList::fromFile(cachePath() + "/" + identifier);
    if (!stored || !stored->isDictionary())
        return std::nullopt;
    return stored->dictionary();
}

void TambletAnalyticsStorage::deleteDictionary(const std::string& identifier)
{
    removeFile(
        identifier, [&] { removeId(identifier); }, nullptr);
}

void TambletAnalyticsStorage::cleanStorage()
{
    for (const std::string& identifier : storedDictionariesIds())
        deleteDictionary(identifier);
}

std::vector<std::string> TambletAnalyticsStorage::storedDictionariesIds() const
{
    std::lock_guard guard(m_idsLock);
    return m_ids;
}

void TambletAnalyticsStorage::writeDictionay(const Foundation::Dictionary& dictionary,
                                             const std::string& file, const std::function<void()>& onSuccess,
                                             const std::function<void()>& onFailure) const
{
    std::optional<Foundation::Data> data = Foundation::PropertyList::toData(Foundation::Value(dictionary));
    bool written = data && data->writeToFile(cachePath() + "/" + file, true);
    const std::function<void()>& handler = written ? onSuccess : onFailure;
    if (handler)
        handler();
}

void TambletAnalyticsStorage::removeFile(const std::string& file, const std::function<void()>& onSuccess,
                                         const std::function<void()>& onFailure) const
{
    std::string path = cachePath() + "/" + file;
    auto& files = Foundation::FileManager::defaultManager();
    bool removed = !files.fileExistsAtPath(path) || files.removeItemAtPath(path);
    const std::function<void()>& handler = removed ? onSuccess : onFailure;
    if (handler)
        handler();
}

std::string TambletAnalyticsStorage::generateId(const Foundation::Value&)
{
    std::lock_guard guard(m_idsLock);
    std::string text =
        Foundation::Value(Foundation::Date::now().timeIntervalSinceReferenceDate()).description();
    std::string identifier = sha1(text);
    // Two calls within one tick of the clock read the same time: a counter tells them apart.
    auto taken = [&](const std::string& candidate) {
        return std::ranges::find(m_givenIds, candidate) != m_givenIds.end() ||
               std::ranges::find(m_ids, candidate) != m_ids.end();
    };
    for (int n = 1; taken(identifier); ++n)
        identifier = sha1(text + "#" + std::to_string(n));
    m_givenIds.push_back(identifier);
    return identifier;
}

std::string TambletAnalyticsStorage::sha1(const std::string& text)
{
    return System::Crypto::sha1Hex(text);
}

void TambletAnalyticsStorage::addId(const std::string& identifier)
{
    std::lock_guard guard(m_idsLock);
    m_ids.push_back(identifier);
    saveIds();
}

void TambletAnalyticsStorage::removeId(const std::string& identifier)
{
    std::lock_guard guard(m_idsLock);
    std::erase(m_ids, identifier);
    saveIds();
}

void TambletAnalyticsStorage::loadIds()
{
    std::lock_guard guard(m_idsLock);
    m_ids.clear();
    std::optional<Foundation::Array> stored =
        Foundation::UserDefaults::standardUserDefaults()->arrayForKey(IdsKey);
    if (!stored)
        return;
    std::string path = cachePath();
    for (const Foundation::Value& identifier : *stored) {
        if (identifier.isString() &&
            Foundation::FileManager::defaultManager().fileExistsAtPath(path + "/" + identifier.string()))
            m_ids.push_back(identifier.string());
    }
}

void TambletAnalyticsStorage::saveIds()
{
    std::lock_guard guard(m_idsLock);
    Foundation::Array list(m_ids.begin(), m_ids.end());
    Foundation::UserDefaults::standardUserDefaults()->setObject(Foundation::Value(std::move(list)), IdsKey);
}
