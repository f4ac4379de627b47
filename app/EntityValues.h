// How the catalogue's entity classes turn the store's values into typed answers and back. A
// value that was never set reads as null; every reader in the system treats that as 0, NO or an
// empty text, so the plain accessors answer those, and only the accessors whose readers tell
// "never set" apart answer std::optional.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace EntityValues {

inline std::string text(const Foundation::Value& value)
{
    return value.isString() ? value.string() : std::string();
}

inline std::optional<std::string> optionalText(const Foundation::Value& value)
{
    return value.isString() ? std::optional<std::string>(value.string()) : std::nullopt;
}

inline std::optional<Foundation::Date> optionalDate(const Foundation::Value& value)
{
    return value.isDate() ? std::optional<Foundation::Date>(value.date()) : std::nullopt;
}

template <class T> Foundation::Value valueOf(const std::optional<T>& value)
{
    return value ? Foundation::Value(*value) : Foundation::Value();
}

} // namespace EntityValues
