// The seasons a show's season list offers, newest first: count, count - 1, ..., 1, then 0 when
// the show has a zero season. A show without a count offers season 1; a negative count offers
// no numbered season. The tablet's season popover and the phone's season wheel list these.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<int32_t> seasonNumbersNewestFirst(int32_t seasonsCount, bool hasZeroSeason)
{
    if (seasonsCount == 0)
        return {1};
    std::vector<int32_t> seasons;
    for (int32_t season = seasonsCount; season >= 1; --season)
        seasons.push_back(season);
    if (hasZeroSeason)
        seasons.push_back(0);
    return seasons;
}
