// Sorting of the general toolbox (the category Velk of arrays): a new array ordered by the
// integer value each element has under a key, read as key-value coding reads it (a
// dictionary's entry, an object's registered property). Nothing in the application calls it.
//
//     Foundation::Array newestFirst = NSArrayVelk::sortedArrayBy(seasons, "number", false);
#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

class NSArrayVelk {
public:
    // Ascending: greater integers after smaller ones; descending the other way round. Equal
    // integers (an element without the key reads as 0) keep their order. The array given is
    // left as it is.
    static Foundation::Array sortedArrayBy(const Foundation::Array& array, std::string_view key,
                                           bool ascending);
};
