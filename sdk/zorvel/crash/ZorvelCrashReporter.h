// The crash reporter of the analytics agent, one per process (sharedReporter). It knows where
// the stored crash report of the application lives (under Caches, in
// "com.orvantis.crashreporter.data/<application identifier>/live_report.zvcrash"), tells whether
// one is pending, hands its bytes over unchanged and removes it. The analytics session asks it
// once per start, when the previous run ended abnormally; it attaches the bytes to that run's
// session record and purges the report once the record is stored.
//
// Enabling it (once per process) installs fatal-signal handlers for SIGABRT, SIGBUS, SIGFPE,
// SIGILL, SIGSEGV and SIGTRAP on an alternate stack of the enabling thread, and an uncaught
// Foundation::Exception handler; a dying process then writes its report with the crash writer
// into "live_report.zvcrash.tmp" beside the stored report and renames it into place, so a report
// whose writing fails or is cut short never replaces a good one. When several threads crash at
// once the first one writes and the others wait until it ends the process. A live report is a
// report of a running thread (the caller's or another's), written to a temporary file, read
// back and deleted.
//
//     auto reporter = ZorvelCrashReporter::sharedReporter();
//     if (reporter->hasPendingCrashReport())
//         std::optional<Foundation::Data> bytes = reporter->loadPendingCrashReportDataAndReturnError(&error);
//     reporter->enableCrashReporterAndReturnError(&error);
//     std::optional<Foundation::Data> live = reporter->generateLiveReportAndReturnError(&error);
//
// Errors are of the domain "CrashReporterErrorDomain" (0 unknown, 1 operating-system failure
// with the underlying error attached, 2 invalid crash report).
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <ucontext.h>

// What the application may run after a crash report has been written, on the crashed thread,
// inside the signal handler (so async-signal-safe only). `version` must be 0.
struct CrashReporterCallbacks {
    uint16_t version = 0;
    void* context = nullptr;
    void (*handleSignal)(siginfo_t* info, ucontext_t* context, void* userContext) = nullptr;
};

class ZorvelCrashReporter : public Foundation::Named<ZorvelCrashReporter, "ZorvelCrashReporter"> {
public:
    static constexpr const char* ErrorDomain = "CrashReporterErrorDomain";
    enum ErrorCode : int { Unknown = 0, OperatingSystem = 1, InvalidCrashReport = 2 };

    // The shared reporter, made on first use (thread-safely) from the main bundle.
    static std::shared_ptr<ZorvelCrashReporter> sharedReporter();

    // The bundle's identifier (or the process name, with a warning; raises
    // "CrashReporterException" when there is neither) and its "CFBundleVersion" (or "", with a
    // warning). Answers the shared reporter whenever one exists: there is never a second one.
    static std::shared_ptr<ZorvelCrashReporter> initWithBundle(const Foundation::Bundle& bundle);
    static std::shared_ptr<ZorvelCrashReporter> initWithApplicationIdentifier(const std::string& identifier,
                                                                              const std::string& version);

    const std::string& applicationIdentifier() const { return m_applicationIdentifier; }
    const std::string& applicationVersion() const { return m_applicationVersion; }

    // Caches/"com.orvantis.crashreporter.data"/(the identifier with "/" replaced by "_").
    const std::string& crashReportDirectory() const { return m_crashReportDirectory; }
    std::string queuedCrashReportDirectory() const;
    std::string crashReportPath() const;
    // Creates both directories (0755) when missing; false with the file manager's error.
    bool populateCrashReportDirectoryAndReturnError(Foundation::ErrorPtr* error = nullptr) const;

    bool hasPendingCrashReport() const;
    // The stored report's bytes as they are; the file stays.
    std::optional<Foundation::Data>
    loadPendingCrashReportDataAndReturnError(Foundation::ErrorPtr* error) const;
    std::optional<Foundation::Data> loadPendingCrashReportData() const
    {
        return loadPendingCrashReportDataAndReturnError(nullptr);
    }
    bool purgePendingCrashReportAndReturnError(Foundation::ErrorPtr* error) const;
    bool purgePendingCrashReport() const { return purgePendingCrashReportAndReturnError(nullptr); }

    // Where a crashing process writes its report before renaming it to crashReportPath().
    std::string temporaryCrashReportPath() const;

    // Switches crash reporting on for the rest of the process; see above. False with the error
    // when the report folder or a handler cannot be set up; raises "CrashReporterException" when
    // called a second time.
    bool enableCrashReporterAndReturnError(Foundation::ErrorPtr* error);
    bool enableCrashReporter() { return enableCrashReporterAndReturnError(nullptr); }
    bool isEnabled() const;

    // A report of the thread with that kernel id, marked crashed with signal SIGTRAP, code
    // TRAP_TRACE, the caller's code address and user_requested set. For the calling thread its
    // registers are captured here; for another thread the report lists every thread but the
    // caller. Null with the error when the temporary file cannot be made or read back.
    std::optional<Foundation::Data> generateLiveReportWithThread(pid_t thread, Foundation::ErrorPtr* error);
    std::optional<Foundation::Data> generateLiveReportWithThread(pid_t thread);
    // The same for the calling thread.
    std::optional<Foundation::Data> generateLiveReportAndReturnError(Foundation::ErrorPtr* error);
    std::optional<Foundation::Data> generateLiveReport();

    // Stores the handler to run after a crash report is written. Raises "CrashReporterException"
    // once the reporter is enabled.
    void setCrashCallbacks(const CrashReporterCallbacks& callbacks);

    ZorvelCrashReporter(std::string identifier, std::string version);

private:
    std::optional<Foundation::Data> liveReport(pid_t thread, uintptr_t caller, Foundation::ErrorPtr* error);

    std::string m_applicationIdentifier;
    std::string m_applicationVersion;
    std::string m_crashReportDirectory;
};

// The fatal-signal side of the crash reporter: one per process (sharedHandler), registered once.
// Its handler runs on the alternate stack of the thread that registered it (other threads' own
// stacks), resets the six fatal signals to their default action, calls the callback and raises
// the signal again, so the process ends by it.
class ZorvelCrashSignalHandler
    : public Foundation::Named<ZorvelCrashSignalHandler, "ZorvelCrashSignalHandler"> {
public:
    // Signal number, its siginfo, its ucontext and the registered context.
    using Callback = void (*)(int signal, siginfo_t* info, ucontext_t* context, void* userContext);

    // The fatal signals, in the order they are registered and reset.
    static constexpr int FatalSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
    static constexpr size_t AlternateStackSize = 65536;

    // Made once, thread-safely, on first use.
    static std::shared_ptr<ZorvelCrashSignalHandler> sharedHandler();

    // Gives the calling thread its alternate stack and installs the handler for the six signals;
    // the first failure ends the registration (error code 1 with the POSIX error). Raises
    // "CrashReporterException" when a registration already happened.
    bool registerHandlerWithCallback(Callback callback, void* context, Foundation::ErrorPtr* error);
    // Installs the handler for one signal; false with error code 1 and a log line when the
    // system refuses.
    bool registerHandlerForSignal(int signal, Foundation::ErrorPtr* error);
};
