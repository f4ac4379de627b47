// How the user wants the TV-show catalogue grid sorted and filtered: a sort name ("A-Z",
// "Rating", "Added") and a genre title (or "All"), kept in the user defaults across launches,
// turned into the predicate and sort descriptors the grid's fetch uses. The genre list comes
// from the catalogue (the seed at a clean install, then every catalogue update); the catalogue
// and filter screens show the lists and store the user's choice.
//
//     auto filter = TVShowFilterModel::sharedInstance();
//     filter->updateSelectedGenreFilter(title);
//     request->setPredicate(filter->fetchPredicateWithSearchText(searchText));
//     request->setSortDescriptors(filter->fetchSortDescriptors());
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

inline constexpr const char* kShowSortSelectedKey = "show_sort_selected";
inline constexpr const char* kShowGenreSelectedKey = "show_genre_selected";
inline constexpr const char* kShowGenreDataSetKey = "show_genre_data_set";

class TVShowFilterModel {
public:
    static std::shared_ptr<TVShowFilterModel> sharedInstance();
    // The lists from the defaults (the genre list stored again with "All" in it), then the
    // choices: a stored one as it is, else "Rating" and "All", stored.
    TVShowFilterModel();

    Foundation::Array currentSortFilterDataSet() const { return m_sortFilterData; }
    Foundation::Array currentGenreFilterDataSet() const { return m_genreFilterData; }
    const std::string& selectedSortFilter() const { return m_selectedSortFilter; }
    void setSelectedSortFilter(std::string sort) { m_selectedSortFilter = std::move(sort); }
    const std::string& selectedGenreFilter() const { return m_selectedGenreFilter; }
    void setSelectedGenreFilter(std::string genre) { m_selectedGenreFilter = std::move(genre); }

    // The list becomes the titles with "All" first unless they hold it; the titles are stored
    // as given (nothing removes the key). The choice stays, even when the list lacks it.
    void updateGenreFilterDataSet(const std::optional<Foundation::Array>& genres);
    // Takes the text unchecked and stores it.
    void updateSelectedSortFilter(const std::string& sort);
    // Takes the text when the genre list holds it, else "All"; stores the result.
    void updateSelectedGenreFilter(const std::string& genre);

    // Active TV shows, of the chosen genre when it is stored, whose title contains the search
    // text (case and diacritics folded) when it is not empty.
    CoreData::Predicate fetchPredicateWithSearchText(const std::string& searchText) const;
    // "A-Z": title; "Added": newest first; "Rating": best first, then title; else none.
    std::vector<CoreData::SortDescriptor> fetchSortDescriptors() const;

private:
    Foundation::Array m_sortFilterData;
    Foundation::Array m_genreFilterData;
    std::string m_selectedSortFilter;
    std::string m_selectedGenreFilter;
};
