#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/POSIXError.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UncaughtExceptionHandler.h"
#include "platform/system/CrashProcessFacts.h"
#include "platform/system/CrashThreads.h"
#include "sdk/zorvel/crash/CrashWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr const char* ReporterFolder = "com.orvantis.crashreporter.data";
constexpr const char* ReportFileName = "live_report.zvcrash";
constexpr const char* TemporaryReportFileName = "live_report.zvcrash.tmp";
constexpr const char* LiveReportTemplate = "live_crash_report.XXXXXX";
constexpr const char* QueuedFolder = "queued_reports";
constexpr int DirectoryPermissions = 0755;

struct Shared {
    std::mutex mutex;
    // Held while the shared reporter is made from the bundle, so it is made once.
    std::mutex creationMutex;
    std::shared_ptr<ZorvelCrashReporter> reporter;
    // Enabling, the crash callbacks and the enabled flag.
    std::mutex enableMutex;
    std::atomic<bool> enabled{false};
};

Shared& shared()
{
    static Foundation::NoDestructor<Shared> s_shared;
    return *s_shared;
}

Foundation::ErrorPtr reporterError(int code, const std::string& description, Foundation::ErrorPtr underlying);

Foundation::ErrorPtr operatingSystemError(const std::string& description, Foundation::ErrorPtr underlying)
{
    return reporterError(ZorvelCrashReporter::OperatingSystem, description, std::move(underlying));
}

Foundation::ErrorPtr reporterError(int code, const std::string& description, Foundation::ErrorPtr underlying)
{
    Foundation::Dictionary info{{"NSLocalizedDescription", description}};
    if (underlying)
        info.set("NSUnderlyingError", Foundation::Value(underlying));
    return Foundation::Error::create(ZorvelCrashReporter::ErrorDomain, code, std::move(info));
}

[[noreturn]] void raiseReporterException(const char* reason)
{
    throw Foundation::Exception("CrashReporterException", reason);
}

// ---------------------------------------------------------------------------------------
// Crash-time state. Plain objects with static storage: nothing is made lazily, so a signal
// handler never meets a half-made object. They are prepared at healthy times (enabling, live
// reports) and only read in a handler.

// What the fatal-signal callback needs: the writer prepared when enabling and the two paths.
struct CrashHandlerContext {
    crash_writer writer;
    char path[4096];
    char temporaryPath[4096];
};
CrashHandlerContext s_crashContext;

// The loaded images every report lists; brought up to date at each healthy time.
constinit image_list s_images;
std::once_flag s_imagesMade;

void updateImages()
{
    std::call_once(s_imagesMade, [] { image_list_init(&s_images); });
    image_list_update(&s_images);
}

CrashReporterCallbacks s_userCallbacks;

// The signal handler's registration.
std::atomic<bool> s_handlerRegistered{false};
ZorvelCrashSignalHandler::Callback s_signalCallback = nullptr;
void* s_signalContext = nullptr;
// The thread that is writing the crash report (0: none yet).
std::atomic<pid_t> s_reportingThread{0};

void resetFatalSignals()
{
    for (int fatal : ZorvelCrashSignalHandler::FatalSignals) {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(fatal, &byDefault, nullptr);
    }
}

// The handler of the six fatal signals. The first thread to arrive reports; a thread that
// faults while another one writes waits here (its signal stays blocked) until the writer ends
// the process, instead of ending it by the default action halfway through the report. The
// handlers go back to the default action only after the report, so a second fault inside the
// reporting thread either is its own blocked signal (which the kernel delivers by default) or
// comes back here and ends the process.
void signalTrampoline(int signal, siginfo_t* info, void* context)
{
    pid_t self = System::currentThreadId();
    pid_t writer = 0;
    if (!s_reportingThread.compare_exchange_strong(writer, self)) {
        if (writer != self)
            for (;;)
                ::pause();
        resetFatalSignals();
        ::raise(signal);
        return;
    }
    if (s_signalCallback != nullptr)
        s_signalCallback(signal, info, static_cast<ucontext_t*>(context), s_signalContext);
    resetFatalSignals();
    // Blocked while this handler runs: delivered by the default action once it returns.
    ::raise(signal);
}

// Writes the report of the crashed (calling) thread to the temporary file and renames it into
// place only when every byte reached the file, so an earlier good report is never replaced by a
// broken one. Then runs the application's handler.
void crashSignalCallback(int, siginfo_t* info, ucontext_t* context, void* handlerContext)
{
    auto* crash = static_cast<CrashHandlerContext*>(handlerContext);
    int fd = ::open(crash->temporaryPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    crash_machine_context registers;
    crash_context_from_ucontext(context, &registers);
    async_file file;
    async_file_init(&file, fd, CrashReportFileLimit);
    crash_writer_write_report(&crash->writer, System::currentThreadId(), &s_images, &file, info, &registers);
    crash_writer_close(&crash->writer);
    bool complete = async_file_flush(&file) && ::lseek(fd, 0, SEEK_CUR) == off_t(file.total);
    complete = async_file_close(&file) && complete;
    if (complete)
        complete = ::rename(crash->temporaryPath, crash->path) == 0;
    if (!complete)
        ::unlink(crash->temporaryPath);
    if (s_userCallbacks.handleSignal != nullptr)
        s_userCallbacks.handleSignal(info, context, s_userCallbacks.context);
}

void uncaughtExceptionHandler(const Foundation::Exception& exception)
{
    zvcrash_log_writer_set_exception(&s_crashContext.writer, exception);
    std::abort();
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
    std::lock_guard creating(shared().creationMutex);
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

std::string ZorvelCrashReporter::temporaryCrashReportPath() const
{
    return m_crashReportDirectory + "/" + TemporaryReportFileName;
}

bool ZorvelCrashReporter::isEnabled() const
{
    return shared().enabled.load();
}

bool ZorvelCrashReporter::enableCrashReporterAndReturnError(Foundation::ErrorPtr* error)
{
    std::lock_guard lock(shared().enableMutex);
    if (shared().enabled.load())
        raiseReporterException("The crash reporter has alread been enabled");
    if (!populateCrashReportDirectoryAndReturnError(error))
        return false;
    std::string path = crashReportPath();
    std::string temporaryPath = temporaryCrashReportPath();
    if (path.size() >= sizeof s_crashContext.path) {
        if (error)
            *error = operatingSystemError("The crash report path is too long",
                                          Foundation::posixError(ENAMETOOLONG));
        return false;
    }
    async_strlcpy(s_crashContext.path, path.c_str(), sizeof s_crashContext.path);
    async_strlcpy(s_crashContext.temporaryPath, temporaryPath.c_str(), sizeof s_crashContext.temporaryPath);
    // Gathers the process's facts and installs thread parking; the images are read now, at a
    // healthy time, since the loader may not be asked at crash time.
    crash_writer_init(&s_crashContext.writer, m_applicationIdentifier.c_str(), m_applicationVersion.c_str(),
                      false);
    updateImages();
    if (!ZorvelCrashSignalHandler::sharedHandler()->registerHandlerWithCallback(crashSignalCallback,
                                                                                &s_crashContext, error))
        return false;
    Foundation::setUncaughtExceptionHandler(uncaughtExceptionHandler);
    shared().enabled.store(true);
    return true;
}

void ZorvelCrashReporter::setCrashCallbacks(const CrashReporterCallbacks& callbacks)
{
    std::lock_guard lock(shared().enableMutex);
    if (shared().enabled.load())
        raiseReporterException("The crash reporter has alread been enabled");
    if (callbacks.version != 0)
        throw Foundation::Exception("NSInternalInconsistencyException", "callbacks->version == 0");
    s_userCallbacks.context = callbacks.context;
    s_userCallbacks.handleSignal = callbacks.handleSignal;
}

// The public entries pass their own return address on, so the report's signal names the code
// that asked for it.
__attribute__((noinline)) std::optional<Foundation::Data>
ZorvelCrashReporter::generateLiveReportWithThread(pid_t thread, Foundation::ErrorPtr* error)
{
    return liveReport(thread, uintptr_t(__builtin_return_address(0)), error);
}

__attribute__((noinline)) std::optional<Foundation::Data>
ZorvelCrashReporter::generateLiveReportWithThread(pid_t thread)
{
    return liveReport(thread, uintptr_t(__builtin_return_address(0)), nullptr);
}

__attribute__((noinline)) std::optional<Foundation::Data>
ZorvelCrashReporter::generateLiveReportAndReturnError(Foundation::ErrorPtr* error)
{
    return liveReport(System::currentThreadId(), uintptr_t(__builtin_return_address(0)), error);
}

__attribute__((noinline)) std::optional<Foundation::Data> ZorvelCrashReporter::generateLiveReport()
{
    return liveReport(System::currentThreadId(), uintptr_t(__builtin_return_address(0)), nullptr);
}

__attribute__((noinline)) std::optional<Foundation::Data>
ZorvelCrashReporter::liveReport(pid_t thread, uintptr_t caller, Foundation::ErrorPtr* error)
{
    // The error texts stay in English: the application's string tables carry none of the
    // agent's texts.
    std::string path = Foundation::FileManager::temporaryDirectory();
    if (path.empty() || path.back() != '/')
        path += '/';
    path += LiveReportTemplate;
    int fd = ::mkstemp(path.data());
    if (fd < 0) {
        int code = errno;
        if (error)
            *error = operatingSystemError(std::string("Failed to create temporary path"),
                                          Foundation::posixError(code));
        return std::nullopt;
    }

    crash_writer writer;
    crash_writer_init(&writer, m_applicationIdentifier.c_str(), m_applicationVersion.c_str(), true);
    updateImages();
    async_file file;
    async_file_init(&file, fd, CrashReportFileLimit);
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = SIGTRAP;
    info.si_code = TRAP_TRACE;
    info.si_addr = reinterpret_cast<void*>(caller);
    if (thread == System::currentThreadId())
        crash_writer_write_current_thread(&writer, &s_images, &file, &info);
    else
        crash_writer_write_report(&writer, thread, &s_images, &file, &info, nullptr);
    crash_writer_close(&writer);
    async_file_flush(&file);
    async_file_close(&file);
    crash_writer_free(&writer);

    std::optional<Foundation::Data> bytes = Foundation::Data::contentsOfFile(path);
    if (!bytes) {
        if (error)
            *error =
                reporterError(Unknown, std::string("Unable to open live crash report for reading"), nullptr);
        return std::nullopt;
    }
    if (::unlink(path.c_str()) != 0)
        Foundation::log("Failure occured deleting live crash report: %s", std::strerror(errno));
    return bytes;
}

// ---------------------------------------------------------------------------------------

std::shared_ptr<ZorvelCrashSignalHandler> ZorvelCrashSignalHandler::sharedHandler()
{
    // A function-local static: made once even when threads race to the first call.
    static Foundation::NoDestructor<std::shared_ptr<ZorvelCrashSignalHandler>> s_handler(
        std::make_shared<ZorvelCrashSignalHandler>());
    return *s_handler;
}

bool ZorvelCrashSignalHandler::registerHandlerWithCallback(Callback callback, void* context,
                                                           Foundation::ErrorPtr* error)
{
    if (s_handlerRegistered.exchange(true))
        raiseReporterException("Signal handler has already been registered");
    s_signalCallback = callback;
    s_signalContext = context;
    if (int code = System::installAlternateSignalStack(AlternateStackSize)) {
        if (error)
            *error = operatingSystemError("Could not initialize alternative signal stack",
                                          Foundation::posixError(code));
        return false;
    }
    for (int signal : FatalSignals)
        if (!registerHandlerForSignal(signal, error))
            return false;
    return true;
}

bool ZorvelCrashSignalHandler::registerHandlerForSignal(int signal, Foundation::ErrorPtr* error)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    action.sa_sigaction = signalTrampoline;
    if (::sigaction(signal, &action, nullptr) == 0)
        return true;
    int code = errno;
    if (error)
        *error = operatingSystemError("Failed to register signal handler", Foundation::posixError(code));
    Foundation::log("Signal registration for %s failed: %s", ::strsignal(signal), std::strerror(code));
    return false;
}
