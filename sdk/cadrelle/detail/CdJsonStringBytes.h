// The bytes a JSON string cannot hold as they are: the control characters 0x00 to 0x1F, the
// quotation mark and the backslash. The parser stops a run of plain string bytes at them and
// the writer escapes them (the parser finds them with Foundation::findJsonStringStop (JsonStringScanning.h)).
// A constant table, so no thread ever sees it half built.
#pragma once

#include <array>

namespace CdJsonDetail {

inline constexpr std::array<bool, 256> kStringSpecialBytes = [] {
    std::array<bool, 256> special{};
    for (int byte = 0; byte < 0x20; ++byte)
        special[byte] = true;
    special['"'] = true;
    special['\\'] = true;
    return special;
}();

} // namespace CdJsonDetail
