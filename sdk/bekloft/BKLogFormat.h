// The SDK's logging entry points: one line for the session log (and the console), formatted
// printf-style with "%@" for a value's description. Any thread, any time, also before take-off;
// every warning ("**BEKLOFT WARNING**: ...") and notice ("Bekloft: ...") of the SDK goes through
// them.
//
//     BKLogFormat("Loaded %d shows from %@", count, url);
#pragma once

#include "platform/foundation/Format.h"

#include <initializer_list>
#include <string>
#include <string_view>

void BKLogMessage(const std::string& text);
void BKLogFormatArgs(std::string_view format, std::initializer_list<const Foundation::FormatArg*> arguments);
template <class... Arguments> void BKLogFormat(std::string_view format, const Arguments&... arguments)
{
    BKLogMessage(Foundation::format(format, arguments...));
}
