// The catalogue update end to end: the built-in demo server's archive into the store, the date
// check that skips an unchanged archive, a new archive after the data changed, and broken
// archives from a loopback fixture that leave the previous catalogue and its bookkeeping alone
// and are fetched again at the next check.
#include "app/Download.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/tests/DataModelTestSupport.h"
#include "demo/Archive.h"
#include "demo/DemoServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <algorithm>
#include <set>

using namespace DataModelTesting;
using Foundation::Dictionary;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

std::optional<std::string> storedText(const char* key)
{
    return UserDefaults::standardUserDefaults()->stringForKey(key);
}

std::string bundleVersion()
{
    return Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
}

class DataModelUpdateTest : public DataModelTest {
protected:
    void SetUp() override
    {
        DataModelTest::SetUp();
        Demo::DemoServer::Options options;
        options.shows = 30;
        options.seed = 5;
        options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
        std::string error;
        auto started = demo.start(options, &error);
        ASSERT_TRUE(started) << error;
        useServer(started->baseURL);
    }

    // The settings document as the settings handler stores it, naming the catalogue server.
    static void useServer(const std::string& base)
    {
        SettingsManager::storeSettings(Dictionary{{"srv", base}});
    }

    // What the catalogue's rows look like from outside, for comparing before and after a run.
    std::vector<std::string> catalogueRows() const
    {
        auto rows =
            rawRows("SELECT backendId, type, active, title, poster, rating, seasonsCount, hasZeroSeason "
                    "FROM Artwork ORDER BY backendId");
        auto genres = rawRows("SELECT backendId, title FROM Category ORDER BY backendId");
        rows.insert(rows.end(), genres.begin(), genres.end());
        for (const auto& [show, list] : genresByShow())
            rows.push_back(show + ":" + list);
        return rows;
    }

    Demo::DemoServer demo;
};

TEST_F(DataModelUpdateTest, AFullUpdateWritesEveryGenreAndShowAndRecordsTheArchive)
{
    Testing::LogCapture log;
    ASSERT_TRUE(runUpdate());
    const Demo::Catalogue& catalogue = demo.catalogue();

    // Every show once, as a TV show, with its fields; inactive shows are kept, hidden by `active`.
    std::vector<std::string> expected;
    std::vector<std::string> inactive;
    std::map<std::string, std::string> expectedGenres;
    for (const auto& show : catalogue.shows()) {
        std::string id = std::to_string(show.id);
        expected.push_back(id + "|1|" + (show.active ? "1" : "0") + "|" + show.title + "|" +
                           demo.addresses().baseURL + "/images/posters/" + id + ".png|" +
                           std::to_string(std::stoi(show.rating)) + "|" + std::to_string(show.seasonCount()) +
                           "|" + (show.zeroSeason ? "1" : "0"));
        if (!show.active)
            inactive.push_back(id);
        std::set<int> genres(show.genreIds.begin(), show.genreIds.end());
        std::string list;
        for (int genre : genres)
            list += (list.empty() ? "" : ",") + std::to_string(genre);
        if (!list.empty())
            expectedGenres[id] = list;
    }
    EXPECT_EQ(rawRows("SELECT backendId, type, active, title, poster, rating, seasonsCount, hasZeroSeason "
                      "FROM Artwork ORDER BY backendId"),
              expected);
    EXPECT_FALSE(inactive.empty());
    EXPECT_EQ(rawRows("SELECT backendId FROM Artwork WHERE active = 0 ORDER BY backendId"), inactive);
    EXPECT_EQ(count("SELECT count(*) FROM Category"), int(catalogue.genres().size()));
    EXPECT_EQ(genresByShow(), expectedGenres);

    // The bookkeeping of a successful run, on disk.
    ServerTesting::Answer date;
    model->server()->requestUpdateFileModificationDate(date.handler());
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return date.arrived(); }));
    ASSERT_TRUE(date.response);
    Dictionary defaults = ServerTesting::defaultsOnDisk();
    EXPECT_EQ(defaults[kLiteDBLastModifiedKey], (*date.response)["last-modified"]);
    EXPECT_EQ(defaults[kAppVersionKey], Value(bundleVersion()));
    EXPECT_EQ(defaults[kHasSuccessfulUpdateKey], Value(true));
    EXPECT_EQ(firstUpdateFailures, 0);

    // The panel: emptied and shown for the import, filled row by row to exactly 1, hidden.
    EXPECT_EQ(family->panelCalls(), (std::vector<std::string>{"panel reset", "panel shown", "panel hidden"}));
    std::vector<float> progress = family->progressList();
    ASSERT_EQ(progress.size(), catalogue.genres().size() + catalogue.shows().size());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_FALSE(family->offMainThread);

    // The genre names go to both filters in ascending order, the news to the news model.
    ASSERT_EQ(handOff->tvGenres.size(), 1u);
    std::vector<std::string> names;
    for (const auto& [id, name] : catalogue.genres())
        names.push_back(name);
    std::sort(names.begin(), names.end());
    Foundation::Array expectedNames(names.begin(), names.end());
    EXPECT_EQ(handOff->tvGenres.front(), expectedNames);
    EXPECT_EQ(handOff->movieGenres.front(), expectedNames);
    ASSERT_EQ(handOff->yearCalls.size(), 1u);
    EXPECT_FALSE(handOff->yearCalls.front());
    ASSERT_EQ(handOff->news.size(), 1u);
    ASSERT_TRUE(handOff->news.front());
    EXPECT_EQ(handOff->news.front()->size(), catalogue.news(0).size());

    // Nothing of the archive is left behind.
    auto& files = Foundation::FileManager::defaultManager();
    EXPECT_FALSE(files.fileExistsAtPath(ServerModel::archiveFilePath()));
    EXPECT_FALSE(files.fileExistsAtPath(DataModel::unpackedFolderPath()));
    EXPECT_TRUE(log.contains("Check  for update..."));
}

TEST_F(DataModelUpdateTest, AnUnchangedArchiveIsNotFetchedAgainUntilTheDataOrTheVersionChanges)
{
    ASSERT_TRUE(runUpdate());
    std::optional<std::string> first = storedText(kLiteDBLastModifiedKey);
    ASSERT_TRUE(first);

    Testing::LogCapture log;
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(log.count("Update not needed"), 1u);
    EXPECT_EQ(log.count("saveCategories"), 0u);
    EXPECT_EQ(firstUpdateFailures, 0);

    // A new Last-Modified: the archive is fetched and imported, with the new news entry.
    demo.bumpCatalogue();
    log.clear();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(log.count("saveCategories"), 1u);
    EXPECT_FALSE(log.contains("Force update"));
    std::optional<std::string> second = storedText(kLiteDBLastModifiedKey);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    ASSERT_EQ(handOff->news.size(), 2u);
    EXPECT_EQ(handOff->news.back()->size(), demo.catalogue().news(1).size());

    // Same archive, but imported by another version of the application.
    UserDefaults::standardUserDefaults()->setObject(Value("0.9"), kAppVersionKey);
    log.clear();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(log.count("Force update"), 1u);
    EXPECT_EQ(log.count("saveCategories"), 1u);
    EXPECT_EQ(storedText(kAppVersionKey), bundleVersion());
}

TEST_F(DataModelUpdateTest, OnlyTheFirstImportIsFramedForTheCatalogueScreens)
{
    std::vector<std::string> heard;
    std::vector<Foundation::NotificationCenter::Observer> observers;
    for (const char* name : {kFirstBaseUpdateStartedNotification, kTVShowBaseUpdateFinishedNotification})
        observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
            name, {}, [&heard](const Foundation::Notification& note) {
                EXPECT_TRUE(Foundation::Thread::isMainThread());
                heard.push_back(note.name);
            }));
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(heard, (std::vector<std::string>{"firstBaseUpdateStarted", "tvShowBaseUpdateFinished"}));

    demo.bumpCatalogue();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(heard.size(), 2u) << "a later import leaves the screens alone";
}

TEST_F(DataModelUpdateTest, NoRunStartsWithoutSettingsOrWhileOneIsUnderWay)
{
    UserDefaults::standardUserDefaults()->removeObjectForKey(kIsSettingsReceived);
    model->checkForUpdate();
    model->checkForUpdate();
    EXPECT_FALSE(model->liteUpdateInProgress());

    useServer(demo.addresses().baseURL);
    Testing::LogCapture log;
    model->checkForUpdate();
    model->checkForUpdate();
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !model->liteUpdateInProgress(); }));
    EXPECT_EQ(log.count("Check  for update..."), 1u);
    EXPECT_EQ(log.count("saveCategories"), 1u);
}

TEST_F(DataModelUpdateTest, AFirstRunThatCannotReachTheServerTellsTheCatalogueScreens)
{
    Testing::HttpServer closed;
    ASSERT_TRUE(closed.start());
    std::string origin = closed.origin();
    closed.stop();
    useServer(origin);
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(firstUpdateFailures, 1);
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(firstUpdateFailures, 2);
    EXPECT_TRUE(family->messageList().empty());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey));
}

TEST_F(DataModelUpdateTest, TheWipeEmptiesEveryCatalogueEntityAndThenRunsItsBlock)
{
    ASSERT_TRUE(runUpdate());
    DataStack::saveWithBlockAndWait([](const DataStack::Context& context) {
        auto download = context->insertNewObject<Download>(Download::EntityName);
        download->setTitle("queued");
    });
    ASSERT_GT(count("SELECT count(*) FROM Download"), 0);
    bool done = false;
    bool onMain = false;
    model->cleanUpAllDataWithCompletionBlock([&] {
        done = true;
        onMain = Foundation::Thread::isMainThread();
    });
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
    for (const char* entity : {"Artwork", "Category", "Season", "Episode", "Language", "Quality", "Download"})
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + entity), 0) << entity;
    EXPECT_TRUE(storedText(kLiteDBLastModifiedKey));
}

// A broken archive served in place of the demo's, once; the next request gets the demo's own.
struct BrokenArchive {
    const char* name;
    int status;
    // The documents of a zip archive (name, contents), or raw bytes when `raw` is set.
    std::vector<Demo::Archive::Entry> entries;
    const char* raw;
    const char* message; // the localisation key of the message box expected, or null
    bool keepsFiles;     // an archive that would not unpack stays (with its folder) until the next run
};

void PrintTo(const BrokenArchive& archive, std::ostream* out)
{
    *out << archive.name;
}

const char* const ValidCats = R"({"1": "Драма", "999": "Новый жанр"})";
const char* const ValidShows = R"([{"id": 1001, "active": 1, "title": "Подмена", "cats": "999"}])";

class BrokenArchiveTest : public DataModelUpdateTest, public ::testing::WithParamInterface<BrokenArchive> {};

TEST_P(BrokenArchiveTest, LeavesThePreviousCatalogueAndIsFetchedAgainAtTheNextCheck)
{
    const BrokenArchive& broken = GetParam();
    ASSERT_TRUE(runUpdate());
    std::vector<std::string> before = catalogueRows();
    std::optional<std::string> recorded = storedText(kLiteDBLastModifiedKey);
    family->calls.clear();
    family->messages.clear();

    std::string bytes = broken.raw
                            ? std::string(broken.raw)
                            : Demo::Archive::write(Testing::TestEnvironment::makeTempDir("broken") + "/a.zip",
                                                   broken.entries, 1700000000)
                                  .value_or("");
    std::string good = Foundation::Data::contentsOfFile(demo.dataDir() + "/data_ru.zip")->toString();
    int archiveRequests = 0;
    Testing::HttpServer fixture;
    fixture.on("GET", "/data/data_ru.zip",
               [&](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
                   response.headers.set("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
                   if (request.method == "HEAD")
                       return response.setBody(good, "application/zip");
                   bool first = archiveRequests++ == 0;
                   response.status = first ? broken.status : 200;
                   response.setBody(first ? bytes : good, "application/zip");
               });
    ASSERT_TRUE(fixture.start());
    useServer(fixture.origin());

    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(archiveRequests, 1);
    EXPECT_EQ(catalogueRows(), before);
    EXPECT_EQ(storedText(kLiteDBLastModifiedKey), recorded);
    EXPECT_EQ(ServerTesting::defaultsOnDisk()[kLiteDBLastModifiedKey].stringValue(), recorded.value_or(""));
    std::vector<std::string> panel = family->panelCalls();
    EXPECT_TRUE(panel.empty() || panel.back() == "panel hidden");
    auto messages = family->messageList();
    if (broken.message) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().message, ServerTesting::localized(broken.message));
    } else {
        EXPECT_TRUE(messages.empty());
    }
    // A "../" entry is never written outside the unpacked folder.
    auto& files = Foundation::FileManager::defaultManager();
    EXPECT_FALSE(files.fileExistsAtPath(Foundation::Sandbox::libraryDirectory() + "/escape.json"));
    EXPECT_EQ(files.fileExistsAtPath(ServerModel::archiveFilePath()), broken.keepsFiles);

    // The next check fetches the archive again and this time imports it.
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(archiveRequests, 2);
    EXPECT_EQ(storedText(kLiteDBLastModifiedKey), "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(catalogueRows(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, BrokenArchiveTest,
    ::testing::Values(
        BrokenArchive{"corrupt", 200, {}, "PK\x03\x04 this is not a zip archive at all", nullptr, true},
        BrokenArchive{"notFound", 404, {}, "<html>Not Found</html>", "ErrorMessage", false},
        BrokenArchive{"escapingEntry",
                      200,
                      {{"cats.json", ValidCats},
                       {"tv_lite.json", ValidShows},
                       {"news_tv.json", "[]"},
                       {"../escape.json", "{}"}},
                      nullptr,
                      nullptr,
                      true},
        BrokenArchive{"missingDocument",
                      200,
                      {{"cats.json", ValidCats}, {"tv_lite.json", ValidShows}},
                      nullptr,
                      "Data is corrupted",
                      false},
        BrokenArchive{"unparsableDocument",
                      200,
                      {{"cats.json", ValidCats}, {"tv_lite.json", "[{\"id\": 1001,"}, {"news_tv.json", "[]"}},
                      nullptr,
                      nullptr,
                      false},
        BrokenArchive{"illTypedDocument",
                      200,
                      {{"cats.json", ValidCats}, {"tv_lite.json", ValidShows}, {"news_tv.json", "{}"}},
                      nullptr,
                      nullptr,
                      false}),
    [](const ::testing::TestParamInfo<BrokenArchive>& info) { return std::string(info.param.name); });

} // namespace
