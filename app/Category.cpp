#include "app/Category.h"

#include "app/Artwork.h"

std::vector<std::shared_ptr<Artwork>> Category::artworks() const
{
    return toMany<Artwork>("artworks");
}

void Category::addArtworksObject(const std::shared_ptr<Artwork>& artwork)
{
    addToMany("artworks", artwork);
}

void Category::removeArtworksObject(const std::shared_ptr<Artwork>& artwork)
{
    removeFromMany("artworks", artwork);
}
