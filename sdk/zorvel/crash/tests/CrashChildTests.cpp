// Child processes that enable a minimal fatal-signal handler around the writer and then crash
// in one of the ways a process dies; the parent reads the report back with protobuf-c.
#include "sdk/zorvel/crash/CrashWriter.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/UncaughtExceptionHandler.h"
#include "platform/system/CrashProcessFacts.h"
#include "platform/system/CrashThreads.h"
#include "testing/ChildProcess.h"
#include "testing/CrashFaults.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

crash_writer s_childWriter;
image_list s_childImages;
char s_childPath[4096];

void childHandler(int signal, siginfo_t* info, void* context)
{
    for (int fatal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP}) {
        struct sigaction reset {};
        sigaction(fatal, &reset, nullptr);
    }
    crash_machine_context registers;
    crash_context_from_ucontext(static_cast<ucontext_t*>(context), &registers);
    int fd = ::open(s_childPath, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        async_file file;
        async_file_init(&file, fd, CrashReportFileLimit);
        crash_writer_write_report(&s_childWriter, System::currentThreadId(), &s_childImages, &file, info,
                                  &registers);
        async_file_close(&file);
    }
    ::raise(signal);
}

void enable(const std::string& path)
{
    std::snprintf(s_childPath, sizeof s_childPath, "%s", path.c_str());
    crash_writer_init(&s_childWriter, "org.kelmora.child", "7", false);
    image_list_init(&s_childImages);
    image_list_update(&s_childImages);
    System::installAlternateSignalStack(65536);
    struct sigaction action {};
    action.sa_sigaction = childHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int fatal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP})
        sigaction(fatal, &action, nullptr);
}

void child_uncaught_exception()
{
    // The handler records the exception; the abort that follows writes the report.
    Foundation::setUncaughtExceptionHandler([](const Foundation::Exception& exception) {
        zvcrash_log_writer_set_exception(&s_childWriter, exception);
    });
    fault_uncaught_exception();
}

} // namespace

TEST(CrashChildTest, EachWayToDieLeavesADecodableReportNamingTheFault)
{
    std::vector<Testing::CrashFault> cases = Testing::crashFaults();
    // The uncaught exception reaches this test's own writer through the exception handler.
    cases.back().crash = child_uncaught_exception;
    std::string dir = Testing::TestEnvironment::makeTempDir("children");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/" + std::to_string(&c - cases.data()) + ".zvcrash";
        Testing::ChildEnd end = Testing::ChildProcess::fork([&] {
                                    enable(path);
                                    c.crash();
                                }).finish();
        ASSERT_NE(end.signal, 0) << "exit status " << end.status;
        EXPECT_EQ(end.signal, c.signal) << "the child dies by its signal";

        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("zvcrash\x01", 8));
        Zvcrash__CrashReport* report =
            zvcrash__crash_report__unpack(nullptr, bytes.size() - 8, bytes.data() + 8);
        ASSERT_NE(report, nullptr);
        EXPECT_STREQ(report->signal->name, c.name);
        if (c.code)
            EXPECT_STREQ(report->signal->code, c.code);
        else
            EXPECT_EQ(std::string(report->signal->code).rfind("SEGV_", 0), 0u) << report->signal->code;
        EXPECT_FALSE(report->report_info->user_requested);
        int crashedCount = 0;
        for (size_t i = 0; i < report->n_threads; ++i) {
            auto* thread = report->threads[i];
            if (!thread->crashed)
                continue;
            ++crashedCount;
            EXPECT_EQ(thread->n_registers, 21u);
            ASSERT_GT(thread->n_frames, 0u);
            if (*c.topSymbol) {
                ASSERT_TRUE(thread->frames[0]->symbol);
                EXPECT_STREQ(thread->frames[0]->symbol->name, c.topSymbol);
            }
        }
        EXPECT_EQ(crashedCount, 1);
        if (c.crash == child_uncaught_exception) {
            ASSERT_NE(report->exception, nullptr);
            EXPECT_STREQ(report->exception->name, "NSInvalidArgumentException");
            EXPECT_STREQ(report->exception->reason, "no such show");
            bool raiser = false;
            for (size_t i = 0; i < report->exception->n_frames; ++i)
                raiser = raiser ||
                         (report->exception->frames[i]->symbol &&
                          std::string(report->exception->frames[i]->symbol->name) == "fault_raise_exception");
            EXPECT_TRUE(raiser) << "the exception's frames name where it was raised";
        } else {
            EXPECT_EQ(report->exception, nullptr);
        }
        zvcrash__crash_report__free_unpacked(report, nullptr);
    }
}
