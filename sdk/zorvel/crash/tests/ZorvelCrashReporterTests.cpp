#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/system/AsyncSafe.h"
#include "platform/system/CrashThreads.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"
#include "testing/ChildProcess.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Foundation::Data;

TEST(ZorvelCrashReporterTest, ThereIsOneReporterAndItsFolderNamesTheIdentifierWithUnderscores)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("a/b", "7");
    EXPECT_EQ(ZorvelCrashReporter::initWithApplicationIdentifier("other", "8"), reporter);
    EXPECT_EQ(ZorvelCrashReporter::sharedReporter(), reporter);
    std::filesystem::path folder(reporter->crashReportDirectory());
    EXPECT_EQ(folder.filename(), "a_b");
    EXPECT_EQ(folder.parent_path().filename(), "com.orvantis.crashreporter.data");
    EXPECT_EQ(folder.parent_path().parent_path().string(),
              Foundation::FileManager::searchPathForDirectories(Foundation::FileManager::Directory::Caches)
                  .front());
    EXPECT_EQ(reporter->crashReportPath(), folder.string() + "/live_report.zvcrash");

    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    struct stat info {};
    ASSERT_EQ(::stat(reporter->queuedCrashReportDirectory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(ZorvelCrashReporterTest, PendingReportIsHandedOverUnchangedAndStaysUntilPurged)
{
    auto reporter = ZorvelCrashReporter::sharedReporter();
    Foundation::ErrorPtr error;
    EXPECT_FALSE(reporter->hasPendingCrashReport());
    EXPECT_FALSE(reporter->loadPendingCrashReportDataAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "CrashReporterErrorDomain");
    EXPECT_EQ(error->code(), 1);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    EXPECT_FALSE(reporter->purgePendingCrashReport());

    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    const Data report = Data::fromString(std::string("zvcrash\x01\x00\xFF", 10));
    ASSERT_TRUE(report.writeToFile(reporter->crashReportPath(), true));
    EXPECT_TRUE(reporter->hasPendingCrashReport());
    EXPECT_EQ(reporter->loadPendingCrashReportDataAndReturnError(&error), report);
    EXPECT_TRUE(reporter->hasPendingCrashReport()) << "loading keeps the report";
    EXPECT_TRUE(reporter->purgePendingCrashReportAndReturnError(&error));
    EXPECT_FALSE(reporter->hasPendingCrashReport());
}

// ---------------------------------------------------------------------------------------
// Enabling, live reports and crashing children

// A report file read back with protobuf-c; null when it does not decode.
struct StoredReport {
    Zvcrash__CrashReport* report = nullptr;
    explicit StoredReport(const Data& bytes)
    {
        if (bytes.length() > 8 && std::string(bytes.view().substr(0, 8)) == std::string("zvcrash\x01", 8))
            report = zvcrash__crash_report__unpack(nullptr, bytes.length() - 8,
                                                   reinterpret_cast<const uint8_t*>(bytes.view().data()) + 8);
    }
    ~StoredReport()
    {
        if (report)
            zvcrash__crash_report__free_unpacked(report, nullptr);
    }
    StoredReport(const StoredReport&) = delete;
    StoredReport& operator=(const StoredReport&) = delete;

    std::vector<const Zvcrash__CrashReport__Thread*> crashedThreads() const
    {
        std::vector<const Zvcrash__CrashReport__Thread*> crashed;
        for (size_t i = 0; report && i < report->n_threads; ++i)
            if (report->threads[i]->crashed)
                crashed.push_back(report->threads[i]);
        return crashed;
    }
};

bool threadNamesFunction(const Zvcrash__CrashReport__Thread* thread, const char* name)
{
    for (size_t i = 0; i < thread->n_frames; ++i)
        if (thread->frames[i]->symbol && std::string(thread->frames[i]->symbol->name) == name)
            return true;
    return false;
}

std::vector<std::string> liveReportLeftovers()
{
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(Foundation::FileManager::temporaryDirectory()))
        if (entry.path().filename().string().rfind("live_crash_report.", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

} // namespace

// Outside the anonymous namespace and unmangled, so the reports name them as written here.
extern "C" __attribute__((noinline)) void ask_for_live_report(std::optional<Data>* report,
                                                              Foundation::ErrorPtr* error)
{
    *report = ZorvelCrashReporter::sharedReporter()->generateLiveReportAndReturnError(error);
    asm volatile("" ::: "memory"); // no tail call: this frame stays on the stack
}

// Spins in its own code, so the registers it parks with lie in this function: the loop calls
// nothing (the unoptimised test build makes even std::atomic's load a call, and a thread parked
// on a callee's first or last instruction is walked from this function's caller).
extern "C" __attribute__((noinline)) void live_report_worker(std::atomic<pid_t>* id, const bool* stop)
{
    id->store(System::currentThreadId());
    while (!__atomic_load_n(stop, __ATOMIC_SEQ_CST))
        asm volatile("pause" ::: "memory");
}

extern "C" __attribute__((noinline)) void reporter_child_fault()
{
    asm volatile("movl $1, 0" ::: "memory");
}

namespace {

TEST(ZorvelCrashReporterTest, LiveReportOfTheCallingThreadIsATraceTrapTheCallerAskedFor)
{
    ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.live", "3.1");
    Foundation::ErrorPtr error;
    std::optional<Data> bytes;
    ask_for_live_report(&bytes, &error);
    ASSERT_TRUE(bytes) << (error ? error->description() : "");
    StoredReport decoded(*bytes);
    ASSERT_TRUE(decoded.report);
    const Zvcrash__CrashReport* report = decoded.report;
    EXPECT_STREQ(report->signal->name, "SIGTRAP");
    EXPECT_STREQ(report->signal->code, "TRAP_TRACE");
    ASSERT_TRUE(report->report_info);
    EXPECT_TRUE(report->report_info->user_requested);
    EXPECT_STREQ(report->application_info->identifier, "org.kelmora.live");
    EXPECT_STREQ(report->application_info->version, "3.1");

    auto crashed = decoded.crashedThreads();
    ASSERT_EQ(crashed.size(), 1u);
    EXPECT_EQ(crashed[0]->n_registers, 21u);
    // The signal's address is where the asking function resumes, and that frame is on the stack.
    bool found = false;
    for (size_t i = 0; i < crashed[0]->n_frames; ++i)
        if (crashed[0]->frames[i]->pc == report->signal->address) {
            found = true;
            ASSERT_TRUE(crashed[0]->frames[i]->symbol);
            EXPECT_STREQ(crashed[0]->frames[i]->symbol->name, "ask_for_live_report");
        }
    EXPECT_TRUE(found) << "no frame at the signal's address";
    EXPECT_TRUE(liveReportLeftovers().empty()) << "the temporary file is deleted";
}

TEST(ZorvelCrashReporterTest, LiveReportOfAnotherThreadListsEveryThreadButTheCaller)
{
    std::atomic<pid_t> workerId{0};
    bool stop = false;
    std::thread worker(live_report_worker, &workerId, &stop);
    while (workerId.load() == 0)
        std::this_thread::yield();

    pid_t threads[System::CrashMaxThreads];
    size_t before = System::listThreads(threads, System::CrashMaxThreads);
    std::optional<Data> bytes =
        ZorvelCrashReporter::sharedReporter()->generateLiveReportWithThread(workerId.load());
    size_t after = System::listThreads(threads, System::CrashMaxThreads);
    __atomic_store_n(&stop, true, __ATOMIC_SEQ_CST);
    worker.join();

    ASSERT_TRUE(bytes);
    StoredReport decoded(*bytes);
    ASSERT_TRUE(decoded.report);
    ASSERT_EQ(before, after) << "the process's threads changed during the report";
    EXPECT_EQ(decoded.report->n_threads, before - 1);
    auto crashed = decoded.crashedThreads();
    ASSERT_EQ(crashed.size(), 1u);
    EXPECT_TRUE(threadNamesFunction(crashed[0], "live_report_worker"));
    EXPECT_EQ(crashed[0]->n_registers, 21u) << "the worker parked and gave its registers";
    EXPECT_TRUE(decoded.report->report_info->user_requested);
    EXPECT_TRUE(liveReportLeftovers().empty());
}

TEST(ZorvelCrashReporterTest, LiveReportFailsWithThePosixErrorWhenNoTemporaryFileCanBeMade)
{
    std::filesystem::path temporary(Foundation::FileManager::temporaryDirectory());
    std::filesystem::path aside = temporary.parent_path().string() + ".aside";
    std::filesystem::rename(temporary, aside);
    Foundation::ErrorPtr error;
    std::optional<Data> bytes =
        ZorvelCrashReporter::sharedReporter()->generateLiveReportAndReturnError(&error);
    std::filesystem::rename(aside, temporary);
    EXPECT_FALSE(bytes);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "CrashReporterErrorDomain");
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "Failed to create temporary path");
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
}

TEST(ZorvelCrashReporterTest, ProgrammingErrorsRaiseAndRefusalsAnswerTheirError)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.enable", "1");
    EXPECT_THROW(reporter->setCrashCallbacks({.version = 1}), Foundation::Exception);

    Testing::LogCapture log;
    Foundation::ErrorPtr error;
    EXPECT_FALSE(ZorvelCrashSignalHandler::sharedHandler()->registerHandlerForSignal(SIGKILL, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "Failed to register signal handler");
    EXPECT_EQ(error->underlyingError()->code(), EINVAL);
    EXPECT_TRUE(log.contains("Signal registration for Killed failed: Invalid argument"));

    EXPECT_FALSE(reporter->isEnabled());
    ASSERT_TRUE(reporter->enableCrashReporterAndReturnError(&error));
    EXPECT_TRUE(reporter->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(reporter->queuedCrashReportDirectory()));
    struct sigaction installed {};
    for (int signal : ZorvelCrashSignalHandler::FatalSignals) {
        ASSERT_EQ(::sigaction(signal, nullptr, &installed), 0);
        EXPECT_EQ(installed.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK) << signal;
    }
    EXPECT_THROW(reporter->enableCrashReporter(), Foundation::Exception);
    EXPECT_THROW(reporter->setCrashCallbacks({}), Foundation::Exception);
    EXPECT_THROW(
        ZorvelCrashSignalHandler::sharedHandler()->registerHandlerWithCallback(nullptr, nullptr, nullptr),
        Foundation::Exception);
}

TEST(ZorvelCrashReporterTest, EnablingFailsWhenTheReportFolderCannotBeMade)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.blocked", "1");
    std::filesystem::path folder(reporter->crashReportDirectory());
    std::filesystem::create_directories(folder.parent_path().parent_path());
    ASSERT_TRUE(Data::fromString("in the way").writeToFile(folder.parent_path().string(), true));
    Foundation::ErrorPtr error;
    EXPECT_FALSE(reporter->enableCrashReporterAndReturnError(&error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(reporter->isEnabled());
}

TEST(ZorvelCrashReporterTest, SharedObjectsAreMadeOnceWhenThreadsRaceForThem)
{
    // A bundle without an identifier: each creation from it logs a warning.
    std::string bundle = Testing::TestEnvironment::makeTempDir("bare.bundle");
    Foundation::Bundle::setMainBundlePath(bundle);
    Testing::LogCapture log;
    constexpr int Threads = 16;
    std::atomic<int> ready{0};
    std::vector<std::shared_ptr<ZorvelCrashReporter>> reporters(Threads);
    std::vector<std::shared_ptr<ZorvelCrashSignalHandler>> handlers(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < Threads)
                ;
            handlers[i] = ZorvelCrashSignalHandler::sharedHandler();
            reporters[i] = ZorvelCrashReporter::sharedReporter();
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 1; i < Threads; ++i) {
        EXPECT_EQ(reporters[i], reporters[0]);
        EXPECT_EQ(handlers[i], handlers[0]);
    }
    EXPECT_EQ(log.count("[CrashReporter] Warning -- bundle identifier"), 1u);
}

// Crashing children. Each forks, enables the shared reporter the parent made and dies in
// `crash`; the parent answers how it died.
int crashReporterChild(const std::function<void()>& prepare, void (*crash)())
{
    Testing::ChildEnd end = Testing::ChildProcess::fork([&] {
                                if (!ZorvelCrashReporter::sharedReporter()->enableCrashReporter())
                                    _exit(90);
                                prepare();
                                crash();
                                _exit(91);
                            }).finish();
    return end.signal ? end.signal : end.exited() ? 1000 + end.status : -1;
}

// Written by the children's crash callback: whether the stored report was in place by then.
char s_callbackMarker[4096];
void markReportInPlace(siginfo_t*, ucontext_t*, void* context)
{
    const char* answer = ::access(static_cast<const char*>(context), F_OK) == 0 ? "in place" : "missing";
    int fd = ::open(s_callbackMarker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        async_writen(fd, answer, std::strlen(answer));
        ::close(fd);
    }
}

TEST(ZorvelCrashReporterTest, ACrashReplacesTheStoredReportWholeOrNotAtAll)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.child", "2");
    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    std::string goodBytes("zvcrash\x01", 8);
    goodBytes.append(300, 'g');
    const Data good = Data::fromString(goodBytes);
    ASSERT_TRUE(good.writeToFile(reporter->crashReportPath(), true));

    // Writing stops after 100 bytes (a full disk, a second fault): the good report stays.
    int died = crashReporterChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit small{100, 100};
            setrlimit(RLIMIT_FSIZE, &small);
        },
        reporter_child_fault);
    EXPECT_EQ(died, SIGSEGV);
    EXPECT_EQ(reporter->loadPendingCrashReportData(), good);
    EXPECT_FALSE(std::filesystem::exists(reporter->temporaryCrashReportPath()));

    // A report written whole replaces it, before the application's callback runs.
    std::string marker = Testing::TestEnvironment::makeTempDir("marker") + "/callback";
    std::snprintf(s_callbackMarker, sizeof s_callbackMarker, "%s", marker.c_str());
    static std::string s_path = reporter->crashReportPath();
    ASSERT_TRUE(Foundation::FileManager::defaultManager().removeItemAtPath(s_path, nullptr));
    reporter->setCrashCallbacks({.version = 0, .context = s_path.data(), .handleSignal = markReportInPlace});
    EXPECT_EQ(crashReporterChild([] {}, reporter_child_fault), SIGSEGV);
    std::optional<Data> stored = reporter->loadPendingCrashReportData();
    ASSERT_TRUE(stored);
    StoredReport decoded(*stored);
    ASSERT_TRUE(decoded.report);
    EXPECT_STREQ(decoded.report->signal->name, "SIGSEGV");
    EXPECT_FALSE(decoded.report->report_info->user_requested);
    EXPECT_FALSE(std::filesystem::exists(reporter->temporaryCrashReportPath()));
    EXPECT_EQ(Data::contentsOfFile(marker).value_or(Data()).toString(), "in place");
}

TEST(ZorvelCrashReporterTest, ThreadsCrashingTogetherLeaveOneReportOfOneOfThem)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.together", "2");
    // Several rounds: the threads' timing differs from one to the next.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        reporter->purgePendingCrashReport();
        int died = crashReporterChild([] {},
                                      [] {
                                          constexpr int Threads = 4;
                                          std::atomic<int> ready{0};
                                          std::vector<std::thread> threads;
                                          for (int i = 0; i < Threads; ++i)
                                              threads.emplace_back([&] {
                                                  ++ready;
                                                  while (ready.load() < Threads)
                                                      ;
                                                  reporter_child_fault();
                                              });
                                          for (auto& thread : threads)
                                              thread.join();
                                      });
        EXPECT_EQ(died, SIGSEGV);
        std::optional<Data> stored = reporter->loadPendingCrashReportData();
        ASSERT_TRUE(stored) << "no report";
        StoredReport decoded(*stored);
        ASSERT_TRUE(decoded.report) << "the report does not decode";
        auto crashed = decoded.crashedThreads();
        ASSERT_EQ(crashed.size(), 1u);
        EXPECT_TRUE(threadNamesFunction(crashed[0], "reporter_child_fault"));
    }
}

} // namespace
