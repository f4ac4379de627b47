#include "app/MovieFilterModel.h"

#include "app/ArtworkType.h"
#include "app/BrowseFilters.h"
#include "platform/foundation/ThreadChecker.h"

using CoreData::Predicate;
using CoreData::SortDescriptor;
using Foundation::Array;
using Foundation::Value;

std::shared_ptr<MovieFilterModel> MovieFilterModel::sharedInstance()
{
    static const std::shared_ptr<MovieFilterModel> s_shared = std::make_shared<MovieFilterModel>();
    return s_shared;
}

MovieFilterModel::MovieFilterModel()
    : m_sortFilterData{Value(BrowseFilters::localizedAToZ()), Value(BrowseFilters::localizedRating()),
                       Value(BrowseFilters::localizedAdded())}
{
    updateYearFilterDataSet(BrowseFilters::restoredList(kMovieYearDataSetKey));
    updateGenreFilterDataSet(BrowseFilters::restoredList(kMovieGenreDataSetKey));

    if (auto sort = BrowseFilters::storedText(kMovieSortSelectedKey))
        m_selectedSortFilter = *sort;
    else
        updateSelectedSortFilter(BrowseFilters::localizedRating());
    if (auto year = BrowseFilters::storedText(kMovieYearSelectedKey))
        m_selectedYearFilter = *year;
    else
        updateSelectedYearFilter(BrowseFilters::localizedAll());
    if (auto genre = BrowseFilters::storedText(kMovieGenreSelectedKey))
        m_selectedGenreFilter = *genre;
    else
        updateSelectedGenreFilter(BrowseFilters::localizedAll());
}

void MovieFilterModel::updateYearFilterDataSet(const std::optional<Array>& years)
{
    Foundation::checkMainThread();
    m_yearFilterData = BrowseFilters::withCatchAll(years.value_or(Array()));
    BrowseFilters::storeList(kMovieYearDataSetKey, years);
}

void MovieFilterModel::updateGenreFilterDataSet(const std::optional<Array>& genres)
{
    Foundation::checkMainThread();
    m_genreFilterData = BrowseFilters::withCatchAll(genres.value_or(Array()));
    BrowseFilters::storeList(kMovieGenreDataSetKey, genres);
}

void MovieFilterModel::updateSelectedSortFilter(const std::string& sort)
{
    Foundation::checkMainThread();
    m_selectedSortFilter = sort;
    BrowseFilters::storeText(kMovieSortSelectedKey, m_selectedSortFilter);
}

void MovieFilterModel::updateSelectedYearFilter(const std::string& year)
{
    Foundation::checkMainThread();
    m_selectedYearFilter =
        BrowseFilters::contains(m_yearFilterData, year) ? year : BrowseFilters::localizedAll();
    BrowseFilters::storeText(kMovieYearSelectedKey, m_selectedYearFilter);
}

void MovieFilterModel::updateSelectedGenreFilter(const std::string& genre)
{
    Foundation::checkMainThread();
    m_selectedGenreFilter =
        BrowseFilters::contains(m_genreFilterData, genre) ? genre : BrowseFilters::localizedAll();
    BrowseFilters::storeText(kMovieGenreSelectedKey, m_selectedGenreFilter);
}

Predicate MovieFilterModel::fetchPredicateWithSearchText(const std::string& searchText) const
{
    std::vector<Predicate> parts{BrowseFilters::activeTypePart(ArtworkTypeMovie)};
    if (auto genre = BrowseFilters::genrePart(m_selectedGenreFilter))
        parts.push_back(*genre);
    if (m_selectedYearFilter != BrowseFilters::localizedAll())
        parts.push_back(Predicate::predicateWithFormat("(year == %@)", m_selectedYearFilter));
    if (auto search = BrowseFilters::searchPart(searchText))
        parts.push_back(*search);
    return Predicate::andPredicateWithSubpredicates(std::move(parts));
}

std::vector<SortDescriptor> MovieFilterModel::fetchSortDescriptors() const
{
    if (m_selectedSortFilter == BrowseFilters::localizedAToZ())
        return {SortDescriptor("title", true)};
    if (m_selectedSortFilter == BrowseFilters::localizedAdded())
        return {SortDescriptor("backendId", false)};
    if (m_selectedSortFilter == BrowseFilters::localizedRating())
        return {SortDescriptor("rating", false)};
    return {};
}
