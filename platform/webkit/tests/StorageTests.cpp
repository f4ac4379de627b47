// What a page keeps (localStorage, sessionStorage): an origin's area within its quota, the files
// the application's localStorage keeps them in (read back by a new store, written a moment after a
// change, a damaged one moved aside), and the Storage objects as a page's script uses them, with the
// storage events the other pages of the origin hear.
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/SessionStorage.h"
#include "platform/webkit/StorageArea.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Document.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace WebKit;

namespace StorageTesting {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A length or count as the file writes it: four bytes, the least significant first.
std::string le32(uint32_t n)
{
    return {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
}

Foundation::URL address(const std::string& text)
{
    return *Foundation::URL::fromString(text);
}

// Files beside `path` moved aside as broken.
std::vector<std::string> brokenBeside(const std::string& path)
{
    std::vector<std::string> found;
    auto folder = std::filesystem::path(path).parent_path();
    if (!std::filesystem::exists(folder))
        return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

struct Recorder : StorageArea::Listener {
    std::vector<std::string> heard;
    void storageAreaChanged(StorageArea&, const StorageArea::Change& change) override
    {
        heard.push_back(change.key.value_or("(cleared)") + " " + change.oldValue.value_or("-") + ">" +
                        change.newValue.value_or("-") + " " + change.url);
    }
};

// Keys and values count two bytes for each UTF-16 code unit, whatever their UTF-8 takes.
TEST(StorageArea, KeysAndValuesCountTwoBytesForEachUtf16CodeUnit)
{
    const std::pair<std::string, size_t> rows[] = {
        {"", 0},
        {"abc", 6},
        {"ёж", 4},                       // two bytes of UTF-8 each
        {"€", 2},                        // three bytes
        {"\xF0\x9F\x98\x80", 4},         // beyond U+FFFF: a surrogate pair
        {"\xED\xA0\xBD\xED\xB8\x80", 4}, // the same pair as the engine writes it
    };
    for (const auto& [text, bytes] : rows)
        EXPECT_EQ(StorageArea::quotaBytesOf(text), bytes) << text;
}

TEST(StorageArea, AValuePastTheQuotaChangesNothingAndRoomComesBackWhenItemsGo)
{
    StorageArea area(20);
    EXPECT_EQ(area.setItem("k", "123456789", nullptr, ""), StorageArea::Outcome::Changed); // 2 + 18
    EXPECT_EQ(area.usedBytes(), 20u);
    EXPECT_EQ(area.setItem("k", "1234567890", nullptr, ""), StorageArea::Outcome::OverQuota);
    EXPECT_EQ(area.setItem("j", "", nullptr, ""), StorageArea::Outcome::OverQuota);
    EXPECT_EQ(*area.item("k"), "123456789");
    EXPECT_EQ(area.length(), 1u);
    // A smaller value in its place frees what the old one took.
    EXPECT_EQ(area.setItem("k", "1", nullptr, ""), StorageArea::Outcome::Changed);
    EXPECT_EQ(area.setItem("j", "12345", nullptr, ""), StorageArea::Outcome::Changed);
    EXPECT_EQ(area.usedBytes(), 16u);
    EXPECT_TRUE(area.removeItem("j", nullptr, ""));
    EXPECT_EQ(area.usedBytes(), 4u);
    EXPECT_TRUE(area.clear(nullptr, ""));
    EXPECT_EQ(area.usedBytes(), 0u);
}

TEST(StorageArea, KeysComeInTheirOrderAndMemoryFollowsTheItems)
{
    StorageArea area;
    const size_t empty = *area.memoryBytes();
    for (const char* key : {"b", "a", "c"})
        area.setItem(key, std::string(1000, 'x'), nullptr, "");
    EXPECT_GE(*area.memoryBytes(), empty + 3003);
    std::string keys;
    for (size_t i = 0; area.key(i); ++i)
        keys += *area.key(i);
    EXPECT_EQ(keys, "abc");
    EXPECT_EQ(area.key(1), "b"); // back again after the walk
    EXPECT_FALSE(area.key(3));
    area.removeItem("a", nullptr, "");
    EXPECT_EQ(area.key(0), "b");
    area.clear(nullptr, "");
    EXPECT_EQ(*area.memoryBytes(), empty);
}

// A change is told to the area's other listeners, not to the one that made it, and only when
// something changed.
TEST(StorageArea, AChangeIsToldToTheOtherListenersOnly)
{
    StorageArea area;
    Recorder maker, other;
    area.addListener(&maker);
    area.addListener(&other);
    area.setItem("k", "1", &maker, "http://a.test/one");
    area.setItem("k", "1", &maker, "http://a.test/one"); // the same value: no change
    area.setItem("k", "2", &other, "http://a.test/two");
    area.removeItem("missing", &maker, "http://a.test/one");
    area.removeItem("k", &maker, "http://a.test/one");
    area.clear(&maker, "http://a.test/one"); // empty already
    area.setItem("j", "3", &maker, "http://a.test/one");
    area.clear(&maker, "http://a.test/one");
    EXPECT_EQ(maker.heard, std::vector<std::string>{"k 1>2 http://a.test/two"});
    EXPECT_EQ(other.heard,
              (std::vector<std::string>{"k ->1 http://a.test/one", "k 2>- http://a.test/one",
                                        "j ->3 http://a.test/one", "(cleared) ->- http://a.test/one"}));
    area.removeListener(&other);
    area.setItem("k", "4", &maker, "");
    EXPECT_EQ(other.heard.size(), 4u);
}

TEST(LocalStorage, AnOriginsItemsOutliveTheStoreInAFileOfItsOwn)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("local") + "/LocalStorage";
    {
        LocalStorage store(folder);
        store.area(address("http://Ads.Test:8080/banner.html"))->setItem("k", "v", nullptr, "");
        store.area(address("https://ads.test/x"))->setItem("other", "origin", nullptr, "");
        // Pages of one origin share its area, whatever their path.
        EXPECT_EQ(store.area(address("http://ads.test:8080/other.html"))->item("k")->size(), 1u);
        EXPECT_FALSE(store.area(address("http://ads.test:8081/"))->item("k"));
        store.synchronize();
    }
    // magic, one item, then the key and the value each with its length (four bytes, least first).
    EXPECT_EQ(fileBytes(folder + "/http_ads.test_8080.localstorage"),
              std::string("KLS1\x01\x00\x00\x00\x01\x00\x00\x00k\x01\x00\x00\x00v", 18));
    EXPECT_TRUE(std::filesystem::exists(folder + "/https_ads.test_443.localstorage"));
    LocalStorage again(folder);
    EXPECT_EQ(*again.area(address("http://ads.test:8080/"))->item("k"), "v");
    EXPECT_EQ(*again.area(address("https://ads.test:443/"))->item("other"), "origin");
    // A page of no origin of its own has none; a host's odd characters stay inside the folder.
    for (const char* opaque : {"about:blank", "data:text/html,x"})
        EXPECT_FALSE(again.area(address(opaque))) << opaque;
    EXPECT_EQ(again.filePath(address("http://a%2F..%2Fb/")), folder + "/http_a%2F..%2Fb_80.localstorage");
}

// Pages opened from a file, wherever the file is, share one origin's area, kept as any other's.
TEST(LocalStorage, FilePagesShareOneOriginsArea)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("local") + "/LocalStorage";
    {
        LocalStorage store(folder);
        store.area(address("file:///tmp/one/ad.html"))->setItem("shown", "1", nullptr, "");
        EXPECT_EQ(*store.area(address("file:///var/two/other.html"))->item("shown"), "1");
        EXPECT_FALSE(store.area(address("http://localhost/"))->item("shown"));
    }
    EXPECT_EQ(fileBytes(folder + "/file__0.localstorage"),
              std::string("KLS1\x01\x00\x00\x00\x05\x00\x00\x00shown\x01\x00\x00\x00"
                          "1",
                          22));
    EXPECT_EQ(*LocalStorage(folder).area(address("file:///x.html"))->item("shown"), "1");
}

// Changes are written a moment later, the whole file at once; an area emptied leaves no file.
TEST(LocalStorage, ChangesAreWrittenAMomentLater)
{
    Testing::ManualClock clock;
    const std::string folder = Testing::TestEnvironment::makeTempDir("later");
    LocalStorage store(folder);
    auto area = store.area(address("http://ads.test/"));
    const std::string path = *store.filePath(address("http://ads.test/"));
    for (int i = 0; i < 50; ++i)
        area->setItem("k" + std::to_string(i), std::string(100, 'x'), nullptr, "");
    Testing::ManualClock::runMainPending();
    EXPECT_FALSE(std::filesystem::exists(path));
    clock.advanceAndRun(std::chrono::duration<double>(LocalStorage::WriteDelay).count());
    store.synchronize(); // waits for the queue's write
    LocalStorage reader(folder);
    EXPECT_EQ(reader.area(address("http://ads.test/"))->length(), 50u);
    area->clear(nullptr, "");
    store.synchronize();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What the store's files take in `folder`, all origins together, and how many there are.
std::pair<size_t, size_t> filesIn(const std::string& folder)
{
    size_t bytes = 0, files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bytes += size_t(entry.file_size());
        ++files;
    }
    return {bytes, files};
}

void setUsed(const std::string& path, std::chrono::hours ago)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - ago);
}

// All origins' files together keep within the home's bound from run to run: a change that would
// pass it removes the origins used least recently (a page's reading uses one, and its file keeps
// the time for the next run) whose areas no page holds, whole, in one line; when the origins held
// fill it, the change fails as past the quota.
TEST(LocalStorage, AllOriginsTogetherKeepWithinTheHomesBoundLeastRecentlyUsedGoFirst)
{
    Testing::LogCapture log;
    const std::string folder = Testing::TestEnvironment::makeTempDir("home");
    const std::string value(140, 'v'); // 157 bytes written down with its key, 1 item
    const size_t quota = 400, home = 500;
    {
        LocalStorage run(folder, quota, home);
        for (const char* origin : {"http://a.test/", "http://b.test/", "http://c.test/"})
            EXPECT_EQ(run.area(address(origin))->setItem("k", value, nullptr, ""),
                      StorageArea::Outcome::Changed);
    }
    LocalStorage probe(folder, quota, home);
    const auto path = [&](const char* origin) { return *probe.filePath(address(origin)); };
    setUsed(path("http://a.test/"), std::chrono::hours(3));
    setUsed(path("http://b.test/"), std::chrono::hours(2));
    setUsed(path("http://c.test/"), std::chrono::hours(1));
    {
        LocalStorage run(folder, quota, home);
        // b is read (used now); c is held by a page all along.
        EXPECT_EQ(*run.area(address("http://b.test/"))->item("k"), value);
        auto held = run.area(address("http://c.test/"));
        auto d = run.area(address("http://d.test/"));
        EXPECT_EQ(d->setItem("k", value, nullptr, ""), StorageArea::Outcome::Changed);
        const std::string removed = "LocalStorage: all origins' storage is kept within 0 MB: removed the "
                                    "storage of the origins used least recently, ";
        EXPECT_EQ(log.count(removed + "http_a.test_80.localstorage"), 1u)
            << ::testing::PrintToString(log.lines());
        // b's is let go now; next to go, though c was used less recently, as c is held.
        auto e = run.area(address("http://e.test/"));
        EXPECT_EQ(e->setItem("k", value, nullptr, ""), StorageArea::Outcome::Changed);
        EXPECT_EQ(log.count(removed + "http_b.test_80.localstorage"), 1u)
            << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.count(removed), 2u);
        // Every origin left is held: there is no room.
        auto f = run.area(address("http://f.test/"));
        EXPECT_EQ(f->setItem("k", value, nullptr, ""), StorageArea::Outcome::OverQuota);
        EXPECT_EQ(f->length(), 0u);
        EXPECT_EQ(held->length(), 1u);
    }
    EXPECT_LE(filesIn(folder).first, home);
    EXPECT_EQ(filesIn(folder).second, 3u);
    for (const char* gone : {"http://a.test/", "http://b.test/"})
        EXPECT_EQ(LocalStorage(folder, quota, home).area(address(gone))->length(), 0u) << gone;
}

// At the home's real bound: twelve new origins a run, each filling its quota, three runs; the home
// never holds more than its bound.
TEST(LocalStorage, TwelveFullOriginsARunKeepWithinFiftyMegabytes)
{
    Testing::LogCapture log;
    const std::string folder = Testing::TestEnvironment::makeTempDir("home");
    const std::string value(StorageQuotaBytes / 2 - 1, 'v');
    for (int run = 0; run < 3; ++run) {
        LocalStorage store(folder);
        for (int i = 0; i < 12; ++i) {
            auto area = store.area(address("http://ad" + std::to_string(run * 12 + i) + ".test/"));
            EXPECT_EQ(area->setItem("k", value, nullptr, ""), StorageArea::Outcome::Changed)
                << run << " " << i;
        }
        store.synchronize();
        EXPECT_LE(filesIn(folder).first, StorageHomeBytes) << run;
    }
    EXPECT_GE(log.count("LocalStorage: all origins' storage is kept within 50 MB: removed the storage of "),
              1u);
    EXPECT_LE(filesIn(folder).first, StorageHomeBytes);
}

struct DamagedFile {
    const char* name;
    std::string bytes;
};

class LocalStorageDamagedTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(LocalStorageDamagedTest, IsMovedAsideAndSaidOnceAndTheAreaStartsEmpty)
{
    Testing::LogCapture log;
    const std::string folder = Testing::TestEnvironment::makeTempDir("damaged");
    LocalStorage store(folder, 64);
    const std::string path = *store.filePath(address("http://ads.test/"));
    writeBytes(path, GetParam().bytes);
    auto area = store.area(address("http://ads.test/"));
    EXPECT_EQ(area->length(), 0u);
    EXPECT_EQ(log.count("LocalStorage: the storage file " + path + " could not be read: moved it aside to"),
              1u);
    auto aside = brokenBeside(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileBytes(aside[0]), GetParam().bytes) << "kept as it was";
    // The area works and is written anew.
    area->setItem("k", "v", nullptr, "");
    store.synchronize();
    EXPECT_EQ(*LocalStorage(folder).area(address("http://ads.test/"))->item("k"), "v");
}

const DamagedFile DamagedFiles[] = {
    {"NotOurs", "bplist00 something else"},
    {"Empty", ""},
    {"CutInAValue", "KLS1" + le32(1) + le32(1) + "k" + le32(5) + "vv"},
    {"MoreItemsThanItHolds", "KLS1" + le32(2) + le32(1) + "k" + le32(1) + "v"},
    {"BytesAfterItsItems", "KLS1" + le32(1) + le32(1) + "k" + le32(1) + "vX"},
    {"AKeyTwice", "KLS1" + le32(2) + le32(1) + "k" + le32(1) + "v" + le32(1) + "k" + le32(1) + "w"},
    {"PastTheQuota",
     "KLS1" + le32(1) + le32(1) + "k" + le32(32) + std::string(32, 'x')}, // 2 + 64 bytes of 64
    {"LargerThanAFullArea", "KLS1" + le32(0) + std::string(1 << 20, '\0')},
};

INSTANTIATE_TEST_SUITE_P(Files, LocalStorageDamagedTest, testing::ValuesIn(DamagedFiles),
                         [](const testing::TestParamInfo<DamagedFile>& info) { return info.param.name; });

// Pages whose client shares one sessionStorage, and says what their consoles say.
struct StorageClient : PageClient {
    std::shared_ptr<SessionStorage> session;
    std::vector<std::string> console;
    void pageRequestsNavigation(Page&, const std::string&, NavigationType, bool, bool) override {}
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page&, const std::string&, std::function<void(std::optional<std::string>)>) override {}
    std::shared_ptr<SessionStorage> pageSessionStorage(Page&) override { return session; }
    void pageConsoleMessage(Page&, std::string_view level, std::string_view text) override
    {
        console.push_back(std::string(level) + ": " + std::string(text));
    }
};

PageSettings storagePageSettings()
{
    PageSettings settings;
    settings.limits.script.seconds = 10.0; // no script here runs away: time enough for a busy machine
    settings.limits.script.memoryBytes = 32u << 20;
    return settings;
}

std::string evaluated(Page& page, const std::string& source)
{
    auto outcome = page.evaluate(source);
    EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
    return outcome.value;
}

struct PropertyRow {
    const char* name;
    const char* script;
    const char* value; // what headless Chromium answers on the same script
};

void PrintTo(const PropertyRow& row, std::ostream* out)
{
    *out << row.name;
}

void PrintTo(const DamagedFile& row, std::ostream* out)
{
    *out << row.name;
}

class StoragePropertiesTest : public testing::TestWithParam<PropertyRow> {};

// Items are the Storage object's properties as browsers let script use them; a name the
// interface (or Object) has stays the interface's.
TEST_P(StoragePropertiesTest, AnswersAsBrowsersDo)
{
    StorageClient client;
    Page page(client, storagePageSettings());
    page.load("", "http://127.0.0.1:8080/ad.html");
    for (const char* store : {"localStorage", "sessionStorage"}) {
        std::string script = std::string("var s = ") + store + "; s.clear(); " + GetParam().script;
        EXPECT_EQ(evaluated(page, script), GetParam().value) << store;
    }
}

const PropertyRow PropertyRows[] = {
    {"ItemsAsProperties", "s.b = '1'; s['a'] = 2; [s.a, typeof s.a, s.getItem('b'), s.length].join()",
     "2,string,1,2"},
    {"Listed",
     "s.setItem('b', 1); s.setItem('a', 2); Object.keys(s).sort().join() + ';' + JSON.stringify(s.key(2))",
     "a,b;null"},
    {"Stringified", "s.x = 'y'; JSON.stringify(s)", "{\"x\":\"y\"}"},
    {"MissingItems", "[s.zz, s.getItem('zz'), s[0], 'zz' in s].join()", ",,,false"},
    {"In", "s.a = 1; ['a' in s, 'getItem' in s, 'length' in s].join()", "true,true,true"},
    {"Deleted", "s.a = 1; delete s.a; [s.getItem('a'), s.length].join()", ",0"},
    {"LengthStaysTheInterfaces",
     "s.length = 9; [s.length, Storage.prototype.getItem.call(s, 'length')].join()", "0,"},
    {"AMethodsNameSetIsTheObjectsOwn",
     "s.getItem = 'x'; var t = typeof s.getItem; delete s.getItem; "
     "[t, typeof s.getItem, s.length].join()",
     "string,function,0"},
    {"AnItemNamedAsAMethodHidesNothing",
     "s.setItem('getItem', 'y'); [typeof s.getItem, s.getItem('getItem')].join()", "function,y"},
    {"KeyNumbers", "s.setItem('a', 1); [s.key(0), s.key(-1), s.key('0')].join()", "a,,a"},
    {"Interface", "[typeof Storage, s instanceof Storage, typeof s.setItem].join()",
     "function,true,function"},
};

INSTANTIATE_TEST_SUITE_P(Rows, StoragePropertiesTest, testing::ValuesIn(PropertyRows),
                         [](const testing::TestParamInfo<PropertyRow>& info) { return info.param.name; });

TEST(StorageBindings, ASetItemPastTheQuotaThrowsAndChangesNothing)
{
    StorageClient client;
    client.session = std::make_shared<SessionStorage>(256u << 10);
    Page page(client, storagePageSettings());
    page.load("", "http://127.0.0.1:8080/ad.html");
    evaluated(page, "var big = 'xxxxxxxx'; while (big.length < (1 << 16)) big += big;");
    // What the items hold counts against the page.
    const size_t before = page.memoryBytes();
    evaluated(page, "sessionStorage.setItem('one', big)");
    EXPECT_GE(page.memoryBytes(), before + (1u << 16));
    EXPECT_EQ(evaluated(page,
                        "var said = [];"
                        "for (var i = 0; i < 2; i++) try { sessionStorage.setItem('two', big + big) }"
                        " catch (e) { said.push(e.name + ' ' + e.code) }"
                        "try { sessionStorage.one = big + big + big } catch (e) { said.push(e.name) }"
                        "said.concat([sessionStorage.getItem('two'), sessionStorage.one.length]).join()"),
              "QuotaExceededError 22,QuotaExceededError 22,QuotaExceededError,,65536");
    size_t said = 0;
    for (const auto& line : client.console)
        said += line == "error: sessionStorage of http://127.0.0.1:8080 is full (it may hold 262144 bytes): "
                        "setItem refused";
    EXPECT_EQ(said, 1u) << "said once";
    const size_t full = page.memoryBytes();
    evaluated(page, "sessionStorage.clear()");
    EXPECT_LE(page.memoryBytes(), full - (1u << 16));
}

// The interfaces are made when first read, but they are the window's properties as browsers have
// them: there before, replaced by what script sets, not listed.
TEST(StorageBindings, TheInterfacesAreTheWindowsPropertiesAsAnyOther)
{
    StorageClient client;
    Page page(client, storagePageSettings());
    page.load("", "http://127.0.0.1:8080/ad.html");
    EXPECT_EQ(evaluated(page, "var listed = Object.keys(window).join(); var was = 'XMLHttpRequest' in window;"
                              "var mine = function () {}; XMLHttpRequest = mine;"
                              "[was, window.XMLHttpRequest === mine, typeof Storage, Storage === Storage,"
                              " /(^|,)(XMLHttpRequest|Storage)(,|$)/.test(listed)].join()"),
              "true,true,function,true,false");
}

TEST(StorageBindings, APageOfNoOriginOfItsOwnHasNoStorage)
{
    StorageClient client;
    Page page(client, storagePageSettings());
    page.load("", "about:blank");
    EXPECT_EQ(evaluated(page, "var n = []; try { localStorage } catch (e) { n.push(e.name) }"
                              "try { window.sessionStorage.length } catch (e) { n.push(e.name) } n.join()"),
              "SecurityError,SecurityError");
}

// As in browsers, pages opened from a file have both storages, one origin's for all of them.
TEST(StorageBindings, FilePagesHaveStorageSharedByAllFilePages)
{
    StorageClient client;
    client.session = std::make_shared<SessionStorage>();
    Page first(client, storagePageSettings()), second(client, storagePageSettings());
    first.load("", "file:///tmp/creative/ad.html");
    second.load("", "file:///home/other/page.html");
    evaluated(first, "localStorage.clear(); localStorage.cap = '2'; sessionStorage.seen = 'yes'");
    EXPECT_EQ(evaluated(second, "[localStorage.cap, sessionStorage.seen, localStorage.length].join()"),
              "2,yes,1");
}

// A change is heard at the windows of the other pages that use the area: the origin's for
// localStorage, those sharing the client's sessionStorage for it; never by the page that made it
// or by a page of another origin.
TEST(StorageBindings, AChangeIsHeardByTheOriginsOtherPages)
{
    StorageClient shared;
    shared.session = std::make_shared<SessionStorage>();
    StorageClient alone;
    Page maker(shared, storagePageSettings()), sibling(shared, storagePageSettings()),
        stranger(shared, storagePageSettings()), apart(alone, storagePageSettings());
    maker.load("", "http://127.0.0.1:8080/ad.html");
    sibling.load("", "http://127.0.0.1:8080/frame.html");
    stranger.load("", "http://127.0.0.1:9090/ad.html");
    apart.load("", "http://127.0.0.1:8080/other.html");
    const char* listen =
        "var heard = []; localStorage; sessionStorage;"
        "addEventListener('storage', function (e) { heard.push([e.key, e.oldValue, e.newValue, "
        "e.url, e.storageArea === localStorage ? 'local' : e.storageArea === sessionStorage ? "
        "'session' : '?'].join(' ')) });";
    for (Page* page : {&maker, &sibling, &stranger, &apart})
        evaluated(*page, listen);
    evaluated(maker, "localStorage.setItem('k', 'v'); localStorage.k = 'w'; sessionStorage.s = 1;"
                     "localStorage.removeItem('k'); sessionStorage.clear()");
    Foundation::RunLoop::main().runUntil([&] { return evaluated(sibling, "heard.length") == "5"; },
                                         std::chrono::seconds(5));
    EXPECT_EQ(evaluated(sibling, "heard.join('|')"), "k  v http://127.0.0.1:8080/ad.html local|"
                                                     "k v w http://127.0.0.1:8080/ad.html local|"
                                                     "s  1 http://127.0.0.1:8080/ad.html session|"
                                                     "k w  http://127.0.0.1:8080/ad.html local|"
                                                     "   http://127.0.0.1:8080/ad.html session");
    EXPECT_EQ(evaluated(apart, "heard.join('|')"), "k  v http://127.0.0.1:8080/ad.html local|"
                                                   "k v w http://127.0.0.1:8080/ad.html local|"
                                                   "k w  http://127.0.0.1:8080/ad.html local");
    EXPECT_EQ(evaluated(apart, "sessionStorage.length"), "0") << "its session is its client's own";
    for (Page* page : {&maker, &stranger})
        EXPECT_EQ(evaluated(*page, "heard.length"), "0");
    EXPECT_EQ(evaluated(stranger, "localStorage.length"), "0");
}

} // namespace StorageTesting
