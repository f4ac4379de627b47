// Internal to the foundation library: text folded for matching (case and diacritics removed
// as the search options ask), with the UTF-16 range of the original text each folded unit came
// from, so a match found in the folded text is reported in the original's units. Searches
// (rangeOfString, StringSearch) share it.
#pragma once

#include "platform/foundation/String.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation::detail {

struct FoldedText {
    std::u16string text;
    std::vector<uint32_t> origStart;
    std::vector<uint32_t> origEnd;
};

// Folds UTF-8 text under the options into `out`, reusing its storage.
void foldText(std::string_view utf8, unsigned options, FoldedText& out);
// The folded units alone; true when every code point folded to exactly one unit (so every unit
// starts a character of the original).
bool foldUnits(std::string_view utf8, unsigned options, std::u16string& out);
// Where the folded needle matches whole characters of the folded haystack: the first match,
// the last with BackwardsSearch, only at the edge with AnchoredSearch. In the original units.
Range findFolded(const FoldedText& haystack, std::u16string_view needle, unsigned options);

} // namespace Foundation::detail
