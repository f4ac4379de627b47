#include "app/TVShowFilterModel.h"

#include "app/ArtworkType.h"
#include "app/BrowseFilters.h"
#include "platform/foundation/ThreadChecker.h"

using CoreData::Predicate;
using CoreData::SortDescriptor;
using Foundation::Array;
using Foundation::Value;

std::shared_ptr<TVShowFilterModel> TVShowFilterModel::sharedInstance()
{
    static const std::shared_ptr<TVShowFilterModel> s_shared = std::make_shared<TVShowFilterModel>();
    return s_shared;
}

TVShowFilterModel::TVShowFilterModel()
    : m_sortFilterData{Value(BrowseFilters::localizedAToZ()), Value(BrowseFilters::localizedRating()),
                       Value(BrowseFilters::localizedAdded())}
{
    updateGenreFilterDataSet(BrowseFilters::restoredList(kShowGenreDataSetKey));

    if (auto sort = BrowseFilters::storedText(kShowSortSelectedKey))
        m_selectedSortFilter = *sort;
    else
        updateSelectedSortFilter(BrowseFilters::localizedRating());
    if (auto genre = BrowseFilters::storedText(kShowGenreSelectedKey))
        m_selectedGenreFilter = *genre;
    else
        updateSelectedGenreFilter(BrowseFilters::localizedAll());
}

void TVShowFilterModel::updateGenreFilterDataSet(const std::optional<Array>& genres)
{
    Foundation::checkMainThread();
    m_genreFilterData = BrowseFilters::withCatchAll(genres.value_or(Array()));
    BrowseFilters::storeList(kShowGenreDataSetKey, genres);
}

void TVShowFilterModel::updateSelectedSortFilter(const std::string& sort)
{
    Foundation::checkMainThread();
    m_selectedSortFilter = sort;
    BrowseFilters::storeText(kShowSortSelectedKey, m_selectedSortFilter);
}

void TVShowFilterModel::updateSelectedGenreFilter(const std::string& genre)
{
    Foundation::checkMainThread();
    m_selectedGenreFilter =
        BrowseFilters::contains(m_genreFilterData, genre) ? genre : BrowseFilters::localizedAll();
    BrowseFilters::storeText(kShowGenreSelectedKey, m_selectedGenreFilter);
}

Predicate TVShowFilterModel::fetchPredicateWithSearchText(const std::string& searchText) const
{
    std::vector<Predicate> parts{BrowseFilters::activeTypePart(ArtworkTypeTVShow)};
    if (auto genre = BrowseFilters::genrePart(m_selectedGenreFilter))
        parts.push_back(*genre);
    if (auto search = BrowseFilters::searchPart(searchText))
        parts.push_back(*search);
    return Predicate::andPredicateWithSubpredicates(std::move(parts));
}

std::vector<SortDescriptor> TVShowFilterModel::fetchSortDescriptors() const
{
    if (m_selectedSortFilter == BrowseFilters::localizedAToZ())
        return {SortDescriptor("title", true)};
    if (m_selectedSortFilter == BrowseFilters::localizedAdded())
        return {SortDescriptor("backendId", false)};
    if (m_selectedSortFilter == BrowseFilters::localizedRating())
        return {SortDescriptor("rating", false), SortDescriptor("title", true)};
    return {};
}
