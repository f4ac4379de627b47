// Imports a generated catalogue — 50 genres, 10,000 shows linked to two genres each and 100,000
// episodes (one season of ten per show) — the way the application does, through block saves with
// every row found or created by its natural key: the genres in one block save, the shows in one,
// then the seasons with their episodes, 1,000 shows' worth per block save (--per-save=N). The
// baseline writes the same rows with raw SQLite: prepared statements, one transaction, each row
// looked up by its key before it is inserted (the same fetch-or-create), on a store with the same
// journal settings. Then the first screen of the catalogue sorted by title (a controller's fetch
// and its first 20 titles, in a context that has not seen the rows) is timed against the same
// query in raw SQLite. Medians of 3 runs (--runs=N; --shows=N for a smaller catalogue). Prints:
//   BENCH datastack_import ours=<s> raw_sqlite=<s> ratio=<ours/raw> unit=s     (goal: ratio <= 2.5)
//   BENCH datastack_first_screen ours=<ms> raw_sqlite=<ms> ratio=<ours/raw> unit=ms first_fetch_ms=<ms>
//         ratio_min=<v> ratio_max=<v>   (medians of 15 fetches, the first one also alone; goal: ours < 20)
#include "bench/common/BenchSupport.h"
#include "bench/common/RawSQLite.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/JCFetchRequest.h"
#include "libs/datastack/JCFetchedResultsController.h"
#include "platform/coredata/BundleModels.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/runtime/Class.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using CoreData::AttributeType;
using CoreData::Predicate;
using Foundation::Value;
using namespace Bench;

constexpr int kGenres = 50;
int kShows = 10000; // --shows=N for a smaller run
constexpr int kEpisodesPerShow = 10;
int kRuns = 3;                   // --runs=N
int kShowsPerEpisodeSave = 1000; // --per-save=N: shows whose episodes one block save writes
constexpr int kFirstScreenRuns = 15;

// Entity classes without accessors of their own: the import uses the generic ones.
struct Artwork : CoreData::ManagedObject {
    static constexpr const char* EntityName = "Artwork";
};
struct Category : CoreData::ManagedObject {
    static constexpr const char* EntityName = "Category";
};
struct Season : CoreData::ManagedObject {
    static constexpr const char* EntityName = "Season";
};
struct Episode : CoreData::ManagedObject {
    static constexpr const char* EntityName = "Episode";
};
template <class T> using Fetch = JCFetchRequest<T>;

std::shared_ptr<CoreData::ManagedObjectModel> catalogueModel()
{
    auto model = CoreData::ManagedObjectModel::create();
    auto& artwork = model->addEntity("Artwork");
    artwork.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
    artwork.addAttribute({.name = "type", .type = AttributeType::Integer32});
    artwork.addAttribute({.name = "active", .type = AttributeType::Integer32});
    artwork.addAttribute({.name = "title", .type = AttributeType::String});
    artwork.addAttribute({.name = "poster", .type = AttributeType::String});
    artwork.addAttribute({.name = "rating", .type = AttributeType::Integer32});
    artwork.addAttribute({.name = "seasonsCount", .type = AttributeType::Integer32});
    artwork.addRelationship({.name = "categories",
                             .destinationEntityName = "Category",
                             .inverseName = "artworks",
                             .toMany = true});
    artwork.addRelationship(
        {.name = "seasons", .destinationEntityName = "Season", .inverseName = "artworks", .toMany = true});
    auto& category = model->addEntity("Category");
    category.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
    category.addAttribute({.name = "title", .type = AttributeType::String});
    category.addRelationship({.name = "artworks",
                              .destinationEntityName = "Artwork",
                              .inverseName = "categories",
                              .toMany = true});
    auto& season = model->addEntity("Season");
    season.addAttribute({.name = "parentId", .type = AttributeType::Integer32, .indexed = true});
    season.addAttribute({.name = "number", .type = AttributeType::Integer32});
    season.addRelationship(
        {.name = "artworks", .destinationEntityName = "Artwork", .inverseName = "seasons"});
    season.addRelationship(
        {.name = "episodes", .destinationEntityName = "Episode", .inverseName = "season", .toMany = true});
    auto& episode = model->addEntity("Episode");
    episode.addAttribute({.name = "parentId", .type = AttributeType::Integer32, .indexed = true});
    episode.addAttribute({.name = "seasonNumber", .type = AttributeType::Integer32});
    episode.addAttribute({.name = "episodeNumber", .type = AttributeType::Integer32});
    episode.addAttribute({.name = "title", .type = AttributeType::String});
    episode.addAttribute({.name = "thumbURL", .type = AttributeType::String});
    episode.addRelationship({.name = "season", .destinationEntityName = "Season", .inverseName = "episodes"});
    return model;
}

// Titles spread over the alphabet (Cyrillic and Latin), as a catalogue's are.
std::string showTitle(int id)
{
    static const char* words[] = {"Звёздный", "Путь", "Остров", "Город", "Ночь", "Тайна", "Dark", "Lost",
                                  "Doctor",   "Мир",  "Дом",    "Река",  "Небо", "Сад",   "Best", "Time"};
    unsigned h = unsigned(id) * 2654435761u;
    return std::string(words[h % 16]) + " " + words[(h >> 8) % 16] + " " + std::to_string(id);
}

void freshHome(const std::string& root, int run, const char* kind)
{
    std::string home = root + "/" + kind + "-" + std::to_string(run);
    Foundation::FileManager::defaultManager().createDirectoryAtPath(home, true);
    Foundation::Sandbox::setHomeDirectory(home);
}

// The season of each show from first to last with its episodes, as the details import writes them.
void importSeasons(const std::shared_ptr<CoreData::ManagedObjectContext>& context, int first, int last)
{
    for (int id = first; id <= last; ++id) {
        auto show = Fetch<Artwork>::fetchOneObjectWithPredicate(
            Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", id, 1), context);
        auto season = Fetch<Season>::fetchOrCreateOneObjectWithPredicate(
            Predicate::predicateWithFormat("(parentId == %d) AND (number == %d)", id, 1), context);
        season->setValueForKey("parentId", id);
        season->setValueForKey("number", 1);
        for (int number = 1; number <= kEpisodesPerShow; ++number) {
            auto episode = Fetch<Episode>::fetchOrCreateOneObjectWithPredicate(
                Predicate::predicateWithFormat(
                    "(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)", id, 1, number),
                context);
            episode->setValueForKey("parentId", id);
            episode->setValueForKey("seasonNumber", 1);
            episode->setValueForKey("episodeNumber", number);
            episode->setValueForKey("title", "Серия " + std::to_string(number));
            episode->setValueForKey("thumbURL", "http://127.0.0.1/thumbs/" + std::to_string(id) + "/" +
                                                    std::to_string(number) + ".jpg");
            episode->setToOne("season", season);
        }
        if (show)
            show->addToMany("seasons", season);
    }
}

// The application's way: block saves with fetch-or-create by natural key.
double importWithDataStack()
{
    auto start = SteadyClock::now();
    int pending = 0;
    auto done = [&pending](bool saved, const Foundation::ErrorPtr& error) {
        if (!saved)
            std::fprintf(stderr, "a block save failed: %s\n",
                         error ? error->description().c_str() : "nothing saved");
        --pending;
    };
    ++pending;
    DataStack::saveWithBlock(
        [](const auto& context) {
            for (int id = 1; id <= kGenres; ++id) {
                auto genre = Fetch<Category>::fetchOrCreateOneObjectWithPredicate(
                    Predicate::predicateWithFormat("backendId == %d", id), context);
                genre->setValueForKey("backendId", id);
                genre->setValueForKey("title", "Genre " + std::to_string(id));
            }
        },
        done);
    ++pending;
    DataStack::saveWithBlock(
        [](const auto& context) {
            for (int id = 1; id <= kShows; ++id) {
                auto show = Fetch<Artwork>::fetchOrCreateOneObjectWithPredicate(
                    Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", id, 1), context);
                show->setValueForKey("backendId", id);
                show->setValueForKey("active", 1);
                show->setValueForKey("type", 1);
                show->setValueForKey("poster", "http://127.0.0.1/posters/" + std::to_string(id) + ".jpg");
                show->setValueForKey("title", showTitle(id));
                show->setValueForKey("rating", id % 10);
                show->setValueForKey("seasonsCount", 1);
                for (int genreId : {id % kGenres + 1, (id * 7) % kGenres + 1})
                    if (auto genre = Fetch<Category>::fetchOneObjectWithPredicate(
                            Predicate::predicateWithFormat("backendId == %d", genreId), context))
                        genre->addToMany("artworks", show);
            }
        },
        done);
    for (int first = 1; first <= kShows; first += kShowsPerEpisodeSave) {
        int last = std::min(kShows, first + kShowsPerEpisodeSave - 1);
        ++pending;
        DataStack::saveWithBlock([first, last](const auto& context) { importSeasons(context, first, last); },
                                 done);
    }
    Foundation::RunLoop::main().runUntil([&] { return pending == 0; }, std::chrono::minutes(30));
    return seconds(start);
}

struct RawDatabase : RawSQLite {
    explicit RawDatabase(const std::string& path) : RawSQLite(path)
    {
        exec("CREATE TABLE Category (pk INTEGER PRIMARY KEY, backendId INTEGER, title TEXT)");
        exec("CREATE INDEX CategoryKey ON Category (backendId)");
        exec("CREATE TABLE Artwork (pk INTEGER PRIMARY KEY, backendId INTEGER, type INTEGER, active INTEGER, "
             "title TEXT, poster TEXT, rating INTEGER, seasonsCount INTEGER)");
        exec("CREATE INDEX ArtworkKey ON Artwork (backendId)");
        exec("CREATE TABLE ArtworkCategory (artwork INTEGER, category INTEGER, PRIMARY KEY (artwork, "
             "category))");
        exec("CREATE TABLE Season (pk INTEGER PRIMARY KEY, parentId INTEGER, number INTEGER, artwork "
             "INTEGER)");
        exec("CREATE INDEX SeasonKey ON Season (parentId)");
        exec("CREATE TABLE Episode (pk INTEGER PRIMARY KEY, parentId INTEGER, seasonNumber INTEGER, "
             "episodeNumber INTEGER, title TEXT, thumbURL TEXT, season INTEGER)");
        exec("CREATE INDEX EpisodeKey ON Episode (parentId)");
    }
};

// The same rows in one transaction of prepared statements, each looked up before it is inserted.
double importWithRawSQLite(const std::string& path)
{
    RawDatabase raw(path);
    auto start = SteadyClock::now();
    raw.exec("BEGIN");
    auto findGenre = raw.prepare("SELECT pk FROM Category WHERE backendId = ?");
    auto insertGenre = raw.prepare("INSERT INTO Category (backendId, title) VALUES (?, ?)");
    auto findShow = raw.prepare("SELECT pk FROM Artwork WHERE backendId = ? AND type = ?");
    auto insertShow =
        raw.prepare("INSERT INTO Artwork (backendId, type, active, title, poster, rating, seasonsCount) "
                    "VALUES (?, 1, 1, ?, ?, ?, 1)");
    auto link = raw.prepare("INSERT OR IGNORE INTO ArtworkCategory (artwork, category) VALUES (?, ?)");
    auto findSeason = raw.prepare("SELECT pk FROM Season WHERE parentId = ? AND number = ?");
    auto insertSeason = raw.prepare("INSERT INTO Season (parentId, number, artwork) VALUES (?, 1, ?)");
    auto findEpisode =
        raw.prepare("SELECT pk FROM Episode WHERE parentId = ? AND seasonNumber = ? AND episodeNumber = ?");
    auto insertEpisode =
        raw.prepare("INSERT INTO Episode (parentId, seasonNumber, episodeNumber, title, thumbURL, "
                    "season) VALUES (?, 1, ?, ?, ?, ?)");
    auto text = [](sqlite3_stmt* s, int i, const std::string& t) {
        sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
    };
    std::vector<int64_t> genreKeys(kGenres + 1);
    for (int id = 1; id <= kGenres; ++id) {
        sqlite3_bind_int(findGenre, 1, id);
        if (!(genreKeys[id] = RawDatabase::run(findGenre))) {
            sqlite3_bind_int(insertGenre, 1, id);
            text(insertGenre, 2, "Genre " + std::to_string(id));
            RawDatabase::run(insertGenre);
            genreKeys[id] = sqlite3_last_insert_rowid(raw.db);
        }
    }
    std::vector<int64_t> showKeys(kShows + 1);
    for (int id = 1; id <= kShows; ++id) {
        sqlite3_bind_int(findShow, 1, id);
        sqlite3_bind_int(findShow, 2, 1);
        if (!(showKeys[id] = RawDatabase::run(findShow))) {
            sqlite3_bind_int(insertShow, 1, id);
            text(insertShow, 2, showTitle(id));
            text(insertShow, 3, "http://127.0.0.1/posters/" + std::to_string(id) + ".jpg");
            sqlite3_bind_int(insertShow, 4, id % 10);
            RawDatabase::run(insertShow);
            showKeys[id] = sqlite3_last_insert_rowid(raw.db);
        }
        for (int genreId : {id % kGenres + 1, (id * 7) % kGenres + 1}) {
            sqlite3_bind_int64(link, 1, showKeys[id]);
            sqlite3_bind_int64(link, 2, genreKeys[genreId]);
            RawDatabase::run(link);
        }
    }
    for (int id = 1; id <= kShows; ++id) {
        sqlite3_bind_int(findSeason, 1, id);
        sqlite3_bind_int(findSeason, 2, 1);
        int64_t season = RawDatabase::run(findSeason);
        if (!season) {
            sqlite3_bind_int(insertSeason, 1, id);
            sqlite3_bind_int64(insertSeason, 2, showKeys[id]);
            RawDatabase::run(insertSeason);
            season = sqlite3_last_insert_rowid(raw.db);
        }
        for (int number = 1; number <= kEpisodesPerShow; ++number) {
            sqlite3_bind_int(findEpisode, 1, id);
            sqlite3_bind_int(findEpisode, 2, 1);
            sqlite3_bind_int(findEpisode, 3, number);
            if (RawDatabase::run(findEpisode))
                continue;
            sqlite3_bind_int(insertEpisode, 1, id);
            sqlite3_bind_int(insertEpisode, 2, number);
            text(insertEpisode, 3, "Серия " + std::to_string(number));
            text(insertEpisode, 4,
                 "http://127.0.0.1/thumbs/" + std::to_string(id) + "/" + std::to_string(number) + ".jpg");
            sqlite3_bind_int64(insertEpisode, 5, season);
            RawDatabase::run(insertEpisode);
        }
    }
    raw.exec("COMMIT");
    return seconds(start);
}

// The catalogue's first screen: a controller sorted by title, then the first 20 titles read;
// milliseconds, the median of 15 runs.
// Each of the fetches' milliseconds, the process's first one first.
std::vector<double> firstScreenWithDataStack()
{
    std::vector<double> times;
    for (int i = 0; i < kFirstScreenRuns; ++i)
        times.push_back([] {
        DataStackContext::DS_defaultContext()->reset();
        auto start = SteadyClock::now();
        auto controller = JCFetchedResultsController<Artwork>::newFetchedResultsControllerWithPredicate(
            Predicate::predicateWithFormat("active == %d", 1), "", CoreData::SortDescriptor("title", true));
        size_t length = 0;
        const auto& objects = controller->fetchedObjects();
        for (size_t i = 0; i < 20 && i < objects.size(); ++i)
            length += objects[i]->valueForKey("title").stringValue().size();
        double elapsed = seconds(start) * 1000.0;
        if (objects.size() != size_t(kShows) || length == 0)
            std::fprintf(stderr, "the first screen found %zu shows\n", objects.size());
        return elapsed;
    }());
    return times;
}

std::vector<double> firstScreenWithRawSQLite(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> milliseconds;
    for (int i = 0; i < kFirstScreenRuns; ++i)
        milliseconds.push_back([db] {
        auto start = SteadyClock::now();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT pk, title FROM Artwork WHERE active = 1 ORDER BY title LIMIT 20", -1,
                           &statement, nullptr);
        size_t length = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            length += size_t(sqlite3_column_bytes(statement, 1));
        sqlite3_finalize(statement);
        double elapsed = seconds(start) * 1000.0;
        if (length == 0)
            std::fprintf(stderr, "the raw first screen is empty\n");
        return elapsed;
    }());
    sqlite3_close(db);
    return milliseconds;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    kRuns = arguments.runs(kRuns);
    kShows = int(arguments.integer("shows", kShows, 1, "shows in the catalogue"));
    kShowsPerEpisodeSave = int(
        arguments.integer("per-save", kShowsPerEpisodeSave, 1, "shows whose episodes one block save writes"));
    arguments.check();
    auto scratch = scratchFolder("datastack");
    if (!scratch)
        return 1;
    const std::string root = *scratch;
    Runtime::registerClass(CoreData::ManagedObject::classDescription<Artwork>("Artwork"));
    Runtime::registerClass(CoreData::ManagedObject::classDescription<Category>("Category"));
    Runtime::registerClass(CoreData::ManagedObject::classDescription<Season>("Season"));
    Runtime::registerClass(CoreData::ManagedObject::classDescription<Episode>("Episode"));
    CoreData::BundleModels::registerModel("Storage.momd", catalogueModel);

    std::vector<double> ours, raw;
    Comparison firstScreen;
    for (int run = 0; run < kRuns; ++run) {
        freshHome(root, run, "raw");
        std::string rawPath = root + "/raw-" + std::to_string(run) + "/raw.sqlite";
        raw.push_back(importWithRawSQLite(rawPath));
        if (run == 0)
            firstScreen.baseline = firstScreenWithRawSQLite(rawPath);

        freshHome(root, run, "ours");
        DataStack::setupAutoMigratingCoreDataStack();
        ours.push_back(importWithDataStack());
        std::string path = DataStackStore::DS_defaultLocalStoreUrl().path();
        if (RawSQLite::countRows(path, "Episode") != int64_t(kShows) * kEpisodesPerShow ||
            RawSQLite::countRows(path, "Artwork") != kShows)
            std::fprintf(stderr, "the import wrote %lld shows and %lld episodes\n",
                         static_cast<long long>(RawSQLite::countRows(path, "Artwork")),
                         static_cast<long long>(RawSQLite::countRows(path, "Episode")));
        if (run == 0)
            firstScreen.ours = firstScreenWithDataStack();
        DataStack::cleanUp();
    }
    report({.name = "datastack_import",
            .ours = median(ours),
            .baselineName = "raw_sqlite",
            .baseline = median(raw),
            .unit = "s",
            .peakRssMb = peakRssMb()});
    // The spread pairs the fetches in their order; the process's first fetch makes every
    // collation key, the others find the thread's kept keys.
    report({.name = "datastack_first_screen",
            .baselineName = "raw_sqlite",
            .unit = "ms",
            .extras = {{"first_fetch_ms", firstScreen.ours.at(0)}}},
           firstScreen);
    Foundation::FileManager::defaultManager().removeItemAtPath(root);
    return 0;
}
