// How the user wants the movie catalogue sorted and filtered: a sort name, a year and a genre
// (each possibly "All"), kept in the user defaults across launches and turned into the
// predicate and sort descriptors of a movie grid's fetch. Created at launch; every catalogue
// update refreshes its year and genre lists.
//
//     MovieFilterModel::sharedInstance()->updateSelectedYearFilter("2012");
//
// Every text is in its localised form. Main thread only.
#pragma once

#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kMovieSortSelectedKey = "movie_sort_selected";
inline constexpr const char* kMovieYearSelectedKey = "movie_year_selected";
inline constexpr const char* kMovieGenreSelectedKey = "movie_genre_selected";
inline constexpr const char* kMovieYearDataSetKey = "movie_year_data_set";
inline constexpr const char* kMovieGenreDataSetKey = "movie_genre_data_set";

class MovieFilterModel {
public:
    static std::shared_ptr<MovieFilterModel> sharedInstance();
    // The lists from the defaults (stored again with "All" in them), then the choices: a stored
    // one as it is, else "Rating", "All" and "All", stored.
    MovieFilterModel();

    Foundation::Array currentSortFilterDataSet() const { return m_sortFilterData; }
    Foundation::Array currentYearFilterDataSet() const { return m_yearFilterData; }
    Foundation::Array currentGenreFilterDataSet() const { return m_genreFilterData; }
    const std::string& selectedSortFilter() const { return m_selectedSortFilter; }
    void setSelectedSortFilter(std::string sort) { m_selectedSortFilter = std::move(sort); }
    const std::string& selectedYearFilter() const { return m_selectedYearFilter; }
    void setSelectedYearFilter(std::string year) { m_selectedYearFilter = std::move(year); }
    const std::string& selectedGenreFilter() const { return m_selectedGenreFilter; }
    void setSelectedGenreFilter(std::string genre) { m_selectedGenreFilter = std::move(genre); }

    // Each list becomes the entries with "All" first unless they hold it; the entries are stored
    // as given (nothing removes the key). The choice stays, even when the list lacks it.
    void updateYearFilterDataSet(const std::optional<Foundation::Array>& years);
    void updateGenreFilterDataSet(const std::optional<Foundation::Array>& genres);
    // Takes the text unchecked and stores it.
    void updateSelectedSortFilter(const std::string& sort);
    // Take the text when the list holds it, else "All"; store the result.
    void updateSelectedYearFilter(const std::string& year);
    void updateSelectedGenreFilter(const std::string& genre);

    // Active movies, of the chosen genre when it is stored, of the chosen year, whose title
    // contains the search text (case and diacritics folded) when it is not empty.
    CoreData::Predicate fetchPredicateWithSearchText(const std::string& searchText) const;
    // "A-Z": title; "Added": newest first; "Rating": best first; else none.
    std::vector<CoreData::SortDescriptor> fetchSortDescriptors() const;

private:
    Foundation::Array m_sortFilterData;
    Foundation::Array m_yearFilterData;
    Foundation::Array m_genreFilterData;
    std::string m_selectedSortFilter;
    std::string m_selectedYearFilter;
    std::string m_selectedGenreFilter;
};
