// The resolution of an episode's voice-overs into playable files: against the demo site (pages in
// windows-1251 and UTF-8, too small files, https addresses), against a loopback site with broken
// and hostile pages, offline, and with two resolutions of one episode at once. What it recorded
// is read from the store file.
#include "app/Episode.h"
#include "app/EpisodeParseOperation.h"
#include "app/HumanReadableDataSizeHelper.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "app/tests/DataModelTestSupport.h"
#include "demo/DemoServer.h"
#include "demo/VideoSite.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/String.h"
#include "platform/network/NetworkError.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLProtocol.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using Demo::Catalogue;
using Foundation::Value;

namespace {

// Fails every page fetch whose address names the hash "offline" as a device without a network does.
class OfflineProtocol : public Foundation::URLProtocol {
public:
    using URLProtocol::URLProtocol;
    static bool canInitWithRequest(const Foundation::URLRequestPtr& request)
    {
        return request && request->url() &&
               Foundation::containsString(request->url()->absoluteString(), "hash=offline");
    }
    void startLoading() override
    {
        client()->didFailWithError(*this,
                                   CFNetwork::networkError(CFNetwork::ErrorDomainCFNetwork,
                                                           CFNetwork::ErrorNotConnectedToInternet,
                                                           "The Internet connection appears to be offline."));
    }
    void stopLoading() override {}
};

struct Voice {
    int32_t id;
    std::string name;
    bool active;
    std::string link;
};

class EpisodeParseOperationTest : public DataModelTesting::DataModelTest {
protected:
    void TearDown() override
    {
        EpisodeParseOperation::setStoresFileAddressesOverPlainHTTP(false);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        DataModelTest::TearDown();
    }

    void startDemo(bool httpsFiles = false)
    {
        auto started =
            Testing::startDemoPeer(demo, {.shows = 6, .seed = 5, .httpsFileAddresses = httpsFiles});
        ASSERT_TRUE(started);
        addresses = *started;
    }

    // The episode with its voice-overs, saved to the store from the main thread's context.
    std::shared_ptr<Episode> storeEpisode(int32_t number, const std::vector<Voice>& voices)
    {
        auto context = DataStackContext::DS_defaultContext();
        auto episode = context->insertNewObject<Episode>(Episode::EntityName);
        episode->setParentId(1001);
        episode->setSeasonNumber(1);
        episode->setEpisodeNumber(number);
        episode->setLanguagesWasStored(true);
        for (const Voice& voice : voices) {
            auto language = context->insertNewObject<Language>(Language::EntityName);
            language->setBackendId(voice.id);
            language->setArtworkType(1);
            language->setLanguageName(voice.name);
            language->setIsActive(voice.active);
            language->setVkLink(voice.link);
            episode->addLanguagesObject(language);
        }
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
        return episode;
    }

    // The demo episode's voice-overs as the details import stores them, pages on the TLS listener.
    std::vector<Voice> demoVoices(const Catalogue::Place& episode) const
    {
        std::vector<Voice> voices;
        for (const Catalogue::VoiceOver& voice : episode.episode->voiceOvers) {
            Catalogue::Place place = episode;
            place.voiceOver = &voice;
            voices.push_back({int32_t(voice.id), Foundation::uppercase(voice.language), voice.active,
                              Demo::VideoSite::embedURL(addresses.tlsBaseURL, place)});
        }
        return voices;
    }

    // A demo episode whose page is (or is not) in windows-1251 and that has usable files.
    Catalogue::Place demoEpisode(bool windows1251) const
    {
        auto unusable = demo.catalogue().unusableEpisode();
        for (const Catalogue::Show& show : demo.catalogue().shows())
            for (const Catalogue::Season& season : show.seasons)
                for (const Catalogue::Episode& episode : season.episodes)
                    if (episode.windows1251Page == windows1251 && !episode.voiceOvers.empty() &&
                        (!unusable || unusable->episode != &episode))
                        return {&show, &season, &episode, nullptr};
        ADD_FAILURE() << "the demo catalogue has no such episode";
        return {};
    }

    // The Quality rows a voice-over of the demo should get: "langId|name|address|size|bytes".
    static std::vector<std::string> expectedRows(const Catalogue::VoiceOver& voice,
                                                 const std::string& fileBase)
    {
        static const char* names[] = {"(0)Плохое", "(1)Низкое", "(2)Среднее", "(3)Высокое"};
        std::vector<std::string> rows;
        for (size_t i = 1; i < 4; ++i)
            if (voice.fileSizes[i] >= Catalogue::UsableFileSize)
                rows.push_back(std::to_string(voice.id) + "|" + names[i] + "|" +
                               Demo::VideoSite::fileURL(fileBase, voice, i) + "|" +
                               HumanReadableDataSizeHelper::humanReadableSizeFromBytes(
                                   Value(double(voice.fileSizes[i])), true, false) +
                               "|" + std::to_string(voice.fileSizes[i]));
        return rows;
    }

    std::vector<std::string> qualityRows(int32_t langId)
    {
        return rawRows(
            "SELECT q.langId, q.qualityName, q.directURL, q.fileSize, CAST(q.fileBytes AS INTEGER) "
            "FROM Quality q JOIN Language l ON l._pk = q.language WHERE l.backendId = " +
            std::to_string(langId) + " ORDER BY q.qualityName");
    }
    // "parseError|parseNetworkError" of a voice-over.
    std::string languageState(int32_t backendId)
    {
        auto rows = rawRows("SELECT parseError, parseNetworkError FROM Language WHERE backendId = " +
                            std::to_string(backendId));
        return rows.empty() ? "missing" : rows.front();
    }

    // Runs the operations on queues of their own and waits for every completion block.
    bool resolve(const std::vector<std::shared_ptr<EpisodeParseOperation>>& operations)
    {
        auto finished = std::make_shared<std::atomic<size_t>>(0);
        std::vector<std::shared_ptr<Foundation::OperationQueue>> queues;
        for (const auto& operation : operations) {
            operation->setCompletionBlock([finished] { ++*finished; });
            queues.push_back(Foundation::OperationQueue::create());
        }
        for (size_t i = 0; i < operations.size(); ++i)
            queues[i]->addOperation(operations[i]);
        return ServerTesting::runMainUntil([&] { return *finished == operations.size(); },
                                           std::chrono::seconds(60));
    }
    bool resolve(const std::shared_ptr<Episode>& episode)
    {
        return resolve({std::make_shared<EpisodeParseOperation>(episode, 0)});
    }

    Demo::DemoServer demo;
    Demo::DemoServer::Addresses addresses;
};

TEST_F(EpisodeParseOperationTest, DemoPagesInBothCharsetsBecomeQualityRows)
{
    startDemo();
    for (bool windows1251 : {true, false}) {
        Catalogue::Place place = demoEpisode(windows1251);
        ASSERT_TRUE(place.episode);
        std::vector<Voice> voices = demoVoices(place);
        auto episode = storeEpisode(place.episode->number, voices);
        ASSERT_TRUE(resolve(episode));

        for (const Catalogue::VoiceOver& voice : place.episode->voiceOvers) {
            SCOPED_TRACE(voice.id);
            std::vector<std::string> expected = expectedRows(voice, addresses.baseURL);
            if (!voice.active) {
                EXPECT_TRUE(qualityRows(int32_t(voice.id)).empty());
                EXPECT_EQ(languageState(int32_t(voice.id)), "NULL|NULL");
                continue;
            }
            EXPECT_EQ(qualityRows(int32_t(voice.id)), expected) << (windows1251 ? "windows-1251" : "utf-8");
            EXPECT_EQ(languageState(int32_t(voice.id)), expected.empty() ? "1|0" : "0|0");

            // The main thread's context took the rows in from the save.
            auto language = JCFetchRequest<Language>::fetchOneObjectWithPredicate(
                CoreData::Predicate::predicateWithFormat("backendId == %d", int32_t(voice.id)));
            ASSERT_TRUE(language);
            EXPECT_EQ(language->sortedQualities().size(), expected.size());
            EXPECT_EQ(language->parseError(), expected.empty());
        }
    }
}

TEST_F(EpisodeParseOperationTest, FilesBelowTheThresholdLeaveTheLanguageUnavailable)
{
    startDemo();
    std::optional<Catalogue::Place> unusable = demo.catalogue().unusableEpisode();
    ASSERT_TRUE(unusable);
    auto episode = storeEpisode(unusable->episode->number, demoVoices(*unusable));
    ASSERT_TRUE(resolve(episode));
    for (const Catalogue::VoiceOver& voice : unusable->episode->voiceOvers) {
        if (voice.active) {
            EXPECT_EQ(languageState(int32_t(voice.id)), "1|0") << voice.id;
        }
    }
    EXPECT_EQ(count("SELECT count(*) FROM Quality"), 0);
}

TEST_F(EpisodeParseOperationTest, FilesKeepTheirSchemeUnlessPlainHttpIsAskedForAndRowsAreUpdatedInPlace)
{
    startDemo(true);
    Catalogue::Place place = demoEpisode(true);
    ASSERT_TRUE(place.episode);
    auto episode = storeEpisode(place.episode->number, demoVoices(place));
    const Catalogue::VoiceOver* voice = nullptr;
    for (const Catalogue::VoiceOver& v : place.episode->voiceOvers)
        if (v.active && !expectedRows(v, "").empty() && !voice)
            voice = &v;
    ASSERT_TRUE(voice);

    ASSERT_TRUE(resolve(episode));
    std::vector<std::string> overTls = expectedRows(*voice, addresses.tlsBaseURL);
    EXPECT_EQ(qualityRows(int32_t(voice->id)), overTls);
    int rows = count("SELECT count(*) FROM Quality");

    EpisodeParseOperation::setStoresFileAddressesOverPlainHTTP(true);
    ASSERT_TRUE(resolve(episode));
    std::vector<std::string> downgraded;
    for (const std::string& row : overTls)
        downgraded.push_back(Foundation::replaceOccurrences(row, "https://", "http://"));
    EXPECT_EQ(qualityRows(int32_t(voice->id)), downgraded);
    EXPECT_EQ(count("SELECT count(*) FROM Quality"), rows);
}

TEST_F(EpisodeParseOperationTest, OfflineMarksTheLanguageAndEveryLaterOne)
{
    startDemo();
    Catalogue::Place place = demoEpisode(false);
    ASSERT_TRUE(place.episode);
    std::optional<Voice> online;
    for (const Voice& voice : demoVoices(place))
        for (const Catalogue::VoiceOver& v : place.episode->voiceOvers)
            if (v.id == voice.id && v.active && !expectedRows(v, "").empty() && !online)
                online = voice;
    ASSERT_TRUE(online);
    const std::string offlineLink = "https://127.0.0.1:9/video_ext.php?oid=1&id=2&hash=offline";
    auto protocol = Foundation::URLProtocol::classOf<OfflineProtocol>("OfflineProtocol");
    Foundation::URLProtocol::registerClass(protocol);

    // "RU" is resolved first: online, then offline.
    auto first = storeEpisode(101, {{7, "EN", true, offlineLink}, {11, "RU", true, online->link}});
    ASSERT_TRUE(resolve(first));
    EXPECT_EQ(languageState(11), "0|0");
    EXPECT_EQ(languageState(7), "1|-1009");

    // Offline first: the flag stays for the rest of the run, even for a page that loads.
    auto second = storeEpisode(102, {{8, "RU", true, offlineLink}, {12, "EN", true, online->link}});
    ASSERT_TRUE(resolve(second));
    EXPECT_EQ(languageState(8), "1|-1009");
    EXPECT_EQ(languageState(12), "0|-1009");
    EXPECT_EQ(qualityRows(12).size(), qualityRows(11).size());
    Foundation::URLProtocol::unregisterClass(protocol);
}

TEST_F(EpisodeParseOperationTest, TwoResolutionsOfOneEpisodeDoNotDuplicateRows)
{
    startDemo();
    Catalogue::Place place = demoEpisode(true);
    ASSERT_TRUE(place.episode);
    auto episode = storeEpisode(place.episode->number, demoVoices(place));
    size_t expected = 0;
    for (const Catalogue::VoiceOver& voice : place.episode->voiceOvers)
        if (voice.active)
            expected += expectedRows(voice, addresses.baseURL).size();
    ASSERT_GT(expected, 0u);

    ASSERT_TRUE(resolve({std::make_shared<EpisodeParseOperation>(episode, 0),
                         std::make_shared<EpisodeParseOperation>(episode, 0),
                         std::make_shared<EpisodeParseOperation>(episode, 0)}));
    EXPECT_EQ(count("SELECT count(*) FROM Quality"), int(expected));
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT langId, qualityName FROM Quality GROUP BY 1, 2 "
                    "HAVING count(*) > 1)"),
              0);
}

// A loopback site: one good page, pages that must give nothing, and files of chosen sizes.
class LoopbackSiteTest : public EpisodeParseOperationTest {
protected:
    void SetUp() override
    {
        EpisodeParseOperationTest::SetUp();
        // Started first: the good page names the files by the port it got.
        ASSERT_TRUE(site.start());
        const std::string files = site.url("/files/clip");
        const std::string good = "<html><head><title>Серия 1</title></head><body><video>"
                                 "<source src=\"" +
                                 Foundation::replaceOccurrences(files, "/", "\\/") +
                                 ".360.mp4\" type=\"video/mp4\"></video></body></html>";
        struct Page {
            std::string path;
            int status;
            std::string contentType;
            std::string body;
        };
        const std::vector<Page> pages = {
            {"/embed/good", 200, "text/html; charset=windows-1251",
             Foundation::encodeCharset(good, "windows-1251").value_or("")},
            {"/embed/no-charset", 200, "text/html", good},
            {"/embed/unknown-charset", 200, "text/html; charset=x-nothing", good},
            {"/embed/not-found", 404, "text/html; charset=utf-8", good},
            {"/embed/empty", 200, "text/html; charset=utf-8", ""},
            {"/embed/marker-only", 200, "text/html; charset=utf-8", "<source src="},
            {"/embed/mp4-first", 200, "text/html; charset=utf-8", "a.mp4 " + good},
            {"/embed/tiny", 200, "text/html; charset=utf-8", "<source src=\"a.mp4\">"},
            {"/embed/file-scheme", 200, "text/html; charset=utf-8",
             "<source src=\"file:///etc/clip.360.mp4\">"},
        };
        for (const Page& page : pages)
            site.on("GET", page.path, [page](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                response.status = page.status;
                response.setBody(page.body, page.contentType);
            });
        auto file = [](uint64_t size) {
            return [size](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                response.setGeneratedBody(
                    size, [](uint64_t, char* out, size_t length) { std::fill(out, out + length, 'v'); });
            };
        };
        site.on("HEAD", "/files/clip.240.mp4", file(50'000'000));
        site.on("HEAD", "/files/clip.360.mp4", file(5'120'000));
        site.on("HEAD", "/files/clip.480.mp4", file(5'119'999));
    }

    std::string link(const std::string& path) { return site.url(path) + "?oid=1&id=2&hash=h"; }

    Testing::HttpServer site;
};

TEST_F(LoopbackSiteTest, ProbesTheLargerSizesWithTheTabletAgentAndAcceptsFromTheThreshold)
{
    auto episode = storeEpisode(1, {{1, "RU", true, link("/embed/good")}});
    const auto before = int64_t(Foundation::Clock::now());
    ASSERT_TRUE(resolve(episode));

    EXPECT_EQ(qualityRows(1),
              std::vector<std::string>{"1|(1)Низкое|" + site.url("/files/clip.360.mp4") + "|5 мб|5120000"});
    EXPECT_EQ(languageState(1), "0|0");

    std::vector<Testing::HttpRequest> requests = site.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/embed/good");
    EXPECT_EQ(requests[0].queryValue("hash"), "h");
    int64_t rand = std::stoll(requests[0].queryValue("rand"));
    EXPECT_GE(rand, before);
    EXPECT_LE(rand, int64_t(Foundation::Clock::now()));
    const std::vector<std::string> probed = {"/files/clip.360.mp4", "/files/clip.480.mp4",
                                             "/files/clip.720.mp4"};
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "HEAD");
        EXPECT_EQ(requests[i].path, probed[i - 1]);
    }
    for (const Testing::HttpRequest& request : requests)
        EXPECT_EQ(request.header("User-Agent"), EpisodeParseOperation::UserAgent) << request.path;
}

TEST_F(LoopbackSiteTest, PagesThatGiveNoAddressMakeNoProbes)
{
    const std::vector<std::string> paths = {"/embed/no-charset", "/embed/unknown-charset", "/embed/not-found",
                                            "/embed/empty",      "/embed/marker-only",     "/embed/mp4-first",
                                            "/embed/tiny",       "/embed/file-scheme",     "/embed/missing"};
    std::vector<Voice> voices;
    for (size_t i = 0; i < paths.size(); ++i)
        voices.push_back({int32_t(i + 1), "L" + std::to_string(i), true, link(paths[i])});
    auto episode = storeEpisode(1, voices);
    ASSERT_TRUE(resolve(episode));

    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(languageState(int32_t(i + 1)), "1|0") << paths[i];
    EXPECT_EQ(count("SELECT count(*) FROM Quality"), 0);
    for (const Testing::HttpRequest& request : site.requests())
        EXPECT_EQ(request.method, "GET") << request.path;
    EXPECT_EQ(site.requestCount(), paths.size());
}

TEST_F(LoopbackSiteTest, AnOperationMadeFromAnObjectIDResolvesNothing)
{
    auto episode = storeEpisode(1, {{1, "RU", true, link("/embed/good")}});
    auto operation = std::make_shared<EpisodeParseOperation>(episode->objectID(), 3);
    EXPECT_EQ(operation->index(), 3);
    EXPECT_FALSE(operation->currentEpisodeObj());
    ASSERT_TRUE(resolve({operation}));
    EXPECT_EQ(site.requestCount(), 0u);
    EXPECT_EQ(languageState(1), "NULL|NULL");
}

TEST(EpisodePageParseTest, CutsTheFirstSourceIntoFourSizes)
{
    using Links = std::optional<std::vector<std::string>>;
    auto sizes = [](const std::string& head, const std::string& tail) {
        return Links({head + "240" + tail, head + "360" + tail, head + "480" + tail, head + "720" + tail});
    };
    struct Case {
        std::string page;
        Links links;
    };
    const Case cases[] = {
        {"<video><source src=\"http://v.test/a/b.360.mp4\" type=\"video/mp4\"></video>",
         sizes("http://v.test/a/b.", ".mp4")},
        {"Серия <source src='https:\\/\\/v.test\\/x\\/clip.720.mp4'>",
         sizes("https://v.test/x/clip.", ".mp4")},
        // The first marker and the first ".mp4" of the whole page.
        {"<source src=\"http://v.test/one.480.mp4\"><source src=\"http://v.test/two.360.mp4\">",
         sizes("http://v.test/one.", ".mp4")},
        {"", std::nullopt},
        {"<source src=", std::nullopt},
        {"<source src=\".mp4", std::nullopt},
        {"<source src=\"a.mp4\">", std::nullopt},
        {"<source src=\"360.mp4\">", std::nullopt},
        {"clip.mp4 <source src=\"http://v.test/b.360.mp4\">", std::nullopt},
        {"<source src=\"http://v.test/b.360.webm\">", std::nullopt},
        {"<source src=\"file:///etc/passwd.360.mp4\">", std::nullopt},
        {"<source src=\"javascript:alert(1)//.360.mp4\">", std::nullopt},
        {"<source src=\"ftp://v.test/b.360.mp4\">", std::nullopt},
        {"<source src=http://v.test/b.360.mp4>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EpisodeParseOperation::directLinksFromResonse(c.page), c.links) << c.page;
}

} // namespace
