#include "app/BrowseFilters.h"

#include "app/Category.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

using CoreData::Predicate;
using Foundation::Array;
using Foundation::UserDefaults;
using Foundation::Value;

namespace BrowseFilters {

std::string localizedAll()
{
    return Foundation::localizedString("All");
}

std::string localizedAToZ()
{
    return Foundation::localizedString("A-Z");
}

std::string localizedRating()
{
    return Foundation::localizedString("Rating");
}

std::string localizedAdded()
{
    return Foundation::localizedString("Added");
}

bool contains(const Array& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), Value(text)) != list.end();
}

Array withCatchAll(Array entries)
{
    std::string all = localizedAll();
    if (!contains(entries, all))
        entries.insert(entries.begin(), Value(all));
    return entries;
}

Array restoredList(std::string_view key)
{
    std::optional<Array> stored = UserDefaults::standardUserDefaults()->arrayForKey(key);
    if (stored && !stored->empty())
        return *stored;
    return Array{Value(localizedAll())};
}

void storeList(std::string_view key, const std::optional<Array>& list)
{
    auto defaults = UserDefaults::standardUserDefaults();
    if (list)
        defaults->setObject(Value(*list), key);
    else
        defaults->removeObjectForKey(key);
    defaults->synchronize();
}

std::optional<std::string> storedText(std::string_view key)
{
    return UserDefaults::standardUserDefaults()->stringForKey(key);
}

void storeText(std::string_view key, const std::string& text)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value(text), key);
    defaults->synchronize();
}

Predicate activeTypePart(int32_t artworkType)
{
    return Predicate::predicateWithFormat("(active == 1) AND (type == %d)", artworkType);
}

std::optional<Predicate> genrePart(const std::string& genre)
{
    if (genre == localizedAll())
        return std::nullopt;
    auto category = JCFetchRequest<Category>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat("title == %@", genre));
    if (!category)
        return std::nullopt;
    return Predicate::predicateWithFormat("(ANY categories.backendId == %d)", category->backendId());
}

std::optional<Predicate> searchPart(const std::string& searchText)
{
    if (searchText.empty())
        return std::nullopt;
    return Predicate::predicateWithFormat("(title CONTAINS[cd] %@)", searchText);
}

} // namespace BrowseFilters
