// Dates an ad page hands over as RFC 3339 text (a calendar event's start and end). Only the
// form with a literal "Z" and whole seconds reads ("2013-05-01T10:00:00Z"); an offset
// ("+02:00") or a fraction of a second does not. Main thread only (one shared formatter).
//
//     std::optional<Foundation::Date> start = NSDate_Extended::parseRFC3339Date(text);
#pragma once

#include "platform/foundation/Date.h"

#include <optional>
#include <string_view>

namespace NSDate_Extended {

// parseRFC3339Date: nothing when the text does not match.
std::optional<Foundation::Date> parseRFC3339Date(std::string_view text);

} // namespace NSDate_Extended
