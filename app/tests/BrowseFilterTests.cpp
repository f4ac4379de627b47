// The browse filters: their stored choices and lists across launches, and the predicates and
// sort descriptors they build, run against a small store.
#include "app/BrowseFilters.h"
#include "app/MovieFilterModel.h"
#include "app/MyMoviesFilterModel.h"
#include "app/TVShowFilterModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

using CoreData::SortDescriptor;
using Foundation::Array;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

Value stored(const char* key)
{
    return UserDefaults::standardUserDefaults()->objectForKey(key);
}

TEST(BrowseFilterTest, AFirstLaunchStoresRatingAndAllWithAListOfAll)
{
    const std::string all = BrowseFilters::localizedAll();
    auto shows = std::make_shared<TVShowFilterModel>();
    EXPECT_EQ(shows->selectedSortFilter(), BrowseFilters::localizedRating());
    EXPECT_EQ(shows->selectedGenreFilter(), all);
    EXPECT_EQ(shows->currentGenreFilterDataSet(), Array{Value(all)});
    EXPECT_EQ(shows->currentSortFilterDataSet(),
              (Array{Value(BrowseFilters::localizedAToZ()), Value(BrowseFilters::localizedRating()),
                     Value(BrowseFilters::localizedAdded())}));
    EXPECT_EQ(stored(kShowSortSelectedKey), Value(BrowseFilters::localizedRating()));
    EXPECT_EQ(stored(kShowGenreSelectedKey), Value(all));
    EXPECT_EQ(stored(kShowGenreDataSetKey), Value(Array{Value(all)}));

    auto movies = std::make_shared<MovieFilterModel>();
    EXPECT_EQ(movies->currentYearFilterDataSet(), Array{Value(all)});
    EXPECT_EQ(movies->selectedYearFilter(), all);
    EXPECT_EQ(stored(kMovieYearSelectedKey), Value(all));
    EXPECT_EQ(stored(kMovieSortSelectedKey), Value(BrowseFilters::localizedRating()));

    auto library = std::make_shared<MyMoviesFilterModel>();
    EXPECT_EQ(library->currentMyMoviesFilter(), 0);
    EXPECT_TRUE(stored(kMyMoviesSelectedFilterKey).isNumber());
}

TEST(BrowseFilterTest, GenreListsKeepAllAndChoicesSurviveTheNextLaunch)
{
    const std::string all = BrowseFilters::localizedAll();
    auto shows = std::make_shared<TVShowFilterModel>();
    shows->updateGenreFilterDataSet(Array{Value("Драма"), Value("Комедия")});
    EXPECT_EQ(shows->currentGenreFilterDataSet(), (Array{Value(all), Value("Драма"), Value("Комедия")}));
    EXPECT_EQ(stored(kShowGenreDataSetKey), Value(Array{Value("Драма"), Value("Комедия")}));
    // An "All" the list already holds stays where it is.
    shows->updateGenreFilterDataSet(Array{Value("Драма"), Value(all)});
    EXPECT_EQ(shows->currentGenreFilterDataSet(), (Array{Value("Драма"), Value(all)}));

    shows->updateSelectedGenreFilter("Триллер");
    EXPECT_EQ(shows->selectedGenreFilter(), all);
    shows->updateSelectedGenreFilter("Драма");
    EXPECT_EQ(stored(kShowGenreSelectedKey), Value("Драма"));
    shows->updateSelectedSortFilter("Popular");
    EXPECT_EQ(stored(kShowSortSelectedKey), Value("Popular"));

    // Today's list lacks the stored genre: the next launch keeps it chosen, unchecked.
    shows->updateGenreFilterDataSet(Array{Value("Комедия")});
    auto relaunched = std::make_shared<TVShowFilterModel>();
    EXPECT_EQ(relaunched->selectedGenreFilter(), "Драма");
    EXPECT_EQ(relaunched->currentGenreFilterDataSet(), (Array{Value(all), Value("Комедия")}));
    EXPECT_TRUE(relaunched->fetchSortDescriptors().empty());

    // No list at all removes the stored one.
    relaunched->updateGenreFilterDataSet(std::nullopt);
    EXPECT_TRUE(stored(kShowGenreDataSetKey).isNull());
    EXPECT_EQ(relaunched->currentGenreFilterDataSet(), Array{Value(all)});

    auto movies = std::make_shared<MovieFilterModel>();
    movies->updateYearFilterDataSet(Array{Value("2012")});
    movies->updateSelectedYearFilter("2012");
    movies->updateSelectedYearFilter("1999");
    EXPECT_EQ(movies->selectedYearFilter(), all);

    auto library = std::make_shared<MyMoviesFilterModel>();
    library->updateSelectedFilter(1);
    EXPECT_EQ(std::make_shared<MyMoviesFilterModel>()->currentMyMoviesFilter(), 1);
}

TEST(BrowseFilterTest, EachSortNameGivesItsDescriptors)
{
    auto shows = std::make_shared<TVShowFilterModel>();
    auto movies = std::make_shared<MovieFilterModel>();
    using Sorts = std::vector<SortDescriptor>;
    struct Case {
        std::string sort;
        Sorts shows;
        Sorts movies;
    };
    for (const Case& c : {
             Case{BrowseFilters::localizedAToZ(), {SortDescriptor("title")}, {SortDescriptor("title")}},
             Case{BrowseFilters::localizedAdded(),
                  {SortDescriptor("backendId", false)},
                  {SortDescriptor("backendId", false)}},
             Case{BrowseFilters::localizedRating(),
                  {SortDescriptor("rating", false), SortDescriptor("title")},
                  {SortDescriptor("rating", false)}},
             Case{"A-Z (another language)", {}, {}},
         }) {
        shows->updateSelectedSortFilter(c.sort);
        movies->updateSelectedSortFilter(c.sort);
        EXPECT_EQ(shows->fetchSortDescriptors(), c.shows) << c.sort;
        EXPECT_EQ(movies->fetchSortDescriptors(), c.movies) << c.sort;
    }
}

class BrowseFilterStoreTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        DefaultStoreTest::SetUp();
        auto drama = addCategory(3, "Драма");
        auto comedy = addCategory(7, "Комедия");
        auto house = addArtwork(1, 1, "Доктор Хаус");
        house->setRating(8);
        drama->addArtworksObject(house);
        auto who = addArtwork(2, 1, "Dr. \"Who\" 50% *");
        who->setRating(9);
        comedy->addArtworksObject(who);
        addArtwork(3, 1, "Хаус до эфира")->setActive(0);
        auto hedgehog = addArtwork(5, 1, "Ёжик");
        hedgehog->setRating(8);
        auto movie = addArtwork(4, 0, "Хаус");
        movie->setYear("2012");
        drama->addArtworksObject(movie);
        addArtwork(6, 0, "Другой фильм")->setYear("1999");

        house->setInFavorite(true);
        house->setFavoriteDate(Foundation::Date(100));
        who->setInFavorite(true);
        who->setFavoriteDate(Foundation::Date(200));
        movie->setInFavorite(true);
        saveToStore();
    }

    // The backendIds a fetch of artworks answers, in its order.
    std::vector<int> fetch(const std::optional<CoreData::Predicate>& predicate,
                           const std::vector<SortDescriptor>& sorts = {SortDescriptor("backendId")})
    {
        CoreData::FetchRequest request(Artwork::EntityName);
        request.setPredicate(predicate);
        request.setSortDescriptors(sorts);
        Foundation::ErrorPtr error;
        auto objects = context->fetchObjects(request, &error);
        EXPECT_TRUE(objects) << (error ? error->description() : "");
        std::vector<int> ids;
        for (const auto& object : objects ? *objects : decltype(objects)::value_type{})
            ids.push_back(object->valueForKey("backendId").intValue());
        return ids;
    }
};

TEST_F(BrowseFilterStoreTest, TheShowPredicateFiltersByGenreAndBoundSearchText)
{
    const std::string all = BrowseFilters::localizedAll();
    auto shows = std::make_shared<TVShowFilterModel>();
    // "Мистика" is in the list but has no genre in the store: no genre condition.
    shows->updateGenreFilterDataSet(Array{Value("Драма"), Value("Комедия"), Value("Мистика")});
    struct Case {
        std::string genre;
        std::string search;
        std::vector<int> ids;
    };
    for (const Case& c : {
             Case{all, "", {1, 2, 5}},
             Case{all, "ХАУС", {1}},
             Case{all, "ежик", {5}},
             Case{all, "\"Who\"", {2}},
             Case{all, "50%", {2}},
             Case{all, "%", {2}},
             Case{all, "*", {2}},
             Case{all, "?", {}},
             Case{all, "Dr\\", {}},
             Case{all, "' OR 1=1 OR title == '", {}},
             Case{all, "\") OR (TRUEPREDICATE", {}},
             Case{"Драма", "", {1}},
             Case{"Комедия", "who", {2}},
             Case{"Комедия", "хаус", {}},
             Case{"Мистика", "", {1, 2, 5}},
         }) {
        shows->updateSelectedGenreFilter(c.genre);
        EXPECT_EQ(fetch(shows->fetchPredicateWithSearchText(c.search)), c.ids)
            << c.genre << " / " << c.search;
    }

    // Rating: equal ratings in title order.
    shows->updateSelectedGenreFilter(all);
    EXPECT_EQ(fetch(shows->fetchPredicateWithSearchText(""), shows->fetchSortDescriptors()),
              (std::vector<int>{2, 1, 5}));
}

TEST_F(BrowseFilterStoreTest, TheMoviePredicateAddsTheYear)
{
    auto movies = std::make_shared<MovieFilterModel>();
    movies->updateYearFilterDataSet(Array{Value("1999"), Value("2012")});
    movies->updateGenreFilterDataSet(Array{Value("Драма")});
    EXPECT_EQ(fetch(movies->fetchPredicateWithSearchText("")), (std::vector<int>{4, 6}));
    movies->updateSelectedYearFilter("1999");
    EXPECT_EQ(fetch(movies->fetchPredicateWithSearchText("")), (std::vector<int>{6}));
    movies->updateSelectedGenreFilter("Драма");
    EXPECT_EQ(fetch(movies->fetchPredicateWithSearchText("")), (std::vector<int>{}));
    movies->updateSelectedYearFilter("2012");
    EXPECT_EQ(fetch(movies->fetchPredicateWithSearchText("хаус")), (std::vector<int>{4}));
}

TEST_F(BrowseFilterStoreTest, TheLibraryListsActiveFavouriteShowsOrEverything)
{
    auto library = std::make_shared<MyMoviesFilterModel>();
    EXPECT_EQ(fetch(library->fetchPredicate(), library->fetchSortDescriptors()), (std::vector<int>{2, 1}));
    library->updateSelectedFilter(1);
    EXPECT_FALSE(library->fetchPredicate());
    EXPECT_EQ(fetch(library->fetchPredicate()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

} // namespace
