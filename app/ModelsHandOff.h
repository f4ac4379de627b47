// The catalogue hand-off of the running application: the genre and year lists go to the movie
// and TV-show filter models, the news lists to the news model (each created on first use). The
// application installs it at start-up, before anything can hand a catalogue on:
//
//     CatalogueHandOff::installDefault(std::make_shared<ModelsHandOff>());
//
// Main thread only, like the models behind it.
#pragma once

#include "app/CatalogueHandOff.h"

class ModelsHandOff : public CatalogueHandOff {
public:
    void updateMovieYearFilterDataSet(const std::optional<Foundation::Array>& years) override;
    void updateMovieGenreFilterDataSet(const Foundation::Array& genres) override;
    void updateTVShowGenreFilterDataSet(const Foundation::Array& genres) override;
    void updateNews(const std::optional<Foundation::Array>& movieNews,
                    const std::optional<Foundation::Array>& tvNews,
                    const std::optional<Foundation::Array>& musicNews) override;
};
