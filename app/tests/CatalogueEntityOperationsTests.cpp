#include "CatalogueStoreTestSupport.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <fstream>

using namespace CatalogueTest;
using Foundation::Value;

namespace {

struct VoiceFacts {
    std::string name;
    bool active;
    bool secondHost = false;
};

std::vector<std::string> names(const std::vector<std::shared_ptr<Language>>& languages)
{
    std::vector<std::string> out;
    for (const auto& language : languages)
        out.push_back(language->languageName());
    return out;
}

class CatalogueOperationsTest : public CatalogueStoreTest {
protected:
    std::shared_ptr<Language> voice(const VoiceFacts& v)
    {
        auto language = insert<Language>();
        language->setBackendId(++m_nextId);
        language->setLanguageName(v.name);
        language->setIsActive(v.active);
        if (v.secondHost)
            language->setFromExUa(true);
        return language;
    }

    int m_nextId = 0;
};

} // namespace

TEST_F(CatalogueOperationsTest, SeasonNumberToView)
{
    struct Case {
        std::optional<int> lastViewed;
        std::optional<int> seasonsCount;
        std::optional<int32_t> expected;
    };
    const std::vector<Case> cases{
        {0, 5, 5},                       // never opened: the last season
        {std::nullopt, 5, 5},            // never set counts as 0
        {-1, 5, 0},                      // season 0
        {3, 5, 3},                       //
        {0, std::nullopt, std::nullopt}, // never opened, no season count
        {7, std::nullopt, 7},
    };
    for (const auto& c : cases) {
        auto show = insert<Artwork>();
        if (c.lastViewed)
            show->setLastViewedSeasonNumber(*c.lastViewed);
        if (c.seasonsCount)
            show->setSeasonsCount(*c.seasonsCount);
        EXPECT_EQ(show->seasonNumberToView(), c.expected)
            << "last viewed " << c.lastViewed.value_or(99) << ", seasons " << c.seasonsCount.value_or(99);
    }
}

TEST_F(CatalogueOperationsTest, TranslatedLanguage)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {"EN", "Англ"}, {"RU", "Рус"}, {"DE", "DE"}, {"En", "En"}, {"ru", "ru"}, {std::nullopt, ""},
    };
    for (const auto& [name, expected] : cases) {
        auto language = insert<Language>();
        language->setLanguageName(name);
        EXPECT_EQ(language->translatedLanguage(), expected) << name.value_or("(never set)");
    }
}

TEST_F(CatalogueOperationsTest, EpisodeActiveLanguagesPutTheFirstRussianFirst)
{
    struct Case {
        std::vector<VoiceFacts> voices; // in the relationship's order
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {{{"EN", true}, {"RU", true}}, {"RU", "EN"}},
        {{{"RU", true}, {"EN", true}}, {"RU", "EN"}},
        {{{"EN", false}, {"RU", false}}, {}},
        {{{"EN", true}, {"ru", true}}, {"EN", "ru"}}, // the code is compared exactly
        {{{"EN", true}, {"DE", true}, {"RU", true}, {"UA", true}}, {"RU", "EN", "DE", "UA"}},
        {{{"EN", true}, {"RU", false}, {"DE", true}, {"RU", true}}, {"RU", "EN", "DE"}},
        {{{"EN", true}, {"RU", true}, {"DE", true}, {"RU", true}}, {"RU", "EN", "DE", "RU"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        auto episode = insert<Episode>();
        for (const auto& v : c.voices)
            episode->addLanguagesObject(voice(v));
        save();
        EXPECT_EQ(names(episode->activeLanguages()), c.expected)
            << testing::PrintToString(names(episode->languages()));
    }
}

TEST_F(CatalogueOperationsTest, MovieActiveLanguagesPreferTheSecondHostAndSortByName)
{
    struct Case {
        const char* name;
        std::vector<VoiceFacts> voices;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"only the second host's offered ones",
         {{"RU", true}, {"UA", true, true}, {"EN", true, true}, {"DE", false, true}},
         {"EN", "UA"}},
        {"second host's all withdrawn: the others",
         {{"RU", true}, {"UA", false, true}, {"EN", true}, {"DE", false}},
         {"EN", "RU"}},
        {"no second host", {{"UA", true}, {"EN", true}, {"RU", true}}, {"EN", "RU", "UA"}},
        {"nothing offered", {{"UA", false}, {"EN", false, true}}, {}},
        {"no voice-overs", {}, {}},
    };
    for (const auto& c : cases) {
        auto movie = insert<Artwork>();
        movie->setType(0);
        for (const auto& v : c.voices)
            movie->addLanguagesObject(voice(v));
        EXPECT_EQ(names(movie->activeLanguages()), c.expected) << c.name;
    }
}

TEST_F(CatalogueOperationsTest, SortedQualitiesFollowTheIndexInTheName)
{
    auto language = insert<Language>();
    EXPECT_TRUE(language->sortedQualities().empty());
    for (const char* name : {"(3)Высокое", "(1)Низкое", "(2)Среднее"}) {
        auto quality = insert<Quality>();
        quality->setQualityName(name);
        language->addQualitiesObject(quality);
    }
    saveAndReopen();
    auto reread = fetch<Language>().front();
    std::vector<std::string> sorted;
    for (const auto& quality : reread->sortedQualities())
        sorted.push_back(quality->qualityName());
    EXPECT_EQ(sorted, (std::vector<std::string>{"(1)Низкое", "(2)Среднее", "(3)Высокое"}));
}

TEST_F(CatalogueOperationsTest, DownloadedFileTitleAndThumbnailAlsoByKey)
{
    // A bundle of our own, so the localised word for "Episode" is known.
    std::string bundle = Testing::TestEnvironment::makeTempDir("bundle");
    std::filesystem::create_directories(bundle + "/en.lproj");
    std::ofstream(bundle + "/en.lproj/Localizable.strings") << "\"Episode\" = \"Серия\";\n";
    Foundation::Bundle::setMainBundlePath(bundle);

    struct Case {
        std::optional<std::string> episodeTitle;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"", "Серия 7. (RU)"},
        {std::nullopt, "Серия 7. (RU)"},
        {"Пилот", "Пилот. (RU)"},
    };
    for (const auto& c : cases) {
        auto episode = insert<Episode>();
        episode->setEpisodeNumber(7);
        episode->setTitle(c.episodeTitle);
        episode->setThumbURL("http://127.0.0.1/stills/7.jpg");
        auto language = voice({"ru", true});
        episode->addLanguagesObject(language);
        EXPECT_EQ(language->downloadedFileTitle(), c.expected);
        EXPECT_EQ(language->valueForKey("downloadedFileTitle"), Value(c.expected));
        EXPECT_EQ(CoreData::valueForKey(Value(language), "downloadedFileTitle"), Value(c.expected));
        EXPECT_EQ(language->downloadedFileThumbnail(), "http://127.0.0.1/stills/7.jpg");
        EXPECT_EQ(language->valueForKey("downloadedFileThumbnail"), Value("http://127.0.0.1/stills/7.jpg"));
    }

    auto movieVoice = voice({"EN", true});
    EXPECT_EQ(movieVoice->downloadedFileThumbnail(), std::nullopt);
    EXPECT_TRUE(movieVoice->valueForKey("downloadedFileThumbnail").isNull());
}
