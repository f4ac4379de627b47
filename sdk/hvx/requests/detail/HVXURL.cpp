#include "sdk/hvx/requests/detail/HVXURL.h"

std::optional<Foundation::URL> HVXURL::URLWithString(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return Foundation::URL::fromString(*text);
}
