// What turns a decoded crash report into bytes for a person or a tool.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>

class ZorvelCrashReport;

class CrashReportFormatter {
public:
    virtual ~CrashReportFormatter() = default;
    virtual std::optional<Foundation::Data> formatReport(const ZorvelCrashReport& report,
                                                         Foundation::ErrorPtr* error) = 0;
};
