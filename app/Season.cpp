#include "app/Season.h"

#include "app/Artwork.h"
#include "app/Episode.h"

std::shared_ptr<Artwork> Season::artworks() const
{
    return toOne<Artwork>("artworks");
}

void Season::setArtworks(const std::shared_ptr<Artwork>& artwork)
{
    setToOne("artworks", artwork);
}

std::vector<std::shared_ptr<Episode>> Season::episodes() const
{
    return toMany<Episode>("episodes");
}

void Season::addEpisodesObject(const std::shared_ptr<Episode>& episode)
{
    addToMany("episodes", episode);
}

void Season::removeEpisodesObject(const std::shared_ptr<Episode>& episode)
{
    removeFromMany("episodes", episode);
}
