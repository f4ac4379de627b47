#include "CatalogueStoreTestSupport.h"

#include <algorithm>
#include <functional>

using namespace CatalogueTest;
using Foundation::Value;

namespace {

// A show with two genres, one season of two episodes, two voice-overs on the first episode
// with two files on the Russian one, and a movie with a voice-over of its own.
struct Graph {
    std::shared_ptr<Artwork> show, movie;
    std::shared_ptr<Category> drama, comedy;
    std::shared_ptr<Season> season;
    std::shared_ptr<Episode> pilot, second;
    std::shared_ptr<Language> russian, english, movieVoice;
    std::shared_ptr<Quality> low, high;
};

template <class T, class F> std::vector<int> numbers(const std::vector<std::shared_ptr<T>>& objects, F number)
{
    std::vector<int> out;
    for (const auto& object : objects)
        out.push_back(number(*object));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> backendIds(const auto& objects)
{
    return numbers(objects, [](const auto& o) { return o.backendId(); });
}

class CatalogueRelationshipTest : public CatalogueStoreTest {
protected:
    // Each link is made from one side only, alternating sides, so reading both sides shows the
    // inverses.
    Graph build()
    {
        Graph g;
        g.show = insert<Artwork>();
        g.show->setBackendId(1);
        g.show->setType(1);
        g.movie = insert<Artwork>();
        g.movie->setBackendId(2);
        g.movie->setType(0);
        g.drama = insert<Category>();
        g.drama->setBackendId(3);
        g.comedy = insert<Category>();
        g.comedy->setBackendId(7);
        // Genres link shows from their own side, as the catalogue import does.
        g.drama->addArtworksObject(g.show);
        g.comedy->addArtworksObject(g.show);

        g.season = insert<Season>();
        g.season->setParentId(1);
        g.season->setNumber(1);
        g.show->addSeasonsObject(g.season);
        g.pilot = insert<Episode>();
        g.second = insert<Episode>();
        for (auto [episode, number] : {std::pair{g.pilot, 1}, std::pair{g.second, 2}}) {
            episode->setParentId(1);
            episode->setSeasonNumber(1);
            episode->setEpisodeNumber(number);
        }
        g.season->addEpisodesObject(g.pilot);
        g.second->setSeason(g.season);

        g.russian = insert<Language>();
        g.english = insert<Language>();
        g.movieVoice = insert<Language>();
        for (auto [language, id, type] :
             {std::tuple{g.russian, 11, 1}, std::tuple{g.english, 12, 1}, std::tuple{g.movieVoice, 21, 0}}) {
            language->setBackendId(id);
            language->setArtworkType(type);
        }
        g.pilot->addLanguagesObject(g.russian);
        g.english->setEpisode(g.pilot);
        g.movie->addLanguagesObject(g.movieVoice);

        g.low = insert<Quality>();
        g.high = insert<Quality>();
        for (auto [quality, name] : {std::pair{g.low, "(1)Низкое"}, std::pair{g.high, "(3)Высокое"}}) {
            quality->setLangId(11);
            quality->setQualityName(name);
        }
        g.russian->addQualitiesObject(g.low);
        g.high->setLanguage(g.russian);
        return g;
    }

    template <class T> std::shared_ptr<T> first(const char* format, const Foundation::Array& arguments)
    {
        auto found = fetch<T>(CoreData::Predicate::predicateWithFormatArgumentArray(format, arguments));
        return found.empty() ? nullptr : found.front();
    }

    // The graph's objects as the store has them now (null for those gone), by their keys.
    Graph find()
    {
        const char* artwork = "(backendId == %d) AND (type == %d)";
        const char* episode = "(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)";
        const char* language = "(backendId == %d) && (artworkType == %d)";
        const char* quality = "(langId == %d) AND (qualityName LIKE %@)";
        Graph g;
        g.show = first<Artwork>(artwork, {1, 1});
        g.movie = first<Artwork>(artwork, {2, 0});
        g.drama = first<Category>("backendId == %d", {3});
        g.comedy = first<Category>("backendId == %d", {7});
        g.season = first<Season>("(parentId == %d) AND (number == %d)", {1, 1});
        g.pilot = first<Episode>(episode, {1, 1, 1});
        g.second = first<Episode>(episode, {1, 1, 2});
        g.russian = first<Language>(language, {11, 1});
        g.english = first<Language>(language, {12, 1});
        g.movieVoice = first<Language>(language, {21, 0});
        g.low = first<Quality>(quality, {11, "(1)Низкое"});
        g.high = first<Quality>(quality, {11, "(3)Высокое"});
        return g;
    }
};

} // namespace

TEST_F(CatalogueRelationshipTest, RelationshipsPersistAndReadFromBothSides)
{
    build();
    saveAndReopen();
    Graph g = find();
    ASSERT_TRUE(g.show && g.movie && g.drama && g.comedy && g.season && g.pilot && g.second && g.russian &&
                g.english && g.movieVoice && g.low && g.high);

    EXPECT_EQ(backendIds(g.show->categories()), (std::vector<int>{3, 7}));
    EXPECT_EQ(backendIds(g.drama->artworks()), std::vector<int>{1});
    EXPECT_TRUE(g.movie->categories().empty());
    // The genre filter's query goes through the inverse of the links the import makes.
    auto inComedy =
        fetch<Artwork>(CoreData::Predicate::predicateWithFormat("ANY categories.backendId == %d", 7));
    ASSERT_EQ(inComedy.size(), 1u);
    EXPECT_EQ(inComedy[0], g.show);

    ASSERT_EQ(g.show->seasons().size(), 1u);
    EXPECT_EQ(g.show->seasons()[0], g.season);
    EXPECT_EQ(g.season->artworks(), g.show);
    EXPECT_EQ(numbers(g.season->episodes(), [](const Episode& e) { return e.episodeNumber(); }),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(g.pilot->season(), g.season);
    EXPECT_EQ(g.second->season(), g.season);

    EXPECT_EQ(backendIds(g.pilot->languages()), (std::vector<int>{11, 12}));
    EXPECT_TRUE(g.second->languages().empty());
    EXPECT_EQ(g.russian->episode(), g.pilot);
    EXPECT_EQ(g.english->episode(), g.pilot);
    EXPECT_EQ(g.russian->artwork(), nullptr);
    EXPECT_EQ(backendIds(g.movie->languages()), std::vector<int>{21});
    EXPECT_EQ(g.movieVoice->artwork(), g.movie);
    EXPECT_EQ(g.movieVoice->episode(), nullptr);

    EXPECT_EQ(g.russian->qualities().size(), 2u);
    EXPECT_TRUE(g.english->qualities().empty());
    EXPECT_EQ(g.low->language(), g.russian);
    EXPECT_EQ(g.high->language(), g.russian);
}

TEST_F(CatalogueRelationshipTest, DeleteRulesKeepVoiceOversAndDropWhatHangsOnTheDeleted)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ManagedObject>(const Graph&)> victim;
        // Rows left of Artwork, Category, Season, Episode, Language, Quality.
        std::vector<int> counts;
        std::function<void(const Graph&)> check;
    };
    const std::vector<Case> cases{
        // A stale episode of a details answer: its voice-overs (and with them the record of a
        // downloaded file) stay, free to be linked again when the episode comes back.
        {"episode",
         [](const Graph& g) { return g.pilot; },
         {2, 2, 1, 1, 3, 2},
         [](const Graph& g) {
             EXPECT_EQ(g.season->episodes(), std::vector<std::shared_ptr<Episode>>{g.second});
             EXPECT_EQ(g.russian->episode(), nullptr);
             EXPECT_EQ(g.english->episode(), nullptr);
             EXPECT_EQ(g.russian->qualities().size(), 2u);
         }},
        {"show",
         [](const Graph& g) { return g.show; },
         {1, 2, 0, 0, 3, 2},
         [](const Graph& g) {
             EXPECT_TRUE(g.drama->artworks().empty());
             EXPECT_TRUE(g.comedy->artworks().empty());
             EXPECT_EQ(g.russian->episode(), nullptr);
         }},
        {"movie",
         [](const Graph& g) { return g.movie; },
         {1, 2, 1, 2, 3, 2},
         [](const Graph& g) { EXPECT_EQ(g.movieVoice->artwork(), nullptr); }},
        {"season",
         [](const Graph& g) { return g.season; },
         {2, 2, 0, 0, 3, 2},
         [](const Graph& g) { EXPECT_TRUE(g.show->seasons().empty()); }},
        {"voice-over",
         [](const Graph& g) { return g.russian; },
         {2, 2, 1, 2, 2, 0},
         [](const Graph& g) { EXPECT_EQ(backendIds(g.pilot->languages()), std::vector<int>{12}); }},
        {"file",
         [](const Graph& g) { return g.low; },
         {2, 2, 1, 2, 3, 1},
         [](const Graph& g) {
             EXPECT_EQ(g.russian->qualities(), std::vector<std::shared_ptr<Quality>>{g.high});
         }},
        {"genre",
         [](const Graph& g) { return g.drama; },
         {2, 1, 1, 2, 3, 2},
         [](const Graph& g) { EXPECT_EQ(backendIds(g.show->categories()), std::vector<int>{7}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path = Testing::TestEnvironment::makeTempDir(std::string("delete-") + c.name) + "/Storage.sqlite";
        context = open();
        build();
        saveAndReopen();
        context->deleteObject(c.victim(find()));
        saveAndReopen();
        std::vector<int> counts;
        for (const char* entity : {"Artwork", "Category", "Season", "Episode", "Language", "Quality"})
            counts.push_back(storedCount(entity));
        EXPECT_EQ(counts, c.counts);
        c.check(find());
    }
}

TEST_F(CatalogueStoreTest, NaturalKeysFindTheirRowThroughAnIndex)
{
    struct Case {
        const char* entity;
        std::vector<const char*> keys;
        Foundation::Array values;
        std::vector<const char*> predicates;
    };
    const std::vector<Case> cases{
        {"Artwork", {"backendId", "type"}, {1234, 1}, {"(backendId == %d) AND (type == %d)"}},
        {"Category", {"backendId"}, {7}, {"backendId == %d"}},
        {"Season", {"parentId", "number"}, {1234, 0}, {"(parentId == %d) AND (number == %d)"}},
        {"Episode",
         {"parentId", "seasonNumber", "episodeNumber"},
         {1234, 2, 7},
         {"(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)"}},
        {"Language",
         {"backendId", "artworkType"},
         {555, 1},
         {"(backendId == %d) && (artworkType == %d)", "(backendId == %d) AND (artworkType == %d)"}},
        {"Quality",
         {"langId", "qualityName"},
         {555, "(2)Среднее"},
         {"(langId == %d) AND (qualityName LIKE %@)"}},
        {"Download", {"languageId", "artworkType"}, {555, 1}, {"(languageId == %d) AND (artworkType == %d)"}},
    };
    // The row itself and, for every key part, a row that differs in that part only.
    std::vector<std::string> targets;
    for (const auto& c : cases) {
        for (size_t differing = 0; differing <= c.keys.size(); ++differing) {
            auto object = context->insertNewObject(c.entity);
            for (size_t k = 0; k < c.keys.size(); ++k) {
                Value value = c.values[k];
                if (k == differing)
                    value = value.isString() ? Value("(1)Низкое") : Value(value.intValue() + 1);
                object->setValueForKey(c.keys[k], value);
            }
            if (differing == c.keys.size())
                targets.push_back(object->objectID()->URIRepresentation());
        }
    }
    saveAndReopen();

    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        for (const char* format : c.predicates) {
            SCOPED_TRACE(format);
            CoreData::FetchRequest request(c.entity);
            request.setPredicate(CoreData::Predicate::predicateWithFormatArgumentArray(format, c.values));
            auto found = context->fetchObjects(request);
            ASSERT_TRUE(found);
            ASSERT_EQ(found->size(), 1u);
            EXPECT_EQ(found->front()->objectID()->URIRepresentation(), targets[i]);
        }
        // Fetch-or-create looks a key up for every row it imports: it must not walk the table.
        std::string where;
        for (size_t k = 0; k < c.keys.size(); ++k)
            where += std::string(k ? " AND " : "") + "\"" + c.keys[k] + "\" = " +
                     (c.values[k].isString() ? "'" + c.values[k].string() + "'" : c.values[k].stringValue());
        auto plan =
            rawRows(std::string("EXPLAIN QUERY PLAN SELECT * FROM \"") + c.entity + "\" WHERE " + where);
        ASSERT_FALSE(plan.empty());
        EXPECT_NE(plan.front().find("USING INDEX"), std::string::npos) << c.entity << ": " << plan.front();
    }
}
