#include "sdk/cadrelle/CdLog.h"

#include "platform/foundation/Log.h"

namespace {

constexpr int CallLevel = 20;

} // namespace

void CdLogLine(std::string_view line)
{
    if (CdLogLevel <= CallLevel)
        Foundation::logLine(line);
}
