#include "platform/network/CacheControl.h"

#include "platform/foundation/String.h"

namespace Foundation::CacheControl {

std::optional<double> maxAge(std::string_view cacheControl)
{
    while (!cacheControl.empty()) {
        size_t comma = cacheControl.find(',');
        std::string_view directive = cacheControl.substr(0, comma);
        cacheControl = comma == std::string_view::npos ? std::string_view() : cacheControl.substr(comma + 1);
        size_t equals = directive.find('=');
        if (equals == std::string_view::npos ||
            !asciiCaseInsensitiveEqual(trimCharacters(directive.substr(0, equals), " \t"), "max-age"))
            continue;
        std::string text = trimCharacters(directive.substr(equals + 1), " \t");
        std::string_view value = text;
        if (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        if (value.empty() || value.front() < '0' || value.front() > '9')
            return std::nullopt;
        return double(longLongValue(value));
    }
    return std::nullopt;
}

} // namespace Foundation::CacheControl
