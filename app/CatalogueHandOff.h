// Where the catalogue's genre names and news go once a catalogue update (or the seed of a clean
// install) has brought new ones: the browse filters (the movie and the TV-show filter models)
// and the news model. Those models implement this interface through one object: the application
// delegate installs theirs (ModelsHandOff) at launch unless one was installed before (tests
// install a recording one); until then the shared hand-off is this base class, which drops
// everything.
//
//     CatalogueHandOff::sharedHandOff()->updateNews(std::nullopt, tvNews, std::nullopt);
//
// Main thread only, like the models behind it.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>

class CatalogueHandOff {
public:
    virtual ~CatalogueHandOff() = default;

    // The installed hand-off, or the plain one made on first use; callable from any thread.
    static std::shared_ptr<CatalogueHandOff> sharedHandOff();
    static void setSharedHandOff(std::shared_ptr<CatalogueHandOff> handOff);
    // Installs the hand-off unless one was installed already (with either call).
    static void installDefault(std::shared_ptr<CatalogueHandOff> handOff);

    // The movie filter's year list (nothing: only the catch-all entry remains).
    virtual void updateMovieYearFilterDataSet(const std::optional<Foundation::Array>& years) {}
    // The genre lists of the movie filter and of the TV-show filter.
    virtual void updateMovieGenreFilterDataSet(const Foundation::Array& genres) {}
    virtual void updateTVShowGenreFilterDataSet(const Foundation::Array& genres) {}
    // The news model's three lists (movie, TV, music); an absent list is nothing.
    virtual void updateNews(const std::optional<Foundation::Array>& movieNews,
                            const std::optional<Foundation::Array>& tvNews,
                            const std::optional<Foundation::Array>& musicNews)
    {
    }
};
