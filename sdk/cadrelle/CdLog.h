// The kit's one log function: every line the rich-media SDK writes (but the refusals at creation,
// which begin "CadrelleAd: ") goes through it and begins "Cadrelle: ". The format text is the
// caller's, with its arguments (Foundation::format, "%@" for any value).
//
//     CdLog("Web console: %@", line);   // "Cadrelle: Web console: ios-log: ready"
#pragma once

#include "platform/foundation/Format.h"

#include <string>
#include <string_view>

// The kit's level; a line is written while it is at most the level of every call (so always).
inline constexpr int CdLogLevel = 20;

void CdLogLine(std::string_view line);

template <class... Args> void CdLog(std::string_view format, const Args&... args)
{
    CdLogLine(Foundation::format(std::string("Cadrelle: ").append(format), args...));
}
