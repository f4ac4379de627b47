// What the browse filter models (TVShowFilterModel, MovieFilterModel) share: the localised
// choice texts, the stored choice lists with their catch-all entry "All", and the parts of the
// catalogue predicate. Choices are kept and compared in their localised form, so a stored
// choice made under another interface language matches nothing.
#pragma once

#include "platform/coredata/Predicate.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BrowseFilters {

// The localised catch-all choice and the three sort names, in the order "A-Z", "Rating", "Added".
std::string localizedAll();
std::string localizedAToZ();
std::string localizedRating();
std::string localizedAdded();

bool contains(const Foundation::Array& list, const std::string& text);
// The entries with the localised "All" put first unless they hold it already.
Foundation::Array withCatchAll(Foundation::Array entries);
// The list stored under the key when it has an entry; otherwise the list of "All" alone.
Foundation::Array restoredList(std::string_view key);
// Stores the list as given (nothing removes the key) and saves the defaults.
void storeList(std::string_view key, const std::optional<Foundation::Array>& list);
std::optional<std::string> storedText(std::string_view key);
void storeText(std::string_view key, const std::string& text);

// The catalogue predicate's parts: "(active == 1) AND (type == %d)"; the genre's
// "(ANY categories.backendId == %d)" when the genre is not "All" and a genre of that title is
// stored (looked up in the calling thread's context); the search text's "(title CONTAINS[cd] %@)"
// when it is not empty. Every text is a bound argument.
CoreData::Predicate activeTypePart(int32_t artworkType);
std::optional<CoreData::Predicate> genrePart(const std::string& genre);
std::optional<CoreData::Predicate> searchPart(const std::string& searchText);

} // namespace BrowseFilters
