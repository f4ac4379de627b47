// The kit's one log function: every line the rich-media SDK writes (but the refusals at creation,
// which begin "CadrelleAd: ") goes through it and begins "Cadrelle: ". The format text is the
// caller's, with its arguments (Foundation::format, "%@" for any value). The lines pass one
// repeated-line limiter for the whole kit (Foundation::RepeatedLineLimiter: a few alike and a
// few dozen in all per window, then one line counting the rest), since most of them are what an
// ad's page made the kit say.
//
//     CdLog("Web console: %@", line);   // "Cadrelle: Web console: ios-log: ready"
#pragma once

#include "platform/foundation/Format.h"

#include <cstddef>
#include <string>
#include <string_view>

// The kit's level; a line is written while it is at most the level of every call (so always).
inline constexpr int CdLogLevel = 20;

void CdLogLine(std::string_view line);
// The lines the limiter dropped since the process started.
size_t CdLogDroppedLines();

template <class... Args> void CdLog(std::string_view format, const Args&... args)
{
    CdLogLine(Foundation::format(std::string("Cadrelle: ").append(format), args...));
}
