// How the model's descriptions print an optional text and a list of texts: "(null)" for none,
// as "%@" prints nil; a list as "(\n    a,\n    b\n)".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ZorvelAdDescribe {

inline std::string text(const std::optional<std::string>& value)
{
    return value ? *value : std::string("(null)");
}

inline std::string list(const std::optional<std::vector<std::string>>& values)
{
    if (!values)
        return "(null)";
    std::string out = "(";
    for (size_t index = 0; index < values->size(); ++index)
        out += (index ? ",\n    " : "\n    ") + (*values)[index];
    return out + (values->empty() ? ")" : "\n)");
}

} // namespace ZorvelAdDescribe
