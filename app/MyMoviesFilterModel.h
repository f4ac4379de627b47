// The library screen's switch between favourite TV shows (0) and downloaded files (1), kept in
// the user defaults, and the predicate and order of the favourites' grid.
//
//     auto filter = MyMoviesFilterModel::sharedInstance();
//     filter->updateSelectedFilter(1);
//
// Main thread only.
#pragma once

#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

inline constexpr const char* kMyMoviesSelectedFilterKey = "my_movies_selected_filter";

class MyMoviesFilterModel {
public:
    static std::shared_ptr<MyMoviesFilterModel> sharedInstance();
    // The stored choice; none (or 0) stores 0.
    MyMoviesFilterModel();

    int32_t currentFilter() const { return m_currentFilter; }
    void setCurrentFilter(int32_t filter) { m_currentFilter = filter; }
    int32_t currentMyMoviesFilter() const { return m_currentFilter; }
    // Takes the choice and stores it.
    void updateSelectedFilter(int32_t filter);

    // Filter 1: none at all (every show and movie); otherwise the active favourite TV shows.
    std::optional<CoreData::Predicate> fetchPredicate() const;
    // Latest favourite first.
    std::vector<CoreData::SortDescriptor> fetchSortDescriptors() const;

private:
    int32_t m_currentFilter = 0;
};
