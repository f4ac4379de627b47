#include "app/UpdateCacheModel.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

using Foundation::Dictionary;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

// Recording copies the whole record and stores it again; two writers at once would lose one.
std::mutex s_recordMutex;

std::string keyOf(const Value& number)
{
    return number.stringValue();
}

Dictionary record(const char* key)
{
    return UserDefaults::standardUserDefaults()->dictionaryForKey(key).value_or(Dictionary());
}

bool isStale(const Value& entry)
{
    if (!entry.isDate())
        return true;
    return Foundation::Date::now().timeIntervalSince1970() - UpdateCacheModel::FreshnessInterval >=
           entry.date().timeIntervalSince1970();
}

void store(const char* key, const Dictionary& updated)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value(updated), key);
    defaults->synchronize();
}

} // namespace

bool UpdateCacheModel::needUpdateForTVShowId(const Value& tvShowId, const Value& seasonNumber)
{
    return isStale(record(kTVShowUpdatesKey)[keyOf(tvShowId)][keyOf(seasonNumber)]);
}

bool UpdateCacheModel::tvShowWasUpdated(const Value& tvShowId, const Value& seasonNumber)
{
    return !record(kTVShowUpdatesKey)[keyOf(tvShowId)][keyOf(seasonNumber)].isNull();
}

void UpdateCacheModel::tvShowUpdated(const Value& tvShowId, const Value& seasonNumber)
{
    std::lock_guard lock(s_recordMutex);
    Dictionary updates = record(kTVShowUpdatesKey);
    const Value& existing = updates[keyOf(tvShowId)];
    Dictionary seasons = existing.isDictionary() ? existing.dictionary() : Dictionary();
    seasons.set(keyOf(seasonNumber), Value(Foundation::Date::now()));
    updates.set(keyOf(tvShowId), Value(std::move(seasons)));
    store(kTVShowUpdatesKey, updates);
}

bool UpdateCacheModel::needUpdateForMovieId(const Value& movieId)
{
    return isStale(record(kMoviesUpdatesKey)[keyOf(movieId)]);
}

bool UpdateCacheModel::movieWasUpdated(const Value& movieId)
{
    return !record(kMoviesUpdatesKey)[keyOf(movieId)].isNull();
}

void UpdateCacheModel::movieUpdated(const Value& movieId)
{
    std::lock_guard lock(s_recordMutex);
    Dictionary updates = record(kMoviesUpdatesKey);
    updates.set(keyOf(movieId), Value(Foundation::Date::now()));
    store(kMoviesUpdatesKey, updates);
}
