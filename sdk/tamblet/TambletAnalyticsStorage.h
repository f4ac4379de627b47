// The SDK's store of analytics documents that were not sent: one property-list file per
// document under "Library/Caches/TambletAds/Stat", named by its identifier, and the list of
// identifiers in the user defaults under "TambletSDKStat". Any thread may use it: the path
// set-up and the identifier list each have their own lock.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TambletAnalyticsStorage : public Foundation::Named<TambletAnalyticsStorage, "TambletAnalyticsStorage"> {
public:
    static constexpr const char* IdsKey = "TambletSDKStat";

    // Loads the identifier list.
    TambletAnalyticsStorage();

    // The store's folder, made (or put in place of a plain file) when missing.
    std::string cachePath() const;
    // The new document's identifier, or nothing when its file could not be written.
    std::optional<std::string> storeDictionary(const Foundation::Dictionary& dictionary);
    std::optional<Foundation::Dictionary> dictionary(const std::string& identifier) const;
    // The identifier stays listed when its file exists and cannot be removed.
    void deleteDictionary(const std::string& identifier);
    void cleanStorage();
    std::vector<std::string> storedDictionariesIds() const;

    void writeDictionay(const Foundation::Dictionary& dictionary, const std::string& file,
                        const std::function<void()>& onSuccess, const std::function<void()>& onFailure) const;
    void removeFile(const std::string& file, const std::function<void()>& onSuccess,
                    const std::function<void()>& onFailure) const;
    // The SHA-1 of the current time's text; never an identifier this store already gave or holds.
    std::string generateId(const Foundation::Value& ignored = {});
    static std::string sha1(const std::string& text);
    void addId(const std::string& identifier);
    void removeId(const std::string& identifier);
    void loadIds();
    void saveIds();

private:
    mutable std::recursive_mutex m_idsLock;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_givenIds;
};
