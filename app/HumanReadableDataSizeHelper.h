// Byte counts as short text with Russian unit letters ("2 кб", "1,5 гб"), shown beside each
// quality of an episode and in the download queue's status line. The number follows the current
// locale (grouping, decimal mark, half-to-even rounding): whole numbers up to the megabyte
// prefix, at most two fraction digits from the gigabyte prefix on.
//
//     HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Foundation::Value(bytes), true, false);
#pragma once

#include "platform/foundation/Value.h"

#include <string>

class HumanReadableDataSizeHelper {
public:
    // SI prefixes are "к", "м", "г", "T", ... (binary ones "ki", "Mi", "Gi", ...); the SI
    // multiplier divides by 1000 instead of 1024. A count that is no number reads as 0.
    static std::string humanReadableSizeFromBytes(const Foundation::Value& bytes, bool useSiPrefixes,
                                                  bool useSiMultiplier);
    // Binary prefixes, divisor 1024.
    static std::string humanReadableSizeFromBytes(const Foundation::Value& bytes);
};
