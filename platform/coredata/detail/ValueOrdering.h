// Internal to the Core Data stand-in: the ordering of values that predicates and sort
// descriptors share, so a fetch filters and sorts by the same rules.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>

namespace CoreData::detail {

// -1, 0 or 1 for two numbers (booleans, integers of either signedness, reals, decimals) compared
// by value; nothing when either is not a number or the two are unordered (NaN).
std::optional<int> compareNumbers(const Foundation::Value& a, const Foundation::Value& b);

} // namespace CoreData::detail
