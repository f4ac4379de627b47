#include "sdk/zorvel/crash/CrashWriter.h"
#include "sdk/zorvel/crash/ZorvelCrashReport.h"
#include "sdk/zorvel/crash/ZorvelCrashReportTextFormatter.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include "platform/foundation/Exception.h"
#include "platform/system/CrashThreads.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using System::currentThreadId;

namespace {

// A report file read back with protobuf-c, the decoder that shares nothing with the writer.
struct Decoded {
    std::vector<uint8_t> bytes;
    Zvcrash__CrashReport* report = nullptr;
    ~Decoded()
    {
        if (report)
            zvcrash__crash_report__free_unpacked(report, nullptr);
    }
    bool headerOk() const
    {
        return bytes.size() > 8 && std::string(bytes.begin(), bytes.begin() + 7) == "zvcrash" &&
               bytes[7] == 1;
    }
    const Zvcrash__CrashReport__Thread* crashed() const
    {
        const Zvcrash__CrashReport__Thread* found = nullptr;
        for (size_t i = 0; i < report->n_threads; ++i)
            if (report->threads[i]->crashed) {
                EXPECT_EQ(found, nullptr) << "exactly one crashed thread";
                found = report->threads[i];
            }
        return found;
    }
};

std::unique_ptr<Decoded> decodeFile(const std::string& path)
{
    auto decoded = std::make_unique<Decoded>();
    std::ifstream in(path, std::ios::binary);
    decoded->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (decoded->headerOk())
        decoded->report =
            zvcrash__crash_report__unpack(nullptr, decoded->bytes.size() - 8, decoded->bytes.data() + 8);
    return decoded;
}

std::string symbolOf(const Zvcrash__CrashReport__Thread__StackFrame* frame)
{
    return frame->symbol ? frame->symbol->name : "";
}

siginfo_t liveSignal(void* address)
{
    siginfo_t info{};
    info.si_signo = SIGTRAP;
    info.si_code = TRAP_TRACE;
    info.si_addr = address;
    return info;
}

struct WriterFixture {
    std::string path = Testing::TestEnvironment::makeTempDir("writer") + "/report.zvcrash";
    crash_writer writer{};
    image_list images;
    WriterFixture(bool userRequested = true)
    {
        crash_writer_init(&writer, "org.kelmora.tests", "1.2", userRequested);
        // Generous on a busy machine: every thread's registers are asserted on.
        writer.parking_timeout_ms = 5000;
        image_list_init(&images);
        image_list_update(&images);
    }
    ~WriterFixture()
    {
        crash_writer_free(&writer);
        image_list_free(&images);
    }
    int open(async_file* file)
    {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        async_file_init(file, fd, CrashReportFileLimit);
        return fd;
    }
};

// Threads that wait until the test ends, each inside a function of its own. They spin rather
// than sleep: code of the C library keeps no frame pointers, so a thread parked inside it shows
// only its innermost frame. The loop calls nothing: the unoptimised test build makes even
// std::atomic's load a call, and a thread parked on the first or last instruction of a callee
// has no frame of its own there yet, so a frame-pointer walk from it skips this function.
extern "C" __attribute__((noinline)) void writer_test_idle(const bool* stop, std::atomic<int>* inside)
{
    inside->fetch_add(1);
    while (!__atomic_load_n(stop, __ATOMIC_RELAXED))
        asm volatile("pause");
}

struct Sleepers {
    bool stop = false;
    std::atomic<int> inside{0};
    std::vector<std::thread> threads;
    std::vector<pid_t> tids;
    std::mutex mutex;
    explicit Sleepers(int n)
    {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this] {
                {
                    std::lock_guard lock(mutex);
                    tids.push_back(currentThreadId());
                }
                writer_test_idle(&stop, &inside);
            });
        while (inside.load() < n)
            std::this_thread::yield();
    }
    ~Sleepers()
    {
        __atomic_store_n(&stop, true, __ATOMIC_RELAXED);
        for (auto& thread : threads)
            thread.join();
    }
};

WriterFixture* s_fixture = nullptr;

extern "C" __attribute__((noinline)) int writer_test_report_here(async_file* file)
{
    siginfo_t info = liveSignal(__builtin_return_address(0));
    int result = crash_writer_write_current_thread(&s_fixture->writer, &s_fixture->images, file, &info);
    asm volatile("");
    return result;
}

} // namespace

TEST(CrashWriterTest, LiveReportOfTheCallingThread)
{
    WriterFixture f;
    s_fixture = &f;
    Sleepers sleepers(3);
    async_file file;
    f.open(&file);
    ASSERT_EQ(writer_test_report_here(&file), 0);
    ASSERT_TRUE(async_file_close(&file));

    auto decoded = decodeFile(f.path);
    ASSERT_TRUE(decoded->headerOk());
    ASSERT_NE(decoded->report, nullptr) << "the file is one valid message";
    auto* report = decoded->report;
    ASSERT_TRUE(report->report_info);
    EXPECT_TRUE(report->report_info->user_requested);
    EXPECT_STREQ(report->signal->name, "SIGTRAP");
    EXPECT_STREQ(report->signal->code, "TRAP_TRACE");
    EXPECT_EQ(report->system_info->operating_system,
              ZVCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__LINUX);
    EXPECT_EQ(report->system_info->architecture, ZVCRASH__ARCHITECTURE__X86_64);
    EXPECT_GT(report->system_info->timestamp, 1600000000);
    EXPECT_STREQ(report->application_info->identifier, "org.kelmora.tests");
    EXPECT_STREQ(report->application_info->version, "1.2");
    ASSERT_TRUE(report->process_info);
    EXPECT_EQ(report->process_info->process_id, uint32_t(::getpid()));
    EXPECT_EQ(report->process_info->parent_process_id, uint32_t(::getppid()));
    ASSERT_TRUE(report->machine_info);
    EXPECT_EQ(report->machine_info->processor->type, 0x1000007u);
    EXPECT_EQ(report->machine_info->processor->encoding,
              ZVCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH);

    // The caller and the three sleepers, and whatever threads the process had before.
    EXPECT_GE(report->n_threads, 4u);
    auto* crashed = decoded->crashed();
    ASSERT_NE(crashed, nullptr);
    EXPECT_EQ(crashed->thread_number, 0u);
    ASSERT_EQ(crashed->n_registers, 21u);
    const char* names[] = {"rax", "rbx", "rcx", "rdx", "rdi", "rsi", "rbp",    "rsp", "r8", "r9", "r10",
                           "r11", "r12", "r13", "r14", "r15", "rip", "rflags", "cs",  "fs", "gs"};
    for (size_t i = 0; i < 21; ++i)
        EXPECT_STREQ(crashed->registers[i]->name, names[i]);
    ASSERT_GE(crashed->n_frames, 2u);
    EXPECT_EQ(symbolOf(crashed->frames[0]), "writer_test_report_here")
        << "the first frame is the return point";
    EXPECT_EQ(crashed->frames[0]->pc, crashed->registers[16]->value);

    // Each sleeper is written without registers, with its stack from its parked state.
    int sleepersSeen = 0;
    for (size_t i = 0; i < report->n_threads; ++i) {
        auto* thread = report->threads[i];
        EXPECT_EQ(thread->thread_number, i) << "numbered from 0 without gaps";
        if (thread->crashed)
            continue;
        EXPECT_EQ(thread->n_registers, 0u);
        for (size_t j = 0; j < thread->n_frames; ++j)
            if (symbolOf(thread->frames[j]) == "writer_test_idle") {
                ++sleepersSeen;
                break;
            }
    }
    EXPECT_EQ(sleepersSeen, 3);

    ASSERT_GE(report->n_binary_images, 2u);
    auto* exe = report->binary_images[0];
    char path[4096] = {};
    ::readlink("/proc/self/exe", path, sizeof path - 1);
    EXPECT_STREQ(exe->name, path);
    EXPECT_TRUE(exe->has_uuid);
    EXPECT_GE(exe->uuid.len, 8u) << "the linker's GNU build id";
    ASSERT_TRUE(exe->code_type);
    EXPECT_EQ(exe->code_type->subtype, 3u);
}

TEST(CrashWriterTest, ReportOfAnotherThreadLeavesTheCallerOut)
{
    WriterFixture f;
    Sleepers sleepers(2);
    pid_t target = sleepers.tids[1];
    async_file file;
    f.open(&file);
    siginfo_t info = liveSignal(nullptr);
    ASSERT_EQ(crash_writer_write_report(&f.writer, target, &f.images, &file, &info, nullptr), 0);
    ASSERT_TRUE(async_file_close(&file));

    auto decoded = decodeFile(f.path);
    ASSERT_NE(decoded->report, nullptr);
    pid_t tids[System::CrashMaxThreads];
    size_t count = System::listThreads(tids, System::CrashMaxThreads);
    EXPECT_EQ(decoded->report->n_threads, count - 1) << "every thread but the caller";
    auto* crashed = decoded->crashed();
    ASSERT_NE(crashed, nullptr);
    EXPECT_EQ(crashed->n_registers, 21u);
    bool inIdle = false;
    for (size_t j = 0; j < crashed->n_frames; ++j)
        inIdle = inIdle || symbolOf(crashed->frames[j]) == "writer_test_idle";
    EXPECT_TRUE(inIdle) << "the crashed thread is the one asked for";
    for (size_t i = 0; i < decoded->report->n_threads; ++i)
        EXPECT_EQ(decoded->report->threads[i]->thread_number, i);
}

namespace {

// Recursion whose frames all carry one very long symbol name.
template <class T> struct writer_test_deep_name_with_a_long_enough_tail {
    __attribute__((noinline)) static int descend(int depth, async_file* file)
    {
        int result = depth == 0 ? writer_test_report_here(file) : descend(depth - 1, file);
        asm volatile("");
        return result;
    }
};
using LongType =
    std::map<std::vector<std::pair<std::string, std::map<int, std::vector<std::string>>>>,
             std::pair<std::map<std::string, std::vector<long>>, std::vector<std::pair<long, std::string>>>>;

} // namespace

// A deep stack of long names fills the 64 KiB limit: the report still decodes, with every required
// section, the signal, the crashed thread's registers and as many whole frames as fit.
TEST(CrashWriterTest, DeepStackOfLongNamesStaysOneValidMessageUnderTheLimit)
{
    WriterFixture f;
    s_fixture = &f;
    async_file file;
    f.open(&file);
    ASSERT_EQ(writer_test_deep_name_with_a_long_enough_tail<LongType>::descend(600, &file), 0);
    ASSERT_TRUE(async_file_close(&file));
    auto decoded = decodeFile(f.path);
    EXPECT_LE(decoded->bytes.size(), CrashReportFileLimit);
    ASSERT_NE(decoded->report, nullptr);
    ASSERT_NE(decoded->report->signal, nullptr);
    EXPECT_STREQ(decoded->report->signal->name, "SIGTRAP");
    auto* crashed = decoded->crashed();
    ASSERT_NE(crashed, nullptr);
    EXPECT_EQ(crashed->n_registers, 21u);
    EXPECT_GT(crashed->n_frames, 50u);
    EXPECT_LT(crashed->n_frames, 512u);
    EXPECT_GT(std::string(symbolOf(crashed->frames[2])).size(), 200u);
    EXPECT_GE(decoded->report->n_binary_images, 1u) << "the image list's room was kept";
}

namespace {
extern "C" __attribute__((noinline)) int writer_test_shallow(int depth, async_file* file)
{
    int result = depth == 0 ? writer_test_report_here(file) : writer_test_shallow(depth - 1, file);
    asm volatile("");
    return result;
}
} // namespace

TEST(CrashWriterTest, ASixHundredFrameStackWritesFiveHundredTwelveFrames)
{
    WriterFixture f;
    s_fixture = &f;
    async_file file;
    f.open(&file);
    ASSERT_EQ(writer_test_shallow(600, &file), 0);
    ASSERT_TRUE(async_file_close(&file));
    auto decoded = decodeFile(f.path);
    EXPECT_LE(decoded->bytes.size(), CrashReportFileLimit);
    ASSERT_NE(decoded->report, nullptr);
    auto* crashed = decoded->crashed();
    ASSERT_NE(crashed, nullptr);
    EXPECT_EQ(crashed->n_frames, 512u);
    EXPECT_EQ(symbolOf(crashed->frames[1]), "writer_test_shallow");
}

TEST(CrashWriterTest, UncaughtExceptionKeepsItsNameReasonAndFullReturnAddresses)
{
    WriterFixture f(false);
    std::unique_ptr<Foundation::Exception> raised;
    try {
        Foundation::Exception::raise("CrashReporterException", "something broke");
    } catch (const Foundation::Exception& e) {
        raised = std::make_unique<Foundation::Exception>(e);
    }
    ASSERT_GE(raised->callStackReturnAddresses().size(), 2u);
    zvcrash_log_writer_set_exception(&f.writer, *raised);
    async_file file;
    f.open(&file);
    siginfo_t info{};
    info.si_signo = SIGABRT;
    info.si_code = SI_TKILL;
    ASSERT_EQ(crash_writer_write_current_thread(&f.writer, &f.images, &file, &info), 0);
    ASSERT_TRUE(async_file_close(&file));
    auto decoded = decodeFile(f.path);
    ASSERT_NE(decoded->report, nullptr);
    EXPECT_FALSE(decoded->report->report_info->user_requested);
    EXPECT_STREQ(decoded->report->signal->code, "SI_TKILL");
    auto* exception = decoded->report->exception;
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->name, "CrashReporterException");
    EXPECT_STREQ(exception->reason, "something broke");
    const auto& stack = raised->callStackReturnAddresses();
    ASSERT_EQ(exception->n_frames, stack.size());
    for (size_t i = 0; i < stack.size(); ++i)
        EXPECT_EQ(exception->frames[i]->pc, uint64_t(stack[i])) << "addresses above 4 GiB are kept whole";
    // The frames that made the exception are named (a sanitizer may put its own frame first).
    bool named = false;
    for (size_t i = 0; i < 3 && i < exception->n_frames; ++i)
        named = named || symbolOf(exception->frames[i]).find("Exception") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_DEATH(zvcrash_log_writer_set_exception(&f.writer, *raised), "");
}

// What the writer produces reads back through the report model and renders as text.
TEST(CrashWriterTest, LiveReportDecodesIntoTheModelAndRendersAsText)
{
    WriterFixture f;
    s_fixture = &f;
    async_file file;
    f.open(&file);
    ASSERT_EQ(writer_test_report_here(&file), 0);
    ASSERT_TRUE(async_file_close(&file));
    auto decoded = decodeFile(f.path);
    Foundation::ErrorPtr error;
    auto report = ZorvelCrashReport::initWithData(Foundation::Data(decoded->bytes), &error);
    ASSERT_TRUE(report) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(report->signalInfo()->name(), "SIGTRAP");
    std::string text = ZorvelCrashReportTextFormatter::stringValueForCrashReport(*report, 0);
    EXPECT_NE(text.find("Code Type:       X86-64\n"), std::string::npos);
    EXPECT_NE(text.find("OS Version:      Linux "), std::string::npos);
    EXPECT_NE(text.find("Thread 0 Crashed:\n0   sdk_zorvel_crash_tests"), std::string::npos) << text;
    EXPECT_NE(text.find(" writer_test_report_here + "), std::string::npos);
    EXPECT_NE(text.find("Thread 0 crashed with X86-64 Thread State:\n   rax: 0x"), std::string::npos);
    EXPECT_NE(text.find(" +sdk_zorvel_crash_tests x86_64  <"), std::string::npos)
        << "the executable is marked";
}

namespace {
extern "C" __attribute__((noinline)) void writer_test_sleeper(std::atomic<bool>* stop)
{
    while (!stop->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    asm volatile("");
}
} // namespace

// A thread parked inside the C library (which keeps no frame pointers) is still walked back
// into the code that called it.
TEST(CrashWriterTest, AThreadBlockedInTheCLibraryIsWalkedBackIntoItsCallers)
{
    WriterFixture f;
    std::atomic<bool> stop{false};
    std::atomic<pid_t> tid{0};
    std::thread sleeper([&] {
        tid = currentThreadId();
        writer_test_sleeper(&stop);
        // Not a tail call: this frame stays on the stack under the sleeper's.
        asm volatile("");
    });
    while (tid.load() == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    async_file file;
    f.open(&file);
    siginfo_t info = liveSignal(nullptr);
    ASSERT_EQ(crash_writer_write_report(&f.writer, tid, &f.images, &file, &info, nullptr), 0);
    ASSERT_TRUE(async_file_close(&file));
    stop = true;
    sleeper.join();

    auto decoded = decodeFile(f.path);
    ASSERT_NE(decoded->report, nullptr);
    auto* thread = decoded->crashed();
    ASSERT_NE(thread, nullptr);
    ASSERT_GE(thread->n_frames, 2u);
    char exe[4096] = {};
    ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    bool reachesTestCode = false;
    for (size_t i = 1; i < thread->n_frames; ++i)
        for (size_t j = 0; j < decoded->report->n_binary_images; ++j) {
            auto* image = decoded->report->binary_images[j];
            if (std::string(image->name) == exe && thread->frames[i]->pc >= image->base_address &&
                thread->frames[i]->pc < image->base_address + image->size)
                reachesTestCode = true;
        }
    EXPECT_TRUE(reachesTestCode);
}
