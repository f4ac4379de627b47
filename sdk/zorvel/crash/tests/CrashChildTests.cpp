// Child processes that enable a minimal fatal-signal handler around the writer and then crash
// in one of the ways a process dies; the parent reads the report back with protobuf-c.
#include "sdk/zorvel/crash/CrashWriter.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/UncaughtExceptionHandler.h"
#include "platform/system/CrashProcessFacts.h"
#include "platform/system/CrashThreads.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// The faults, each in a function of its own so the crashed frame can be named. Written in
// assembly so that no compiler or sanitizer turns them into something else.
extern "C" __attribute__((noinline)) void child_null_dereference()
{
    asm volatile("movl $1, 0" ::: "memory");
}
extern "C" __attribute__((noinline)) void child_illegal_instruction()
{
    asm volatile("ud2");
}
extern "C" __attribute__((noinline)) void child_divide_by_zero()
{
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx");
}
extern "C" __attribute__((noinline)) void child_breakpoint()
{
    asm volatile("int3");
}
extern "C" __attribute__((noinline)) void child_abort()
{
    std::abort();
}
extern "C" __attribute__((noinline, no_sanitize("address", "undefined"))) int child_overflow(int depth)
{
    volatile char pad[256];
    pad[0] = char(depth);
    // Never true: it only keeps the compiler from seeing a recursion without end.
    if (pad[0] == 1 && depth < 0)
        return 0;
    return child_overflow(depth + 1) + pad[0];
}
extern "C" __attribute__((noinline)) void child_fault_on_second_thread()
{
    std::thread([] { child_null_dereference(); }).join();
}
extern "C" __attribute__((noinline)) void child_stack_overflow()
{
    child_overflow(0);
}
extern "C" __attribute__((noinline)) void child_raise_exception()
{
    Foundation::Exception::raise("NSInvalidArgumentException", "no such show");
}
extern "C" __attribute__((noinline)) void child_uncaught_exception()
{
    // The handler records the exception; the abort that follows writes the report.
    Foundation::setUncaughtExceptionHandler([](const Foundation::Exception& exception) {
        zvcrash_log_writer_set_exception(&s_childWriter, exception);
    });
    std::thread([] { child_raise_exception(); }).join();
}

struct Case {
    const char* what;
    void (*crash)();
    int signal;
    const char* name;
    const char* code;
    // The function the crashed thread's first frame lies in; empty when the fault is raised
    // inside the C library.
    const char* topSymbol;
};

} // namespace

TEST(CrashChildTest, EachWayToDieLeavesADecodableReportNamingTheFault)
{
    const Case cases[] = {
        {"null dereference", child_null_dereference, SIGSEGV, "SIGSEGV", "SEGV_MAPERR",
         "child_null_dereference"},
        {"abort", child_abort, SIGABRT, "SIGABRT", "SI_TKILL", ""},
        {"illegal instruction", child_illegal_instruction, SIGILL, "SIGILL", "ILL_ILLOPN",
         "child_illegal_instruction"},
        {"division by zero", child_divide_by_zero, SIGFPE, "SIGFPE", "FPE_INTDIV", "child_divide_by_zero"},
        {"breakpoint", child_breakpoint, SIGTRAP, "SIGTRAP", "SI_KERNEL", "child_breakpoint"},
        {"fault on a second thread", child_fault_on_second_thread, SIGSEGV, "SIGSEGV", "SEGV_MAPERR",
         "child_null_dereference"},
        {"stack overflow", child_stack_overflow, SIGSEGV, "SIGSEGV", nullptr, "child_overflow"},
        {"uncaught exception", child_uncaught_exception, SIGABRT, "SIGABRT", "SI_TKILL", ""},
    };
    std::string dir = Testing::TestEnvironment::makeTempDir("children");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/" + std::to_string(&c - cases) + ".zvcrash";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No core files from the children.
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            enable(path);
            c.crash();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal) << "the child dies by its signal";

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
                          std::string(report->exception->frames[i]->symbol->name) == "child_raise_exception");
            EXPECT_TRUE(raiser) << "the exception's frames name where it was raised";
        } else {
            EXPECT_EQ(report->exception, nullptr);
        }
        zvcrash__crash_report__free_unpacked(report, nullptr);
    }
}
