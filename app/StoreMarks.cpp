#include "app/StoreMarks.h"

#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/Season.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackModel.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"

#include <sqlite3.h>

#include <initializer_list>
#include <map>

using CoreData::Predicate;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

using Context = DataStack::Context;

constexpr const char* Artworks = "artworks";
constexpr const char* Episodes = "episodes";
constexpr const char* Languages = "languages";
constexpr const char* Downloads = "downloads";

// A column of the old file as the model's attribute of that name holds it; a relationship's
// column (another row's key) and the row's own key as integers.
Value typedColumn(sqlite3_stmt* row, int column, const CoreData::EntityDescription* entity, const char* name)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return Value();
    const CoreData::AttributeDescription* attribute = nullptr;
    if (entity)
        for (const auto& a : entity->attributes())
            if (a.name == name)
                attribute = &a;
    if (!attribute)
        return Value(int64_t(sqlite3_column_int64(row, column)));
    switch (attribute->type) {
    case CoreData::AttributeType::Boolean:
        return Value(sqlite3_column_int64(row, column) != 0);
    case CoreData::AttributeType::Integer16:
    case CoreData::AttributeType::Integer32:
    case CoreData::AttributeType::Integer64:
        return Value(int64_t(sqlite3_column_int64(row, column)));
    case CoreData::AttributeType::Float:
    case CoreData::AttributeType::Double:
        return Value(sqlite3_column_double(row, column));
    case CoreData::AttributeType::Date:
        return Value(Foundation::Date::fromReferenceDate(sqlite3_column_double(row, column)));
    case CoreData::AttributeType::String:
        return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                                 size_t(sqlite3_column_bytes(row, column))));
    case CoreData::AttributeType::Binary:
        break;
    }
    return Value();
}

// The old file, read only. A table is read whole or not at all: a part of a damaged table could
// hold a mark's row without the row that says what it belongs to.
class OldStore {
public:
    explicit OldStore(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            m_error = m_db ? sqlite3_errmsg(m_db) : "it cannot be opened";
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~OldStore() { sqlite3_close(m_db); }
    OldStore(const OldStore&) = delete;
    OldStore& operator=(const OldStore&) = delete;

    // Every row of the entity's table, each a dictionary of its columns; nothing, and why, when
    // the table cannot be read.
    std::optional<std::vector<Dictionary>> rows(const std::string& entityName, std::string* why) const
    {
        if (!m_db) {
            *why = m_error;
            return std::nullopt;
        }
        auto model = DataStackModel::DS_defaultManagedObjectModel();
        const CoreData::EntityDescription* entity = model ? model->entityNamed(entityName) : nullptr;
        sqlite3_stmt* statement = nullptr;
        std::string sql = "SELECT * FROM \"" + entityName + "\"";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            *why = sqlite3_errmsg(m_db);
            sqlite3_finalize(statement);
            return std::nullopt;
        }
        std::vector<Dictionary> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            Dictionary row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                if (const char* name = sqlite3_column_name(statement, c))
                    row.set(name, typedColumn(statement, c, entity, name));
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE)
            *why = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            return std::nullopt;
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

// The row's values of the names it has.
Dictionary picked(const Dictionary& row, std::initializer_list<const char*> names)
{
    Dictionary out;
    for (const char* name : names)
        if (const Value* value = row.find(name); value && !value->isNull())
            out.set(name, *value);
    return out;
}

bool holds(const Dictionary& row, const char* name)
{
    const Value* value = row.find(name);
    return value && !value->isNull() && value->doubleValue() != 0;
}

// What an episode's row says of where it is, and what its page shows before its details come.
Dictionary episodeKeys(const Dictionary& episode)
{
    return picked(episode, {"parentId", "seasonNumber", "episodeNumber", "title", "thumbURL"});
}

void setAll(CoreData::ManagedObject& object, const Dictionary& values,
            std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const Value* value = values.find(name))
            object.setValueForKey(name, *value);
}

std::shared_ptr<Artwork> artworkFor(int32_t backendId, int32_t type, const Context& context)
{
    return JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", backendId, type), context);
}

// The episode of a show the catalogue holds, made with its season when the details have not
// been fetched yet (they fill it in when they come); nothing when the show is not there.
std::shared_ptr<Episode> episodeFor(const Dictionary& keys, const Context& context)
{
    int32_t show = keys["parentId"].intValue();
    int32_t season = keys["seasonNumber"].intValue();
    int32_t number = keys["episodeNumber"].intValue();
    auto artwork = artworkFor(show, ArtworkTypeTVShow, context);
    if (!artwork)
        return nullptr;
    auto seasonRow = JCFetchRequest<Season>::fetchOrCreateOneObjectWithPredicate(
        Predicate::predicateWithFormat("(parentId == %d) AND (number == %d)", show, season), context);
    auto episode = JCFetchRequest<Episode>::fetchOrCreateOneObjectWithPredicate(
        Predicate::predicateWithFormat("(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)",
                                       show, season, number),
        context);
    if (!seasonRow || !episode)
        return nullptr;
    seasonRow->setParentId(show);
    seasonRow->setNumber(season);
    seasonRow->setArtworks(artwork);
    episode->setParentId(show);
    episode->setSeasonNumber(season);
    episode->setEpisodeNumber(number);
    if (episode->title().empty())
        episode->setTitle(keys["title"].optionalString());
    if (episode->thumbURL().empty())
        episode->setThumbURL(keys["thumbURL"].optionalString());
    episode->setSeason(seasonRow);
    return episode;
}

std::string counted(size_t count, const char* one, const char* many)
{
    return Foundation::format("%zu %s", count, count == 1 ? one : many);
}

} // namespace

StoreMarks StoreMarks::readFrom(const std::string& path)
{
    StoreMarks marks;
    OldStore old(path);
    // The table's rows; what could not be read of it, the table or a column a mark lies in, is said.
    using Rows = std::vector<Dictionary>;
    auto read = [&](const char* entity, const char* what,
                    std::initializer_list<const char*> columns) -> std::optional<Rows> {
        std::string why;
        std::optional<Rows> rows = old.rows(entity, &why);
        if (!rows)
            marks.m_unread.push_back(std::string(what) + ": " + why);
        else if (!rows->empty())
            for (const char* column : columns)
                if (!rows->front().contains(column))
                    marks.m_unread.push_back(
                        Foundation::format("%s: the column %s.%s is gone", what, entity, column));
        return rows;
    };

    Array artworks;
    std::map<int64_t, Dictionary> artworkByKey;
    for (const Dictionary& row : read("Artwork", "the favourites, watch-later marks and show positions",
                                      {"backendId", "inFavorite", "isWatchLater", "favoriteDate",
                                       "lastViewedSeasonNumber", "initialPlaybackTime", "playbackProgress"})
                                     .value_or(Rows{})) {
        artworkByKey[row["_pk"].integerValue()] = row;
        if (holds(row, "inFavorite") || holds(row, "isWatchLater") || holds(row, "lastViewedSeasonNumber") ||
            holds(row, "initialPlaybackTime") || holds(row, "playbackProgress"))
            artworks.push_back(picked(row, {"backendId", "type", "inFavorite", "isWatchLater", "favoriteDate",
                                            "inFavoriteCount", "lastViewedSeasonNumber",
                                            "initialPlaybackTime", "playbackProgress"}));
    }
    Array episodes;
    std::map<int64_t, Dictionary> episodeByKey;
    for (const Dictionary& row : read("Episode", "the episode positions",
                                      {"parentId", "seasonNumber", "episodeNumber", "initialPlaybackTime"})
                                     .value_or(Rows{})) {
        episodeByKey[row["_pk"].integerValue()] = row;
        if (holds(row, "initialPlaybackTime") || holds(row, "playbackProgress")) {
            Dictionary mark = episodeKeys(row);
            for (const auto& [name, value] : picked(row, {"initialPlaybackTime", "playbackProgress"}))
                mark.set(name, value);
            episodes.push_back(std::move(mark));
        }
    }
    Array languages;
    std::optional<Rows> languageRows = read("Language", "the downloaded voice-overs",
                                            {"backendId", "alreadyDownloaded", "downloadedDate", "episode"});
    if (!languageRows) {
        // Their files stay; which voice-over each one is cannot be told from its name.
        size_t files = 0;
        for (const std::string& name : Foundation::FileManager::defaultManager()
                                           .contentsOfDirectoryAtPath(DownloadModel::downloadedFilesFolder())
                                           .value_or(std::vector<std::string>{}))
            files += name.ends_with(".mp4") ? 1 : 0;
        if (files)
            marks.m_unread.push_back(Foundation::format(
                "which voice-over each of the %@ on the device belongs to (the files are kept as they are)",
                counted(files, "downloaded file", "downloaded files")));
    }
    for (const Dictionary& row : languageRows.value_or(Rows{})) {
        if (!holds(row, "alreadyDownloaded"))
            continue;
        Dictionary mark = picked(row, {"backendId", "artworkType", "isActive", "languageName", "vkLink",
                                       "alreadyDownloaded", "downloadedDate", "artworkTitle", "fromExUa"});
        // The row it hangs on, by the server's ids: an episode's place, or a movie's id.
        auto episode = episodeByKey.find(row["episode"].integerValue());
        auto movie = artworkByKey.find(row["artwork"].integerValue());
        if (episode != episodeByKey.end())
            mark.set("episode", episodeKeys(episode->second));
        else if (movie != artworkByKey.end())
            mark.set("movie", movie->second["backendId"]);
        else {
            marks.m_unread.push_back(
                Foundation::format("the episode of the downloaded voice-over %lld",
                                   static_cast<long long>(row["backendId"].integerValue())));
            continue;
        }
        languages.push_back(std::move(mark));
    }
    Array downloads;
    for (const Dictionary& row :
         read("Download", "the download queue", {"languageId", "fileUrl"}).value_or(Rows{}))
        downloads.push_back(
            picked(row, {"languageId", "artworkType", "title", "postal", "fileUrl", "fileSize", "isPaused",
                         "isWaiting", "storedProgress", "createDate"}));
    marks.m_marks = Dictionary{{Artworks, Value(std::move(artworks))},
                               {Episodes, Value(std::move(episodes))},
                               {Languages, Value(std::move(languages))},
                               {Downloads, Value(std::move(downloads))}};
    return marks;
}

std::string StoreMarks::keptPath()
{
    return Foundation::appendingPathComponent(DataStackStore::DS_applicationStorageDirectory(),
                                              "Storage.marks.plist");
}

std::optional<StoreMarks> StoreMarks::kept()
{
    std::optional<Value> document = Foundation::PropertyList::fromFile(keptPath());
    if (!document || !document->isDictionary())
        return std::nullopt;
    StoreMarks marks;
    marks.m_marks = document->dictionary();
    if (marks.empty())
        return std::nullopt;
    return marks;
}

bool StoreMarks::keep() const
{
    Dictionary all = m_marks;
    // Marks kept earlier and not yet put back go first, so that these win where both have a row.
    if (std::optional<StoreMarks> earlier = kept())
        for (const char* kind : {Artworks, Episodes, Languages, Downloads}) {
            Array rows = earlier->m_marks[kind].array();
            for (const Value& row : m_marks[kind].array())
                rows.push_back(row);
            all.set(kind, Value(std::move(rows)));
        }
    std::optional<Foundation::Data> data = Foundation::PropertyList::toData(Value(all));
    return data && data->writeToFile(keptPath(), true);
}

bool StoreMarks::empty() const
{
    for (const char* kind : {Artworks, Episodes, Languages, Downloads})
        if (!m_marks[kind].array().empty())
            return false;
    return true;
}

std::string StoreMarks::summary() const
{
    size_t favourites = 0, watchLater = 0, positions = 0, seasons = 0;
    for (const Value& row : m_marks[Artworks].array()) {
        favourites += row["inFavorite"].boolValue() ? 1 : 0;
        watchLater += row["isWatchLater"].boolValue() ? 1 : 0;
        positions +=
            row["initialPlaybackTime"].doubleValue() > 0 || row["playbackProgress"].doubleValue() > 0;
        seasons += row["lastViewedSeasonNumber"].intValue() != 0 ? 1 : 0;
    }
    positions += m_marks[Episodes].array().size();
    size_t files = 0;
    for (const Value& row : m_marks[Languages].array())
        if (Foundation::FileManager::defaultManager().fileExistsAtPath(DownloadModel::downloadedFilePath(
                row["artworkType"].intValue(), row["backendId"].intValue())))
            ++files;
    std::vector<std::string> parts;
    auto add = [&](size_t count, const char* one, const char* many) {
        if (count)
            parts.push_back(counted(count, one, many));
    };
    add(favourites, "favourite", "favourites");
    add(watchLater, "show to watch later", "shows to watch later");
    add(positions, "saved position", "saved positions");
    add(seasons, "last season viewed", "last seasons viewed");
    add(m_marks[Languages].array().size(), "downloaded voice-over", "downloaded voice-overs");
    add(files, "downloaded file", "downloaded files");
    add(m_marks[Downloads].array().size(), "queued download", "queued downloads");
    if (parts.empty())
        return "no marks";
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

size_t StoreMarks::putBackKept()
{
    std::optional<StoreMarks> marks = kept();
    if (!marks)
        return 0;
    size_t putBack = 0, dropped = 0;
    const Dictionary all = marks->m_marks;
    DataStack::saveWithBlockAndWait([&](const Context& context) {
        for (const Value& row : all[Artworks].array()) {
            auto artwork = artworkFor(row["backendId"].intValue(), row["type"].intValue(), context);
            if (!artwork) {
                ++dropped;
                continue;
            }
            setAll(*artwork, row.dictionary(),
                   {"inFavorite", "isWatchLater", "favoriteDate", "inFavoriteCount", "lastViewedSeasonNumber",
                    "initialPlaybackTime", "playbackProgress"});
            ++putBack;
        }
        for (const Value& row : all[Episodes].array()) {
            auto episode = episodeFor(row.dictionary(), context);
            if (!episode) {
                ++dropped;
                continue;
            }
            setAll(*episode, row.dictionary(), {"initialPlaybackTime", "playbackProgress"});
            ++putBack;
        }
        for (const Value& row : all[Languages].array()) {
            int32_t type = row["artworkType"].intValue();
            std::shared_ptr<Episode> episode =
                row["episode"].isDictionary() ? episodeFor(row["episode"].dictionary(), context) : nullptr;
            std::shared_ptr<Artwork> movie =
                row["movie"].isNull() ? nullptr
                                      : artworkFor(row["movie"].intValue(), ArtworkTypeMovie, context);
            if (!episode && !movie) {
                ++dropped;
                continue;
            }
            auto language = JCFetchRequest<Language>::fetchOrCreateOneObjectWithPredicate(
                Predicate::predicateWithFormat("(backendId == %d) AND (artworkType == %d)",
                                               row["backendId"].intValue(), type),
                context);
            if (!language)
                continue;
            setAll(*language, row.dictionary(),
                   {"backendId", "artworkType", "isActive", "languageName", "vkLink", "alreadyDownloaded",
                    "downloadedDate", "artworkTitle", "fromExUa"});
            if (episode)
                language->setEpisode(episode);
            else
                language->setArtwork(movie);
            ++putBack;
        }
        for (const Value& row : all[Downloads].array()) {
            auto download = JCFetchRequest<Download>::fetchOrCreateOneObjectWithPredicate(
                Predicate::predicateWithFormat("(languageId == %d) AND (artworkType == %d)",
                                               row["languageId"].intValue(), row["artworkType"].intValue()),
                context);
            if (!download)
                continue;
            setAll(*download, row.dictionary(),
                   {"languageId", "artworkType", "title", "postal", "fileUrl", "fileSize", "isPaused",
                    "isWaiting", "storedProgress", "createDate"});
            ++putBack;
        }
    });
    Foundation::FileManager::defaultManager().removeItemAtPath(keptPath());
    Foundation::log("The user's marks kept from a store moved aside are back: %d put back, %d of shows the "
                    "catalogue no longer holds dropped",
                    static_cast<int>(putBack), static_cast<int>(dropped));
    return putBack;
}
