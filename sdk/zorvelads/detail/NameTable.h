// The SDK's fixed name tables (events, actions): a number's name, with 0 ("unknown") for a
// number outside the table, and a name's number, 0 for none or a name not in it (exact match).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZorvelNameTable {

inline std::string nameOf(const std::vector<std::string>& names, int32_t number)
{
    return number >= 0 && size_t(number) < names.size() ? names[size_t(number)] : names.front();
}

inline int32_t numberOf(const std::vector<std::string>& names, const std::optional<std::string>& name)
{
    if (!name)
        return 0;
    auto found = std::find(names.begin(), names.end(), *name);
    return found == names.end() ? 0 : int32_t(found - names.begin());
}

} // namespace ZorvelNameTable
