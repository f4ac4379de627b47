// What the show pages of both families list about a show.
//
// The seasons its season list offers, newest first: count, count - 1, ..., 1, then 0 when the
// show has a zero season; a show without a count offers season 1, a negative count no numbered
// season (the tablet's season popover and the phone's season wheel). A count above the import's
// bound (a store written before the bound) lists the bound's seasons.
//
// Its genre text: the distinct titles of its genres in plain ascending order, joined with ", ".
#pragma once

#include "app/Artwork.h"
#include "app/Category.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

inline std::vector<int32_t> seasonNumbersNewestFirst(int32_t seasonsCount, bool hasZeroSeason)
{
    if (seasonsCount == 0)
        return {1};
    std::vector<int32_t> seasons;
    seasons.reserve(size_t(std::clamp(seasonsCount, 0, Artwork::MaxSeasonsCount)) + 1);
    for (int32_t season = std::min(seasonsCount, Artwork::MaxSeasonsCount); season >= 1; --season)
        seasons.push_back(season);
    if (hasZeroSeason)
        seasons.push_back(0);
    return seasons;
}

inline std::string showGenreText(const Artwork& show)
{
    std::set<std::string> titles;
    for (const auto& category : show.categories())
        if (category)
            titles.insert(category->title());
    std::string text;
    for (const std::string& title : titles)
        text += (text.empty() ? "" : ", ") + title;
    return text;
}
