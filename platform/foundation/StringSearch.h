// One needle searched for in many texts under the same options, as rangeOfString would search
// for it in each: the needle is folded once, when the search is made. A predicate's constant
// tested against every row of a table uses one.
#pragma once

#include "platform/foundation/String.h"

#include <string>
#include <string_view>

namespace Foundation {

class StringSearch {
public:
    // The options of rangeOfString (case, diacritics, literal, backwards, anchored).
    StringSearch(std::string_view needle, unsigned options);

    // rangeOfString(haystack, needle, options).
    Range rangeIn(std::string_view haystack) const;
    // rangeIn(haystack).found(), without working out where.
    bool foundIn(std::string_view haystack) const;

private:
    std::u16string m_needle;
    unsigned m_options;
};

} // namespace Foundation
