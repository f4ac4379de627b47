#include "platform/network/CacheControl.h"

#include "platform/foundation/String.h"

namespace Foundation::CacheControl {

namespace {

std::string_view trimmed(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::optional<double> maxAge(std::string_view cacheControl)
{
    while (!cacheControl.empty()) {
        size_t comma = cacheControl.find(',');
        std::string_view directive = cacheControl.substr(0, comma);
        cacheControl = comma == std::string_view::npos ? std::string_view() : cacheControl.substr(comma + 1);
        size_t equals = directive.find('=');
        if (equals == std::string_view::npos ||
            !asciiCaseInsensitiveEqual(trimmed(directive.substr(0, equals)), "max-age"))
            continue;
        std::string_view value = trimmed(directive.substr(equals + 1));
        if (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        if (value.empty() || value.front() < '0' || value.front() > '9')
            return std::nullopt;
        return double(longLongValue(value));
    }
    return std::nullopt;
}

} // namespace Foundation::CacheControl
