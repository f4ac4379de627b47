// Show and episode details: the one-hour freshness record on the manual clock, the season import
// (episodes the answer no longer lists are deleted), the voice-over import, the delegate calls,
// the embed address with its escaping, and the road from the demo server's details answers.
#include "app/Artwork.h"
#include "app/Episode.h"
#include "app/Helper.h"
#include "app/Language.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/UpdateCacheModel.h"
#include "app/tests/DataModelTestSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

using namespace DataModelTesting;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

struct ShowPage : DataModelTVShowDelegate {
    explicit ShowPage(bool implemented) : implemented(implemented) {}
    bool implementsTvShowInfoUpdated() const override { return implemented; }
    void tvShowInfoUpdated(const Value& tvShowId) override { heard("updated", tvShowId); }
    void tvShowInfoForLatestEpisodeUpdated(const Value& tvShowId) override { heard("latest", tvShowId); }
    void heard(const std::string& call, const Value& tvShowId)
    {
        calls.push_back(call + " " + tvShowId.stringValue());
        onMainThread = onMainThread && Foundation::Thread::isMainThread();
    }

    bool implemented;
    std::vector<std::string> calls;
    bool onMainThread = true;
};

class DataModelDetailsTest : public DataModelTest {
protected:
    void SetUp() override
    {
        DataModelTest::SetUp();
        DataStack::saveWithBlockAndWait([](const DataStack::Context& context) {
            auto show = context->insertNewObject<Artwork>(Artwork::EntityName);
            show->setBackendId(10);
            show->setType(1);
            show->setTitle("Подмена");
        });
        model->setTvShowDelegate(page);
    }

    // Imports a show-details answer for show 10 and waits for the delegate.
    void importSeason(int season, const Dictionary& answer, int showId = 10)
    {
        size_t heard = page->calls.size();
        model->updateTVShowWithId(Value(showId), answer, Value(season));
        ASSERT_TRUE(ServerTesting::runMainUntil([&] { return page->calls.size() > heard; }));
    }

    std::vector<std::string> episodes() const
    {
        return rawRows("SELECT e.parentId, e.seasonNumber, e.episodeNumber, e.title, e.thumbURL, s.number "
                       "FROM Episode e LEFT JOIN Season s ON s._pk = e.season ORDER BY 1, 2, 3");
    }

    // Imports an episode-details answer for show 10, season 2, episode 3; the completion's answers.
    std::vector<bool> importVoiceOvers(const Dictionary& answer)
    {
        std::vector<bool> results;
        model->updateEpisodeDetailsWithTVShowId(Value(10), Value(2), Value(3), answer,
                                                [&](bool saved) { results.push_back(saved); });
        EXPECT_TRUE(ServerTesting::runMainUntil([&] { return !results.empty(); }));
        ServerTesting::settleMain();
        return results;
    }

    std::shared_ptr<ShowPage> page = std::make_shared<ShowPage>(true);
};

Dictionary voiceOver(int id, bool active, const char* lang, int64_t apple, const char* hash)
{
    return Dictionary{{"id", id},       {"active", active}, {"lang", lang},
                      {"apple", apple}, {"harlund", 7000},  {"microsoft", hash}};
}

TEST(UpdateCacheModelTest, ASeasonIsFreshForAnHourAfterItsImport)
{
    Testing::ManualClock clock;
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(5), Value(1)));
    EXPECT_FALSE(UpdateCacheModel::tvShowWasUpdated(Value(5), Value(1)));

    UpdateCacheModel::tvShowUpdated(Value(5), Value(1));
    clock.advance(60);
    UpdateCacheModel::tvShowUpdated(Value(5), Value(2));
    clock.advance(3599 - 60);
    EXPECT_FALSE(UpdateCacheModel::needUpdateForTVShowId(Value(5), Value(1)));
    clock.advance(1);
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(5), Value(1)));
    EXPECT_FALSE(UpdateCacheModel::needUpdateForTVShowId(Value(5), Value(2)));
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(5), Value(3)));
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(6), Value(1)));
    clock.advance(24 * 3600);
    EXPECT_TRUE(UpdateCacheModel::tvShowWasUpdated(Value(5), Value(1)));
    EXPECT_TRUE(UpdateCacheModel::tvShowWasUpdated(Value(5), Value(2)));

    // Stored as show text to season text to date, both seasons kept.
    Dictionary record = ServerTesting::defaultsOnDisk()[kTVShowUpdatesKey].dictionary();
    EXPECT_EQ(record["5"].dictionary().keys(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(record["5"]["1"], Value(Foundation::Date(1700000000.0)));

    EXPECT_FALSE(UpdateCacheModel::movieWasUpdated(Value(5)));
    EXPECT_TRUE(UpdateCacheModel::needUpdateForMovieId(Value(5)));
    UpdateCacheModel::movieUpdated(Value(5));
    clock.advance(3600);
    EXPECT_TRUE(UpdateCacheModel::movieWasUpdated(Value(5)));
    EXPECT_TRUE(UpdateCacheModel::needUpdateForMovieId(Value(5)));
}

TEST_F(DataModelDetailsTest, ASeasonImportReplacesTheSeasonsEpisodesAndRecordsItsFreshness)
{
    Testing::ManualClock clock;
    importSeason(1, Dictionary{{"thumbs", Dictionary{{"1", "s1e1.png"}}}});
    importSeason(2, Dictionary{{"thumbs", Dictionary{{"1", "a.png"}, {"2", "b.png"}, {"3", "c.png"}}}});
    clock.advance(10);
    importSeason(2, Dictionary{{"description", "Описание"},
                               {"banner", "banner.png"},
                               {"titles", Dictionary{{"1", "Пилот"}}},
                               {"thumbs", Dictionary{{"1", "a2.png"}, {"2", "b2.png"}}}});
    EXPECT_EQ(episodes(), (std::vector<std::string>{"10|1|1|NULL|s1e1.png|1", "10|2|1|Пилот|a2.png|2",
                                                    "10|2|2|NULL|b2.png|2"}));
    EXPECT_EQ(rawRows("SELECT descr, bannerURL FROM Artwork"),
              std::vector<std::string>{"Описание|banner.png"});
    EXPECT_EQ(
        count("SELECT count(*) FROM Season s JOIN Artwork a ON a._pk = s.artworks WHERE a.backendId = 10"),
        2);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"updated 10", "updated 10", "updated 10"}));
    EXPECT_TRUE(page->onMainThread);
    clock.advance(3599);
    EXPECT_FALSE(UpdateCacheModel::needUpdateForTVShowId(Value(10), Value(2)));
    clock.advance(1);
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(10), Value(2)));

    // The list forms give episode 0; an answer without stills leaves the episodes alone.
    importSeason(0, Dictionary{{"titles", Foundation::Array{Value("Спецвыпуск")}},
                               {"thumbs", Foundation::Array{Value("zero.png"), Value("ignored.png")}}});
    importSeason(2, Dictionary{{"description", "Новое"}, {"thumbs", Foundation::Array{}}});
    EXPECT_EQ(episodes(), (std::vector<std::string>{"10|0|0|Спецвыпуск|zero.png|0", "10|1|1|NULL|s1e1.png|1",
                                                    "10|2|1|Пилот|a2.png|2", "10|2|2|NULL|b2.png|2"}));
    EXPECT_EQ(rawRows("SELECT descr, bannerURL FROM Artwork"), std::vector<std::string>{"Новое|NULL"});
    EXPECT_FALSE(UpdateCacheModel::needUpdateForTVShowId(Value(10), Value(2)));
}

TEST_F(DataModelDetailsTest, AnUnknownShowIsDroppedAndTheDelegateIsToldAsItCanBe)
{
    importSeason(1, Dictionary{{"thumbs", Dictionary{{"1", "a.png"}}}}, 99);
    EXPECT_EQ(count("SELECT count(*) FROM Episode"), 0);
    EXPECT_FALSE(UpdateCacheModel::tvShowWasUpdated(Value(99), Value(1)));

    model->updateTVShowForLatestEpisodeWithId(Value(10), Dictionary{}, Value(1));
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return page->calls.size() == 2; }));
    EXPECT_EQ(page->calls.back(), "latest 10");

    Testing::LogCapture log;
    auto silent = std::make_shared<ShowPage>(false);
    model->setTvShowDelegate(silent);
    model->updateTVShowWithId(Value(10), Dictionary{}, Value(1));
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return log.contains("Do not respond"); }));
    EXPECT_TRUE(silent->calls.empty());
}

// The one delegate is the page that loaded last; each import's own completion still reaches the
// page that asked, after the delegate, on the main thread, once the answer is in the store.
TEST_F(DataModelDetailsTest, EachImportsCompletionRunsAfterTheDelegateWhateverTheDelegateIs)
{
    std::vector<std::string> completions;
    auto stored = [&](const char* which) {
        return [&, which] {
            bool inStore = count("SELECT count(*) FROM Episode WHERE seasonNumber = 1") == 1;
            completions.push_back(std::string(which) + (inStore ? " stored" : " not stored") +
                                  (Foundation::Thread::isMainThread() ? " on main" : " off main") +
                                  ", delegate told " + std::to_string(page->calls.size()));
        };
    };
    // One import at a time: two imports under way save in the background in either order.
    model->updateTVShowWithId(Value(10), Dictionary{{"thumbs", Dictionary{{"1", "a.png"}}}}, Value(1),
                              stored("details"));
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return completions.size() == 1; }));
    model->updateTVShowForLatestEpisodeWithId(Value(10), Dictionary{}, Value(2), stored("latest"));
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return completions.size() == 2; }));
    EXPECT_EQ(completions, (std::vector<std::string>{"details stored on main, delegate told 1",
                                                     "latest stored on main, delegate told 2"}));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"updated 10", "latest 10"}))
        << "the delegate still hears";
}

TEST_F(DataModelDetailsTest, VoiceOversTheAnswerNoLongerListsAreWithdrawn)
{
    Helper::setVideoSiteHost("video.test:8443");
    EXPECT_EQ(
        importVoiceOvers(Dictionary{{"data", Foundation::Array{voiceOver(11, true, "ru", 500, "h11"),
                                                               voiceOver(13, true, "en", 500, "h13")}}}),
        std::vector<bool>{true});
    EXPECT_EQ(
        importVoiceOvers(Dictionary{{"data", Foundation::Array{voiceOver(11, true, "ru", 500, "h11"),
                                                               voiceOver(12, false, "ua", 500, "h12")}}}),
        std::vector<bool>{true});
    EXPECT_EQ(
        rawRows("SELECT l.backendId, l.isActive, l.languageName, l.artworkType, e.episodeNumber, "
                "e.languagesWasStored FROM Language l LEFT JOIN Episode e ON e._pk = l.episode ORDER BY 1"),
        (std::vector<std::string>{"11|1|RU|1|3|1", "12|0|UA|1|3|1", "13|0|EN|1|3|1"}));
    EXPECT_EQ(rawRows("SELECT vkLink FROM Language WHERE backendId = 11"),
              std::vector<std::string>{"https://video.test:8443/video_ext.php?oid=515&id=7015&hash=h11"});

    // No usable list: answered once with false, nothing changes.
    for (const Dictionary& unusable :
         {Dictionary{{"data", Foundation::Array{}}}, Dictionary{{"data", "x"}}, Dictionary{}}) {
        EXPECT_EQ(importVoiceOvers(unusable), std::vector<bool>{false});
    }
    EXPECT_EQ(count("SELECT count(*) FROM Language WHERE isActive = 1"), 1);
}

TEST(HelperTest, TheEmbedAddressSumsIn64BitsAndEscapesItsQueryValues)
{
    ASSERT_TRUE(Helper::setVideoSiteHost("127.0.0.1:9443"));
    struct Case {
        Dictionary entry;
        int64_t show, season, episode;
        const char* expected;
    };
    const Case cases[] = {
        {Dictionary{{"apple", 500}, {"harlund", 900}, {"microsoft", "abc"}}, 10, 2, 3,
         "https://127.0.0.1:9443/video_ext.php?oid=515&id=915&hash=abc"},
        {Dictionary{{"apple", int64_t(3000000000)}, {"harlund", "4294967296"}, {"microsoft", "f0"}}, 1, 1, 1,
         "https://127.0.0.1:9443/video_ext.php?oid=3000000003&id=4294967299&hash=f0"},
        {Dictionary{{"apple", -20}, {"harlund", 0}, {"microsoft", "a&b=c#d e/ф"}}, 1, 0, 0,
         "https://127.0.0.1:9443/video_ext.php?oid=-19&id=1&hash=a%26b%3Dc%23d%20e%2F%D1%84"},
        {Dictionary{{"apple", 1}}, 0, 0, 0, "https://127.0.0.1:9443/video_ext.php?oid=1&id=0&hash="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Helper::episodeVKLink(Value(c.entry), Value(c.show), Value(c.season), Value(c.episode)),
                  c.expected);

    for (const char* bad : {"evil.test/path", "user@evil.test", "evil.test?x=1", "", "a b"})
        EXPECT_FALSE(Helper::setVideoSiteHost(bad)) << bad;
    EXPECT_EQ(Helper::videoSiteHost(), "127.0.0.1:9443");
}

TEST_F(DataModelDetailsTest, TheLibraryTitleNamesTheShowAndTheSeason)
{
    importVoiceOvers(Dictionary{{"data", Foundation::Array{voiceOver(11, true, "ru", 1, "h")}}});
    // On the main thread, in the default context.
    auto language = JCFetchRequest<Language>::fetchOneObjectWithPredicate(
        CoreData::Predicate::predicateWithFormat("backendId == %d", 11));
    ASSERT_TRUE(language);
    std::string title = Helper::artworkTitleForLanguage(language);
    EXPECT_EQ(title, "Подмена - Сезон 2");
}

// The details as the demo server answers them, through the model's own server.
TEST_F(DataModelDetailsTest, TheDemoServersDetailsFillASeasonAndItsVoiceOvers)
{
    Demo::DemoServer demo;
    Demo::DemoServer::Options options;
    options.shows = 3;
    options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
    auto started = demo.start(options);
    ASSERT_TRUE(started);
    SettingsManager::storeSettings(Dictionary{{"srv", started->baseURL}});
    Helper::setVideoSiteHost(demo.videoSiteHost());
    ASSERT_TRUE(runUpdate());

    const auto& show = demo.catalogue().shows().front();
    const auto& season = *show.season(1);
    ServerTesting::Answer details;
    model->server()->requestTVshowDetailsForId(Value(show.id), Value(1), true, details.handler());
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return details.arrived(); }));
    ASSERT_TRUE(details.response);
    page->calls.clear();
    model->updateTVShowWithId(Value(show.id), *details.response, Value(1));
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !page->calls.empty(); }));
    EXPECT_EQ(count("SELECT count(*) FROM Episode WHERE parentId = " + std::to_string(show.id)),
              int(season.episodes.size()));
    EXPECT_FALSE(UpdateCacheModel::needUpdateForTVShowId(Value(show.id), Value(1)));

    const auto& episode = season.episodes.front();
    ServerTesting::Answer voices;
    model->server()->requestEpisodeDetailsForTVShow(Value(show.id), Value(1), Value(episode.number),
                                                    voices.handler());
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return voices.arrived(); }));
    ASSERT_TRUE(voices.response);
    bool saved = false;
    model->updateEpisodeDetailsWithTVShowId(Value(show.id), Value(1), Value(episode.number), *voices.response,
                                            [&](bool result) { saved = result; });
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return saved; }));
    const auto& voice = episode.voiceOvers.front();
    int64_t numbers = show.id + 1 + episode.number;
    EXPECT_EQ(rawRows("SELECT vkLink FROM Language WHERE backendId = " + std::to_string(voice.id)),
              std::vector<std::string>{"https://" + demo.videoSiteHost() +
                                       "/video_ext.php?oid=" + std::to_string(voice.apple + numbers) +
                                       "&id=" + std::to_string(voice.harlund + numbers) +
                                       "&hash=" + voice.hash});
}

} // namespace
