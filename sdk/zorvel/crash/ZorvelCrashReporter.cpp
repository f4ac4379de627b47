#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/POSIXError.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/String.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr const char* ReporterFolder = "com.orvantis.crashreporter.data";
constexpr const char* ReportFileName = "live_report.zvcrash";
constexpr const char* QueuedFolder = "queued_reports";
constexpr int DirectoryPermissions = 0755;

struct Shared {
    std::mutex mutex;
    std::shared_ptr<ZorvelCrashReporter> reporter;
};

Shared& shared()
{
    static Foundation::NoDestructor<Shared> s_shared;
    return *s_shared;
}

Foundation::ErrorPtr operatingSystemError(const std::string& description, Foundation::ErrorPtr underlying)
{
    Foundation::Dictionary info{{"NSLocalizedDescription", description}};
    if (underlying)
        info.set("NSUnderlyingError", Foundation::Value(underlying));
    return Foundation::Error::create(ZorvelCrashReporter::ErrorDomain, ZorvelCrashReporter::OperatingSystem,
                                     std::move(info));
}

} // namespace

ZorvelCrashReporter::ZorvelCrashReporter(std::string identifier, std::string version)
    : m_applicationIdentifier(std::move(identifier)), m_applicationVersion(std::move(version))
{
    std::vector<std::string> caches =
        Foundation::FileManager::searchPathForDirectories(Foundation::FileManager::Directory::Caches);
    std::string base = caches.empty() ? Foundation::FileManager::temporaryDirectory() : caches.front();
    m_crashReportDirectory =
        base + "/" + ReporterFolder + "/" + Foundation::replaceOccurrences(m_applicationIdentifier, "/", "_");
}

std::shared_ptr<ZorvelCrashReporter> ZorvelCrashReporter::sharedReporter()
{
    {
        std::lock_guard lock(shared().mutex);
        if (shared().reporter)
            return shared().reporter;
    }
    return initWithBundle(*Foundation::Bundle::mainBundle());
}

std::shared_ptr<ZorvelCrashReporter> ZorvelCrashReporter::initWithBundle(const Foundation::Bundle& bundle)
{
    std::string identifier = bundle.bundleIdentifier();
    if (identifier.empty()) {
        std::string name = Foundation::ProcessInfo::processInfo().processName();
        Foundation::log("[CrashReporter] Warning -- bundle identifier, using process name %s", name);
        if (name.empty())
            throw Foundation::Exception("CrashReporterException",
                                        "Can not determine process identifier or process name");
        identifier = name;
    }
    Foundation::Value version = bundle.objectForInfoDictionaryKey("CFBundleVersion");
    if (!version.isString())
        Foundation::log("[CrashReporter] Warning -- bundle version unavailable");
    return initWithApplicationIdentifier(identifier, version.isString() ? version.string() : std::string());
}

std::shared_ptr<ZorvelCrashReporter>
ZorvelCrashReporter::initWithApplicationIdentifier(const std::string& identifier, const std::string& version)
{
    std::lock_guard lock(shared().mutex);
    if (!shared().reporter)
        shared().reporter = std::make_shared<ZorvelCrashReporter>(identifier, version);
    return shared().reporter;
}

std::string ZorvelCrashReporter::queuedCrashReportDirectory() const
{
    return m_crashReportDirectory + "/" + QueuedFolder;
}

std::string ZorvelCrashReporter::crashReportPath() const
{
    return m_crashReportDirectory + "/" + ReportFileName;
}

bool ZorvelCrashReporter::populateCrashReportDirectoryAndReturnError(Foundation::ErrorPtr* error) const
{
    Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    Foundation::Dictionary attributes{{Foundation::FilePosixPermissions, DirectoryPermissions}};
    for (const std::string& folder : {m_crashReportDirectory, queuedCrashReportDirectory()})
        if (!files.fileExistsAtPath(folder) && !files.createDirectoryAtPath(folder, true, error, attributes))
            return false;
    return true;
}

bool ZorvelCrashReporter::hasPendingCrashReport() const
{
    return Foundation::FileManager::defaultManager().fileExistsAtPath(crashReportPath());
}

std::optional<Foundation::Data>
ZorvelCrashReporter::loadPendingCrashReportDataAndReturnError(Foundation::ErrorPtr* error) const
{
    std::string path = crashReportPath();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = operatingSystemError("Could not read the pending crash report",
                                          Foundation::posixError(errno));
        return std::nullopt;
    }
    Foundation::Data bytes;
    uint8_t buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int code = errno;
            ::close(fd);
            if (error)
                *error = operatingSystemError("Could not read the pending crash report",
                                              Foundation::posixError(code));
            return std::nullopt;
        }
        break;
    }
    ::close(fd);
    return bytes;
}

bool ZorvelCrashReporter::purgePendingCrashReportAndReturnError(Foundation::ErrorPtr* error) const
{
    return Foundation::FileManager::defaultManager().removeItemAtPath(crashReportPath(), error);
}
