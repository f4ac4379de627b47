#include "sdk/cadrelle/CdLog.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RepeatedLineLimiter.h"

namespace {

constexpr int CallLevel = 20;

// What the kit writes is driven by its ads' pages (their console lines, their commands): one
// limiter for the whole kit keeps a page that calls in a storm from flooding the log.
Foundation::RepeatedLineLimiter& limiter()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> s_limiter(
        [] { return std::string("Cadrelle"); });
    return *s_limiter;
}

} // namespace

void CdLogLine(std::string_view line)
{
    if (CdLogLevel <= CallLevel)
        limiter().log(line);
}

size_t CdLogDroppedLines()
{
    return limiter().droppedInAll();
}
