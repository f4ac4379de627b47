// The crash handlers, in child processes that install them and crash in each way a process dies;
// the parent reads "backtrace.mpack" back with msgpack-c. Also the crash path's line formats.
#include "sdk/bekloft/BKCrashCapture.h"

#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "demo/bekloft/MsgpackValue.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UncaughtExceptionHandler.h"
#include "testing/ChildProcess.h"
#include "testing/CrashFaults.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <msgpack.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>

using BekloftTesting::fileBytes;

TEST(BKCrashLinesTest, FrameLinesPadTheirFieldsAndNeverCutThem)
{
    struct Case {
        size_t index;
        const char* image;
        uint64_t address;
        const char* symbol;
        uint64_t distance;
        std::string line;
    } cases[] = {
        {0, "/usr/lib/libshow.so", 0x7f0012345678, "_main", 205,
         "0   libshow.so                          0x00007f0012345678 main + 205"},
        {12, "/opt/app/kelmora", 0x401000, "show_details", 0,
         "12  kelmora                             0x0000000000401000 show_details + 0"},
        // No image holds it: the name field is only spaces, and there is no symbol.
        {3, nullptr, 0xdeadbeefcafe, "", 0,
         "3                                       0x0000deadbeefcafe   + 0"},
        // Longer fields push the rest along.
        {12345, "/lib/a_library_name_of_more_than_36_columns.so", 0x10, "f", 1,
         "12345a_library_name_of_more_than_36_columns.so0x0000000000000010 f + 1"},
        // Only one underscore goes.
        {1, "/x", 0xffffffffffffffff, "__cxa_throw", 7,
         "1   x                                   0xffffffffffffffff _cxa_throw + 7"},
    };
    for (const auto& c : cases) {
        char line[BKCrashLineSize];
        size_t length =
            bk_format_frame_line(line, sizeof line, c.index, c.image, c.address, c.symbol, c.distance);
        EXPECT_EQ(std::string(line, length), c.line);
    }
}

TEST(BKCrashLinesTest, ImageLinesCarrySixtyFourBitRangesProcessorAndBuildId)
{
    const uint8_t uuid[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                              0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    char line[BKCrashLineSize];
    size_t length = bk_format_image_line(line, sizeof line, 0x7f1234560000, 0x7f1234589abc,
                                         "/usr/lib/libz.so.1", bk_processor_name(0x1000007, 3), uuid, 16);
    EXPECT_EQ(std::string(line, length), "0x00007f1234560000 - 0x00007f1234589abc libz.so.1 x86_64  "
                                         "<0123456789abcdef0011223344556677> /usr/lib/libz.so.1");
    length = bk_format_image_line(line, sizeof line, 0x1000, 0x2000, "/a/b", "", nullptr, 0);
    EXPECT_EQ(std::string(line, length), "0x0000000000001000 - 0x0000000000002000 b   <> /a/b");

    EXPECT_STREQ(bk_processor_name(12, 9), "armv7");
    EXPECT_STREQ(bk_processor_name(12, 11), "armv7s");
    EXPECT_STREQ(bk_processor_name(12, 10), "");
    EXPECT_STREQ(bk_processor_name(7, 3), "");
}

namespace BKCrashCaptureTesting {

// ---- the child's side -----------------------------------------------------------------------

constexpr const char* SessionID = "4B1D0C2A-0000-4000-8000-00000000BEEF";
constexpr int32_t SequenceNumber = 41;
char s_counterPath[4096];

// The application's own handlers: each call appends one byte to the counter file.
void countCall(char mark)
{
    int fd = ::open(s_counterPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
        (void)!::write(fd, &mark, 1);
        ::close(fd);
    }
}
void applicationSignalHandler(int, siginfo_t*, void*)
{
    countCall('s');
}
void applicationExceptionHandler(const Foundation::Exception&)
{
    countCall('e');
}

extern "C" __attribute__((noinline)) void child_abort()
{
    std::abort();
    asm volatile("" ::: "memory");
}
extern "C" __attribute__((noinline)) void child_broken_pipe()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    ::close(ends[0]);
    char byte = 0;
    (void)!::write(ends[1], &byte, 1);
    asm volatile("" ::: "memory");
}
extern "C" __attribute__((noinline)) void child_raise_exception()
{
    Foundation::Exception::raise("NSInvalidArgumentException", "no such season");
}
extern "C" __attribute__((noinline)) void child_uncaught_exception()
{
    std::thread([] { child_raise_exception(); }).join();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// The start data of a queue file, written by hand: a map 32 header announcing 4 pairs, then
// "bundle_info", "device_info" and "sdk_version".
std::string startData()
{
    return std::string("\xdf\x00\x00\x00\x04", 5)
        .append("\xab"
                "bundle_info"
                "\x81\xa1k\xa1v"
                "\xab"
                "device_info"
                "\x80")
        .append("\xab"
                "sdk_version"
                "\xa4"
                "2.0.");
}

// The files a session leaves for the crash path: the start data, the session's saved record and
// its log.
void writeSessionFixture(const std::string& cache)
{
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(cache + "/BKEventManager", true);
    files.createDirectoryAtPath(cache + "/session_info", true);
    writeFile(cache + "/BKEventManager/start network data.msgpack", startData());
    int fd =
        ::open((cache + "/session_info/last_session_id.mpack").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bk_fd_pack_raw(fd, SessionID, std::strlen(SessionID));
    ::close(fd);
    for (const char* name : {"last_session_start_time", "last_session_fragment_start_time"}) {
        fd = ::open((cache + "/session_info/" + name + ".mpack").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bk_fd_pack_double(fd, 1.7e9);
        ::close(fd);
    }
    bk_write_sequence_number((cache + "/session_info/" + SessionID + ".seq.mpack").c_str(), SequenceNumber);
    writeFile(cache + "/session_info/" + SessionID + ".session.mpack", "\x80");
    bk_remote_log log;
    bk_remote_log_init(&log, cache.c_str(), SessionID);
    bk_remote_log_open(&log);
    bk_remote_log_write_entry(&log, "Bekloft: Started Session", 1700000000);
    bk_remote_log_close(&log);
}

// Threads waiting for ever: one whose name was cleared, two never named (the kernel gives them
// the process's name), one named thread, and two that were given one name.
void startIdleThreads()
{
    static std::atomic<int> started{0};
    auto idle = [](const char* name) {
        std::thread([name] {
            if (name != nullptr)
                pthread_setname_np(pthread_self(), name);
            started.fetch_add(1);
            for (;;)
                ::pause();
        }).detach();
    };
    for (const char* name : {"", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
                             "bk-idle", "bk-twin", "bk-twin"})
        idle(name);
    while (started.load() < 6)
        ::sched_yield();
}

void installApplicationHandlers()
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = applicationSignalHandler;
    for (int signal : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE, SIGTRAP})
        ::sigaction(signal, &action, nullptr);
    Foundation::setUncaughtExceptionHandler(applicationExceptionHandler);
}

// ---- the parent's side: the crash file through msgpack-c ------------------------------------

std::string text(const msgpack_object& object)
{
    if (object.type == MSGPACK_OBJECT_STR)
        return std::string(object.via.str.ptr, object.via.str.size);
    if (object.type == MSGPACK_OBJECT_BIN)
        return std::string(object.via.bin.ptr, object.via.bin.size);
    return "<not a raw>";
}

const msgpack_object* find(const msgpack_object& map, const std::string& key)
{
    if (map.type != MSGPACK_OBJECT_MAP)
        return nullptr;
    for (uint32_t i = 0; i < map.via.map.size; ++i)
        if (text(map.via.map.ptr[i].key) == key)
            return &map.via.map.ptr[i].val;
    return nullptr;
}

std::vector<std::string> keys(const msgpack_object& map)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; map.type == MSGPACK_OBJECT_MAP && i < map.via.map.size; ++i)
        names.push_back(text(map.via.map.ptr[i].key));
    return names;
}

std::vector<std::string> lines(const msgpack_object* array)
{
    std::vector<std::string> result;
    for (uint32_t i = 0; array && array->type == MSGPACK_OBJECT_ARRAY && i < array->via.array.size; ++i)
        result.push_back(text(array->via.array.ptr[i]));
    return result;
}

std::string executablePath()
{
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? size_t(length) : 0);
}

struct CrashCase {
    const char* what;
    void (*crash)();
    int signal;
    const char* crashtype;
    const char* detail; // the signal's name or the exception's reason
    // A function of the test that the crashing thread's frames name. A frame walk cannot see the
    // caller of C library code that keeps no frame pointers, so a crash inside the library is
    // named by the test function further up.
    const char* ownFunction;
    const char* handlerCalls; // what the application's handlers wrote
};

class BKCrashChildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cache = bk_cache_directory();
        std::snprintf(s_counterPath, sizeof s_counterPath, "%s/counter", m_cache.c_str());
    }

    // Runs the crash in a child that installed the application's handlers and then the SDK's
    // twice; answers how the child ended.
    Testing::ChildEnd runChild(void (*crash)())
    {
        ::unlink(s_counterPath);
        ::unlink((m_cache + "/backtrace.mpack").c_str());
        return Testing::ChildProcess::fork([&] {
                   writeSessionFixture(m_cache);
                   startIdleThreads();
                   installApplicationHandlers();
                   bk_install_crash_handlers();
                   bk_install_crash_handlers();
                   crash();
               })
            .finish();
    }

    std::string m_cache;
};

TEST_F(BKCrashChildTest, EachWayToDieWritesOneDecodableCrashFileAndChainsToTheApplicationOnce)
{
    const CrashCase cases[] = {
        {"null dereference", fault_null_dereference, SIGSEGV, "signal", "SIGSEGV", "fault_null_dereference",
         "s"},
        {"abort", child_abort, SIGABRT, "signal", "SIGABRT", "runChild", "s"},
        {"division by zero", fault_divide_by_zero, SIGFPE, "signal", "SIGFPE", "fault_divide_by_zero", "s"},
        {"breakpoint", fault_breakpoint, SIGTRAP, "signal", "SIGTRAP", "fault_breakpoint", ""},
        {"broken pipe", child_broken_pipe, SIGPIPE, "signal", "SIGPIPE", "runChild", "s"},
        {"uncaught exception", child_uncaught_exception, SIGABRT, "exception", "no such season",
         "child_raise_exception", "e"},
    };
    const std::string executable = executablePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ChildEnd died = runChild(c.crash);
        ASSERT_NE(died.signal, 0) << "status " << died.status;
        EXPECT_EQ(died.signal, c.signal) << "the child dies by its signal";
        EXPECT_EQ(fileBytes(s_counterPath), c.handlerCalls)
            << "the application's handler runs once (none for SIGTRAP)";

        std::string bytes = fileBytes(m_cache + "/backtrace.mpack");
        std::string head = startData() + "\xa6"
                                         "events"
                                         "\x92";
        ASSERT_GE(bytes.size(), head.size());
        EXPECT_EQ(bytes.substr(0, head.size()), head) << "the start data, then \"events\" and an array of 2";

        msgpack_unpacked unpacked;
        msgpack_unpacked_init(&unpacked);
        size_t offset = 0;
        ASSERT_EQ(msgpack_unpack_next(&unpacked, bytes.data(), bytes.size(), &offset),
                  MSGPACK_UNPACK_SUCCESS);
        EXPECT_EQ(offset, bytes.size()) << "one document, nothing after it";
        const msgpack_object& document = unpacked.data;
        ASSERT_EQ(document.type, MSGPACK_OBJECT_MAP);
        EXPECT_EQ(document.via.map.size, 4u);
        const msgpack_object* events = find(document, "events");
        ASSERT_TRUE(events && events->type == MSGPACK_OBJECT_ARRAY && events->via.array.size == 2);
        const msgpack_object& crash = events->via.array.ptr[0];
        const msgpack_object& end = events->via.array.ptr[1];

        EXPECT_EQ(keys(crash), (std::vector<std::string>{"timestamp", "type", "session_id", "sequence_number",
                                                         "start_time", "duration", "fragment_start_time",
                                                         "fragment_duration", "stacktrace", "crashtype",
                                                         c.crashtype, "register_state", "image_list"}));
        EXPECT_EQ(text(*find(crash, "type")), "crash");
        EXPECT_EQ(text(*find(crash, "session_id")), SessionID);
        EXPECT_EQ(find(crash, "sequence_number")->via.i64, SequenceNumber);
        EXPECT_EQ(text(*find(crash, "crashtype")), c.crashtype);
        EXPECT_EQ(text(*find(crash, c.crashtype)), c.detail);

        const msgpack_object* registers = find(crash, "register_state");
        std::vector<std::string> registerNames = keys(*registers);
        ASSERT_EQ(registerNames.size(), 24u);
        EXPECT_EQ(registerNames[0], "rax");
        EXPECT_EQ(registerNames[16], "rip");
        EXPECT_EQ(std::vector<std::string>(registerNames.end() - 3, registerNames.end()),
                  (std::vector<std::string>{"trapno", "err", "cr2"}));
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(find(*registers, "cr2")->via.u64, 0u) << "the faulting address of a write to 0";
        }
        EXPECT_NE(bytes.find(std::string("\xa3rip\xcf", 5)), std::string::npos) << "registers are uint 64";

        bool executableListed = false;
        for (const auto& line : lines(find(crash, "image_list")))
            executableListed =
                executableListed ||
                std::regex_match(line, std::regex("0x[0-9a-f]{16} - 0x[0-9a-f]{16} [^ ]+ x86_64  "
                                                  "<[0-9a-f]*> " +
                                                  executable));
        EXPECT_TRUE(executableListed) << "the image list names the test program";

        const msgpack_object* traces = find(crash, "stacktrace");
        ASSERT_TRUE(traces && traces->type == MSGPACK_OBJECT_MAP);
        const msgpack_object* primary = find(*traces, "primary_thread");
        ASSERT_TRUE(primary);
        std::string crashingName = text(*primary);
        bool ownFrame = false, unnamedListed = false, idleWalked = false;
        std::string crashingFrames;
        std::vector<std::string> names = keys(*traces);
        for (uint32_t i = 0; i < traces->via.map.size; ++i) {
            const auto& pair = traces->via.map.ptr[i];
            std::string name = text(pair.key);
            std::smatch index;
            if (std::regex_match(name, index, std::regex("Thread ([0-9]+)")))
                unnamedListed = std::stoi(index[1]) > 0;
            if (name == "bk-idle")
                idleWalked = !lines(&pair.val).empty();
            // The pair after "primary_thread" holds the crashing thread's frames.
            if (i > 0 && text(traces->via.map.ptr[i - 1].key) == "primary_thread") {
                EXPECT_EQ(name, crashingName);
                for (const auto& frame : lines(&pair.val))
                    crashingFrames += frame + "\n";
                for (const auto& frame : lines(&pair.val))
                    ownFrame = ownFrame || frame.find(c.ownFunction) != std::string::npos;
            }
        }
        EXPECT_TRUE(ownFrame) << "the crashing thread's frames name " << c.ownFunction << ":\n"
                              << crashingFrames;
        EXPECT_TRUE(unnamedListed) << "an unnamed thread is listed as \"Thread\" and its index";
        EXPECT_TRUE(idleWalked) << "a parked thread is walked";

        EXPECT_EQ(end.via.map.size, 9u);
        EXPECT_EQ(text(*find(end, "type")), "session_end");
        EXPECT_EQ(find(end, "sequence_number")->via.i64, SequenceNumber + 1);
        const msgpack_object* log = find(end, "log");
        ASSERT_TRUE(log);
        EXPECT_TRUE(log->type == MSGPACK_OBJECT_BIN || log->type == MSGPACK_OBJECT_STR ||
                    (log->type == MSGPACK_OBJECT_ARRAY && log->via.array.size == 0));
        msgpack_unpacked_destroy(&unpacked);
    }
}

TEST_F(BKCrashChildTest, TheCrashedThreadsFramesAreFoundUnderItsOwnKeyByAReaderThatKeepsTheLastOfEqualKeys)
{
    ASSERT_NE(runChild(fault_null_dereference).signal, 0);
    std::string bytes = fileBytes(m_cache + "/backtrace.mpack");
    msgpack_unpacked unpacked;
    msgpack_unpacked_init(&unpacked);
    size_t offset = 0;
    ASSERT_EQ(msgpack_unpack_next(&unpacked, bytes.data(), bytes.size(), &offset), MSGPACK_UNPACK_SUCCESS);
    const msgpack_object* events = find(unpacked.data, "events");
    ASSERT_TRUE(events && events->type == MSGPACK_OBJECT_ARRAY && events->via.array.size == 2);
    const msgpack_object* traces = find(events->via.array.ptr[0], "stacktrace");
    ASSERT_TRUE(traces);

    std::vector<std::string> names = keys(*traces);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "one key per thread";
    EXPECT_TRUE(unique.count("Thread 0")) << "the main thread has no name of its own";
    EXPECT_TRUE(unique.count("bk-idle"));
    EXPECT_TRUE(unique.count("bk-twin"));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) {
                                return std::regex_match(name, std::regex("bk-twin \\(Thread [0-9]+\\)"));
                            }),
              1)
        << "the second thread named bk-twin";

    // The whole map as a dictionary: equal keys would leave only the last thread's frames.
    Foundation::Dictionary map = Demo::Beta::valueOf(*traces).value_or(Foundation::Value()).dictionary();
    std::string crashed = map["primary_thread"].stringValue();
    EXPECT_EQ(crashed, "Thread 0");
    std::string frames;
    for (const auto& line : map[crashed].array())
        frames += line.stringValue() + "\n";
    EXPECT_NE(frames.find("fault_null_dereference"), std::string::npos) << frames;
    msgpack_unpacked_destroy(&unpacked);
}

TEST_F(BKCrashChildTest, TheSessionsLogGoesIntoTheFileAndIsMarkedSent)
{
    ASSERT_NE(runChild(fault_null_dereference).signal, 0);
    std::string bytes = fileBytes(m_cache + "/backtrace.mpack");
    auto document = Demo::Beta::decodeDocument(bytes);
    ASSERT_TRUE(document);
    std::string log = (*document)["events"].array().at(1)["log"].stringValue();
    EXPECT_NE(log.find("Bekloft: Started Session"), std::string::npos);
    EXPECT_EQ(fileBytes(m_cache + "/logs/" + SessionID + ".ulog").substr(0, 5), std::string("sent\0", 5));
    EXPECT_EQ(fileBytes(m_cache + "/session_info/" + SessionID + ".session.mpack").substr(0, 5),
              std::string("sent\0", 5));
}

TEST_F(BKCrashChildTest, WithoutALogTheSessionEndCarriesAnEmptyArray)
{
    Testing::ChildEnd end = Testing::ChildProcess::fork([&] {
                                writeSessionFixture(m_cache);
                                ::unlink((m_cache + "/logs/" + SessionID + ".ulog").c_str());
                                // No earlier handler (a sanitizer's would end the process its own way).
                                ::signal(SIGSEGV, SIG_DFL);
                                bk_install_crash_handlers();
                                fault_null_dereference();
                            }).finish();
    ASSERT_NE(end.signal, 0);
    std::string bytes = fileBytes(m_cache + "/backtrace.mpack");
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\xa3log\x90", 5));
    EXPECT_TRUE(Demo::Beta::decodeDocument(bytes));
}

TEST(BKCrashInstallTest, ACachePathTooLongForTheCrashPathInstallsNothing)
{
    // A home deep enough that the cache folder's path plus 50 reaches 1024 bytes.
    std::string home = Testing::TestEnvironment::makeTempDir("deep");
    while (home.size() < 1000)
        home += "/folder-of-a-deep-home";
    Foundation::FileManager::defaultManager().createDirectoryAtPath(home, true);
    Foundation::Sandbox::setHomeDirectory(home);
    ASSERT_GE(bk_cache_directory().size() + 50, BKCrashPathSize);

    bk_install_crash_handlers();
    // The system log takes a line's first thousand bytes (the console's limiter cuts it there).
    const std::string said = "**** Bekloft Error: Could not install crash handlers because cache path is "
                             "too long.\n\ncachePath = \"" +
                             bk_cache_directory().substr(0, 800);
    auto lines = BekloftTesting::loggedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(said); }));
    EXPECT_FALSE(BekloftTesting::logged("Bekloft: Crash Handlers are installed"));
    struct sigaction current {};
    ::sigaction(SIGSEGV, nullptr, &current);
    EXPECT_FALSE((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == bk_signal_handler);
    EXPECT_NE(Foundation::getUncaughtExceptionHandler(), &bk_exception_handler);
}

} // namespace BKCrashCaptureTesting
