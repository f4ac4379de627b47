// Crash report files as the crash reporter reads them back: the header check, protobuf-c's
// decoding, the model built from the message, and the text formatter on every report that
// decodes. A report is accepted exactly when its header is right, protobuf-c takes the body and it
// lists at least one thread and one image; an accepted report always renders as a whole text.
#include "fuzz/FuzzSupport.h"

#include "sdk/zorvel/crash/ZorvelCrashReport.h"
#include "sdk/zorvel/crash/ZorvelCrashReportTextFormatter.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Foundation::Data bytes(data, size);
    Foundation::ErrorPtr error;
    auto report = ZorvelCrashReport::initWithData(bytes, &error);

    bool headerOk = size > 8 && std::memcmp(data, "zvcrash\x01", 8) == 0;
    Zvcrash__CrashReport* message =
        headerOk ? zvcrash__crash_report__unpack(nullptr, size - 8, data + 8) : nullptr;
    bool expected = message && message->n_threads > 0 && message->n_binary_images > 0;
    if (message)
        zvcrash__crash_report__free_unpacked(message, nullptr);

    if (bool(report) != expected)
        Fuzz::fail(report ? "accepted a report protobuf-c or the rules refuse"
                          : "refused a well-formed report",
                   error ? error->localizedDescription() : "");
    if (!report) {
        if (!error || error->domain() != "CrashReporterErrorDomain" || error->code() != 2)
            Fuzz::fail("a refused report without its error");
        return 0;
    }
    std::string text = ZorvelCrashReportTextFormatter::stringValueForCrashReport(*report, 0);
    if (text.rfind("Incident Identifier: TODO\n", 0) != 0 ||
        text.find("Report Version:  104\n") == std::string::npos ||
        text.find("Binary Images:\n") == std::string::npos)
        Fuzz::fail("the text lost a block", text);
    for (const auto& thread : report->threads())
        if (text.find((thread->crashed() ? "Thread " + std::to_string(thread->threadNumber()) + " Crashed:\n"
                                         : "Thread " + std::to_string(thread->threadNumber()) + ":\n")) ==
            std::string::npos)
            Fuzz::fail("a thread is missing from the text", text);
    return 0;
}
