// The whole catalogue update — the archive's date (HEAD), the download (GET), unpacking, parsing
// and the import of genres and shows, as DataModel::checkForUpdate runs it — against the
// in-process demo server with 10,000 shows (--shows=N). In the same run a baseline does the same
// work by hand: libcurl asks for the same archive's date and bytes, minizip unpacks them,
// RapidJSON parses the three documents and raw SQLite writes the same rows (genres, shows and
// their genre links) in one transaction of prepared statements, each row looked up by its key
// before it is inserted, as the import does. Medians of 3 runs (--runs=N), each on a new store.
// Memory, from the first run (the baseline first): how far each side grows the process's
// anonymous resident memory (heap, stacks, private mappings) above what it was when the side
// began, sampled every half millisecond from a heap that gave its free memory back first, so a
// side's figure is what it allocates, not the code and data files it touches for the first
// time nor memory the server or the other side freed before it. The older figure, the rise of
// the whole resident high-water mark, follows as rss_rise_ours / rss_rise_raw. The process's
// threads share one heap, as the application sets it up at its start. Prints:
//   BENCH catalogue_update ours=<s> raw=<s> ratio=<ours/raw> unit=s peak_rss_mb=<ours>
//         ratio_min=<v> ratio_max=<v>   (the lowest and highest ratio of one run's pair; goal: ratio <= 2.5)
//   BENCH catalogue_update_memory ours=<MB> raw=<MB> ratio=<ours/raw> unit=MB
//         rss_rise_ours=<MB> rss_rise_raw=<MB>   (the anonymous rise; goal: ours < 10)
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/SettingsManager.h"
#include "bench/common/BenchSupport.h"
#include "bench/common/RawSQLite.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedHeap.h"
#include "platform/foundation/UserDefaults.h"

#include <curl/curl.h>
#include <minizip/unzip.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Bench;

int kShows = 10000; // --shows=N
int kRuns = 3;      // --runs=N

// The application's way: one run of the update on an empty store, from the date check to the
// end of the show save.
double updateWithDataModel(double& peakMb)
{
    std::string store = DataStackStore::DS_defaultLocalStoreUrl().path();
    auto& files = Foundation::FileManager::defaultManager();
    for (const char* suffix : {"", "-wal", "-shm"})
        files.removeItemAtPath(store + suffix);
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    for (const char* key : {kLiteDBLastModifiedKey, kAppVersionKey, kHasSuccessfulUpdateKey})
        defaults->removeObjectForKey(key);
    DataStack::setupAutoMigratingCoreDataStack();
    auto model = std::make_shared<DataModel>();

    resetPeakMemory();
    auto start = SteadyClock::now();
    model->checkForUpdate();
    if (model->liteUpdateInProgress())
        Foundation::RunLoop::main().runUntil([&] { return !model->liteUpdateInProgress(); },
                                             std::chrono::minutes(10));
    double elapsed = seconds(start);
    peakMb = peakMemoryMb();

    store = DataStackStore::DS_defaultLocalStoreUrl().path();
    if (RawSQLite::countRows(store, "Artwork") != kShows)
        std::fprintf(stderr, "the update wrote %lld shows\n",
                     static_cast<long long>(RawSQLite::countRows(store, "Artwork")));
    DataStack::cleanUp();
    return elapsed;
}

size_t appendBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The archive's "Last-Modified" (HEAD), then its bytes (GET), on one connection.
bool download(const std::string& url, std::string& lastModified, std::string& body)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    long filetime = -1;
    curl_easy_getinfo(curl, CURLINFO_FILETIME, &filetime);
    lastModified = std::to_string(filetime);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    ok = ok && curl_easy_perform(curl) == CURLE_OK;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return ok && status == 200 && filetime > 0;
}

// Every entry of the archive file, by name.
bool unpack(const std::string& path, std::map<std::string, std::string>& entries)
{
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return false;
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info info{};
        char name[512];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string& content = entries[name];
        content.resize(info.uncompressed_size);
        ok = unzReadCurrentFile(zip, content.data(), unsigned(content.size())) == int(content.size());
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return ok;
}

struct RawStore : RawSQLite {
    explicit RawStore(const std::string& path) : RawSQLite(path)
    {
        exec("CREATE TABLE Category (pk INTEGER PRIMARY KEY, backendId INTEGER, title TEXT)");
        exec("CREATE INDEX CategoryKey ON Category (backendId)");
        exec("CREATE TABLE Artwork (pk INTEGER PRIMARY KEY, backendId INTEGER, type INTEGER, active INTEGER, "
             "title TEXT, poster TEXT, rating INTEGER, seasonsCount INTEGER, hasZeroSeason INTEGER)");
        exec("CREATE INDEX ArtworkKey ON Artwork (backendId)");
        exec("CREATE TABLE ArtworkCategory (artwork INTEGER, category INTEGER, PRIMARY KEY (artwork, "
             "category)) WITHOUT ROWID");
    }
};

void bindText(sqlite3_stmt* statement, int index, const rapidjson::Value& value)
{
    if (value.IsString())
        sqlite3_bind_text(statement, index, value.GetString(), int(value.GetStringLength()), SQLITE_STATIC);
    else
        sqlite3_bind_null(statement, index);
}

int intOf(const rapidjson::Value& value)
{
    if (value.IsInt64())
        return int(value.GetInt64());
    if (value.IsNumber())
        return int(value.GetDouble());
    if (value.IsString())
        return std::atoi(value.GetString());
    if (value.IsBool())
        return value.GetBool() ? 1 : 0;
    return 0;
}

// The same work by hand; false when some step failed.
bool updateByHand(const std::string& archiveURL, const std::string& folder, double& elapsed, double& peakMb)
{
    std::string storePath = folder + "/raw.sqlite";
    std::string archivePath = folder + "/archive.zip";
    resetPeakMemory();
    auto start = SteadyClock::now();
    std::string lastModified, bytes;
    if (!download(archiveURL, lastModified, bytes))
        return false;
    std::ofstream(archivePath, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    bytes = std::string();
    std::map<std::string, std::string> entries;
    if (!unpack(archivePath, entries))
        return false;
    rapidjson::Document genres, shows, news;
    genres.Parse(entries["cats.json"].c_str());
    shows.Parse(entries["tv_lite.json"].c_str());
    news.Parse(entries["news_tv.json"].c_str());
    if (!genres.IsObject() || !shows.IsArray() || !news.IsArray())
        return false;

    RawStore raw(storePath);
    raw.exec("BEGIN");
    auto findGenre = raw.prepare("SELECT pk FROM Category WHERE backendId = ?");
    auto insertGenre = raw.prepare("INSERT INTO Category (backendId, title) VALUES (?, ?)");
    auto updateGenre = raw.prepare("UPDATE Category SET title = ? WHERE pk = ?");
    auto findShow = raw.prepare("SELECT pk FROM Artwork WHERE backendId = ? AND type = 1");
    auto insertShow = raw.prepare("INSERT INTO Artwork (backendId, type, active, title, poster, rating, "
                                  "seasonsCount, hasZeroSeason) VALUES (?, 1, ?, ?, ?, ?, ?, ?)");
    auto link = raw.prepare("INSERT OR IGNORE INTO ArtworkCategory (artwork, category) VALUES (?, ?)");
    std::map<int, int64_t> genreKeys;
    for (auto it = genres.MemberBegin(); it != genres.MemberEnd(); ++it) {
        int id = std::atoi(it->name.GetString());
        sqlite3_bind_int(findGenre, 1, id);
        int64_t key = RawStore::run(findGenre);
        if (key) {
            bindText(updateGenre, 1, it->value);
            sqlite3_bind_int64(updateGenre, 2, key);
            RawStore::run(updateGenre);
        } else {
            sqlite3_bind_int(insertGenre, 1, id);
            bindText(insertGenre, 2, it->value);
            RawStore::run(insertGenre);
            key = sqlite3_last_insert_rowid(raw.db);
        }
        genreKeys[id] = key;
    }
    for (const rapidjson::Value& show : shows.GetArray()) {
        if (!show.IsObject() || !show.HasMember("id"))
            continue;
        sqlite3_bind_int(findShow, 1, intOf(show["id"]));
        int64_t key = RawStore::run(findShow);
        if (!key) {
            sqlite3_bind_int(insertShow, 1, intOf(show["id"]));
            sqlite3_bind_int(insertShow, 2, intOf(show["active"]));
            bindText(insertShow, 3, show["title"]);
            bindText(insertShow, 4, show["poster"]);
            sqlite3_bind_int(insertShow, 5, intOf(show["rating"]));
            sqlite3_bind_int(insertShow, 6, intOf(show["seasons"]));
            sqlite3_bind_int(insertShow, 7, intOf(show["zero_season"]));
            RawStore::run(insertShow);
            key = sqlite3_last_insert_rowid(raw.db);
        }
        if (!show.HasMember("cats") || !show["cats"].IsString())
            continue;
        std::string cats = show["cats"].GetString();
        for (size_t from = 0; from < cats.size();) {
            size_t to = cats.find('#', from);
            if (to == std::string::npos)
                to = cats.size();
            auto genre = genreKeys.find(std::atoi(cats.c_str() + from));
            if (to > from && genre != genreKeys.end()) {
                sqlite3_bind_int64(link, 1, key);
                sqlite3_bind_int64(link, 2, genre->second);
                RawStore::run(link);
            }
            from = to + 1;
        }
    }
    raw.exec("COMMIT");
    elapsed = seconds(start);
    peakMb = peakMemoryMb();
    if (RawSQLite::countRows(storePath, "Artwork") != kShows)
        std::fprintf(stderr, "the baseline wrote %lld shows\n",
                     static_cast<long long>(RawSQLite::countRows(storePath, "Artwork")));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does at its start.
    Foundation::useSharedHeap();
    Arguments arguments(argc, argv);
    kRuns = arguments.runs(kRuns);
    kShows = int(arguments.integer("shows", kShows, 1, "shows in the catalogue"));
    arguments.check();
    auto scratch = scratchFolder("catalogue");
    if (!scratch)
        return 1;
    const std::string root = *scratch;
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(root + "/home", true);
    files.createDirectoryAtPath(root + "/raw", true);
    Foundation::Sandbox::setHomeDirectory(root + "/home");
    curl_global_init(CURL_GLOBAL_DEFAULT);

    Demo::DemoServer server;
    std::string error;
    auto addresses = server.start({.shows = kShows, .seed = 1, .dataDir = root + "/demo"}, &error);
    if (!addresses) {
        std::fprintf(stderr, "the demo server did not start: %s\n", error.c_str());
        return 1;
    }
    CatalogueModel::registerBundleModel();
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", addresses->baseURL}});

    Comparison times;
    std::vector<double>& ours = times.ours;
    std::vector<double>& raw = times.baseline;
    double oursPeak = 0, oursRise = 0, rawRise = 0, oursAnonymousRise = 0, rawAnonymousRise = 0;
    for (int run = 0; run < kRuns; ++run) {
        double peak = 0, elapsed = 0;
        std::string folder = root + "/raw/" + std::to_string(run);
        files.createDirectoryAtPath(folder, true);
        std::optional<AnonymousPeak> anonymous;
        if (run == 0)
            anonymous.emplace();
        double resident = statusMb("VmRSS:");
        if (!updateByHand(addresses->baseURL + "/data/data_ru.zip", folder, elapsed, peak)) {
            std::fprintf(stderr, "the baseline could not fetch or read the archive\n");
            return 1;
        }
        raw.push_back(elapsed);
        if (run == 0) {
            rawRise = peak - resident;
            rawAnonymousRise = anonymous->peakMb() - anonymous->startMb();
            anonymous.emplace();
        }
        resident = statusMb("VmRSS:");
        ours.push_back(updateWithDataModel(peak));
        if (run == 0) {
            oursPeak = peak;
            oursRise = peak - resident;
            oursAnonymousRise = anonymous->peakMb() - anonymous->startMb();
        }
    }
    server.stop();
    curl_global_cleanup();
    report({.name = "catalogue_update",
            .ours = median(ours),
            .baselineName = "raw",
            .baseline = median(raw),
            .unit = "s",
            .peakRssMb = oursPeak,
            .ratioSpread = times.ratioSpread()});
    // A rise below 0.1 MB is measurement noise, not a smaller baseline.
    report({.name = "catalogue_update_memory",
            .ours = oursAnonymousRise,
            .baselineName = "raw",
            .baseline = std::max(rawAnonymousRise, 0.1),
            .unit = "MB",
            .extras = {{"rss_rise_ours", oursRise}, {"rss_rise_raw", rawRise}}});
    files.removeItemAtPath(root);
    return 0;
}
