// One season of a show in the catalogue store, found by (parentId, number). The show-details
// import creates it, links its episodes and adds it to the show; `artworks` is the one show it
// belongs to, despite the plural name.
#pragma once

#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class Artwork;
class Episode;

class Season : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Season";

    // 0 for the zero season.
    int32_t number() const { return valueForKey("number").intValue(); }
    void setNumber(int32_t value) { setValueForKey("number", value); }
    // The show's backendId.
    int32_t parentId() const { return valueForKey("parentId").intValue(); }
    void setParentId(int32_t value) { setValueForKey("parentId", value); }

    std::shared_ptr<Artwork> artworks() const;
    void setArtworks(const std::shared_ptr<Artwork>& artwork);
    std::vector<std::shared_ptr<Episode>> episodes() const;
    void addEpisodesObject(const std::shared_ptr<Episode>& episode);
    void removeEpisodesObject(const std::shared_ptr<Episode>& episode);
};
