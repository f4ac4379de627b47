// How fresh the details of each show season (and movie) on the device are: the show pages ask
// the server for a season's details at most once an hour. Each details import records its time
// in the user defaults ("tvShow_updates": show identifier text to season number text to date;
// "movies_updates": movie identifier text to date); a record is fresh for 3600 s, and one exactly
// 3600 s old is stale. Records are replaced, never removed. Identifiers are the number objects
// the screens hold; their texts are the keys.
//
//     if (UpdateCacheModel::needUpdateForTVShowId(showId, season))
//         server->requestTVshowDetailsForId(showId, season,
//                                           !UpdateCacheModel::tvShowWasUpdated(showId, season), handler);
//
// Any thread: the records are written inside the details imports' block saves.
#pragma once

#include "platform/foundation/Value.h"

inline constexpr const char* kTVShowUpdatesKey = "tvShow_updates";
inline constexpr const char* kMoviesUpdatesKey = "movies_updates";

class UpdateCacheModel {
public:
    static constexpr double FreshnessInterval = 3600;

    // True when the season has no record or its record is at least an hour old.
    static bool needUpdateForTVShowId(const Foundation::Value& tvShowId,
                                      const Foundation::Value& seasonNumber);
    // True when the season has a record of any age.
    static bool tvShowWasUpdated(const Foundation::Value& tvShowId, const Foundation::Value& seasonNumber);
    // Records now for the season (the show's other seasons keep theirs) and saves the defaults.
    static void tvShowUpdated(const Foundation::Value& tvShowId, const Foundation::Value& seasonNumber);

    static bool needUpdateForMovieId(const Foundation::Value& movieId);
    static bool movieWasUpdated(const Foundation::Value& movieId);
    static void movieUpdated(const Foundation::Value& movieId);
};
