// What a show page hears from the catalogue model once a show-details answer it asked for has
// been written to the store: the show page registers itself as the model's (weak)
// tvShowDelegate when it loads and refreshes its season from the store in these calls. Both
// methods are optional and called on the main thread with the show identifier the import was
// given.
#pragma once

#include "platform/foundation/Value.h"

class DataModelTVShowDelegate {
public:
    virtual ~DataModelTVShowDelegate() = default;

    // A delegate without it makes the model log "Do not respond" instead.
    virtual bool implementsTvShowInfoUpdated() const { return false; }
    virtual void tvShowInfoUpdated(const Foundation::Value& tvShowId) {}

    virtual void tvShowInfoForLatestEpisodeUpdated(const Foundation::Value& tvShowId) {}
};
