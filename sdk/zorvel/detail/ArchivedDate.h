// Reading a date back from the agent's keyed archives (sessions and events): an entry that is
// missing or holds anything but a date reads as no date.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <optional>

namespace ZorvelArchive {

inline std::optional<Foundation::Date> optionalDate(const Foundation::Value& value)
{
    if (!value.isDate())
        return std::nullopt;
    return value.date();
}

} // namespace ZorvelArchive
