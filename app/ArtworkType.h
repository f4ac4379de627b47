// What an artwork is: a movie or a TV show. The number is stored in Artwork.type,
// Language.artworkType and Download.artworkType, and is part of downloaded file names and of the
// download notifications' payloads, so its values never change.
#pragma once

#include <cstdint>

enum ArtworkType : int32_t {
    ArtworkTypeMovie = 0,
    ArtworkTypeTVShow = 1,
};
