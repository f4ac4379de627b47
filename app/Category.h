// A genre of the catalogue store, found by its backendId (a key of the archive's genre list).
// The import links shows from the genre's side; the catalogue's genre filter queries shows
// through the inverse ("ANY categories.backendId == %d").
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Artwork;

class Category : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Category";

    int32_t backendId() const { return valueForKey("backendId").intValue(); }
    void setBackendId(int32_t value) { setValueForKey("backendId", value); }
    std::string title() const { return EntityValues::text(valueForKey("title")); }
    void setTitle(const std::optional<std::string>& value)
    {
        setValueForKey("title", EntityValues::valueOf(value));
    }

    std::vector<std::shared_ptr<Artwork>> artworks() const;
    void addArtworksObject(const std::shared_ptr<Artwork>& artwork);
    void removeArtworksObject(const std::shared_ptr<Artwork>& artwork);
};
