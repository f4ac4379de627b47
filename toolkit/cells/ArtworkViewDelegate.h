// Who hears of a tap on a show tile (ArtworkView): the grid section the tile's row belongs to,
// which opens the show. The type is the one the tile was given with the show.
#pragma once

#include <cstdint>
#include <memory>

class Artwork;

class ArtworkViewDelegate {
public:
    virtual ~ArtworkViewDelegate() = default;

    // artworkSelected:type:
    virtual void artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t type) = 0;
};
