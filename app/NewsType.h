// Which news list: the index of a news list in the news model, its stored keys and its rows.
// Only the TV list is ever filled. The numbers never change (they name stored lists).
#pragma once

#include <cstdint>

enum NewsType : int32_t {
    NewsTypeMovie = 0,
    NewsTypeTV = 1,
    NewsTypeMusic = 2,
};
