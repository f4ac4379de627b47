// Renders a decoded crash report as the familiar plain-text crash log of report version 104: a
// header block, the exception type and codes, the uncaught exception, one backtrace per thread,
// the crashed thread's registers and the list of binary images. "???" stands for every missing
// text.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/zorvel/crash/CrashReportFormatter.h"
#include "sdk/zorvel/crash/ZorvelCrashReport.h"

#include <string>

// The only text format.
inline constexpr int ZorvelCrashReportTextFormatiOS = 0;

class ZorvelCrashReportTextFormatter
    : public Foundation::Named<ZorvelCrashReportTextFormatter, "ZorvelCrashReportTextFormatter">,
      public CrashReportFormatter {
public:
    // The encoding is the only one this platform writes text in: UTF-8.
    explicit ZorvelCrashReportTextFormatter(int textFormat = ZorvelCrashReportTextFormatiOS)
        : m_textFormat(textFormat)
    {
    }

    // The text as bytes; never fails.
    std::optional<Foundation::Data> formatReport(const ZorvelCrashReport& report,
                                                 Foundation::ErrorPtr* error) override;

    static std::string stringValueForCrashReport(const ZorvelCrashReport& report, int textFormat);
    // One backtrace line.
    static std::string formatStackFrame(const ZorvelCrashReportStackFrameInfo& frame, long frameIndex,
                                        const ZorvelCrashReport& report, bool lp64);

private:
    int m_textFormat;
};
