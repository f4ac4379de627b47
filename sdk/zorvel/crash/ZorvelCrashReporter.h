// The crash reporter of the analytics agent, one per process (sharedReporter). It knows where
// the stored crash report of the application lives (under Caches, in
// "com.orvantis.crashreporter.data/<application identifier>/live_report.zvcrash"), tells whether
// one is pending, hands its bytes over unchanged and removes it. The analytics session asks it
// once per start, when the previous run ended abnormally; it attaches the bytes to that run's
// session record and purges the report once the record is stored.
//
//     auto reporter = ZorvelCrashReporter::sharedReporter();
//     if (reporter->hasPendingCrashReport())
//         std::optional<Foundation::Data> bytes = reporter->loadPendingCrashReportDataAndReturnError(&error);
//
// Errors are of the domain "CrashReporterErrorDomain" (0 unknown, 1 operating-system failure
// with the underlying error attached, 2 invalid crash report).
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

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

    ZorvelCrashReporter(std::string identifier, std::string version);

private:
    std::string m_applicationIdentifier;
    std::string m_applicationVersion;
    std::string m_crashReportDirectory;
};
