// Reading the "Cache-Control" field of an HTTP response (RFC 9111) where the URL loading and
// the request library decide how long an answer stays fresh.
#pragma once

#include <optional>
#include <string_view>

namespace Foundation::CacheControl {

// The seconds of the field's "max-age" directive: the directive's name compared without
// case, its value a run of decimal digits (optionally quoted). Nothing when the field has no
// such directive ("s-maxage" is another one) or its value is not a number.
std::optional<double> maxAge(std::string_view cacheControl);

} // namespace Foundation::CacheControl
