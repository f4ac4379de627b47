// The keys of a keyed archive as stored: the archive's own keys ("$class", "$objects") start
// with "$", so a caller's key that does is stored with one more "$". The archiver and the
// unarchiver share this so a key always reads back under the name it was written with.
#pragma once

#include <string>
#include <string_view>

namespace Foundation::detail {

inline std::string escapedArchiveKey(std::string_view key)
{
    return !key.empty() && key.front() == '$' ? std::string("$").append(key) : std::string(key);
}

} // namespace Foundation::detail
