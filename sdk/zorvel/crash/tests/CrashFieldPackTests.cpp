#include "sdk/zorvel/crash/CrashFieldPack.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file in the test's folder with an async_file on it.
struct FileFixture {
    std::string path = Testing::TestEnvironment::makeTempDir("pack") + "/out";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    async_file file{};

    explicit FileFixture(uint64_t limit = 0) { async_file_init(&file, fd, limit); }
    size_t sizeOnDisk() const
    {
        struct stat st {};
        ::fstat(fd, &st);
        return size_t(st.st_size);
    }
    std::vector<uint8_t> close()
    {
        EXPECT_TRUE(async_file_close(&file));
        return readAll(path);
    }
};

std::vector<uint8_t> packOne(uint32_t field, int type, const void* value, size_t* answered = nullptr)
{
    FileFixture out;
    size_t counted = crash_field_pack(nullptr, field, type, value);
    size_t written = crash_field_pack(&out.file, field, type, value);
    EXPECT_EQ(counted, written);
    if (answered)
        *answered = written;
    return out.close();
}

} // namespace

TEST(CrashFieldPackTest, EncodesEachFieldTypeAsProtocolBuffersDo)
{
    uint64_t u300 = 300;
    int32_t minusOne = -1;
    int32_t minusTwo = -2;
    int64_t sMinus3 = -3;
    uint32_t u150 = 150;
    uint8_t yes = 1;
    uint8_t fixed32[4] = {1, 2, 3, 4};
    uint8_t fixed64[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t raw[3] = {0xde, 0xad, 0x00};
    crash_bytes bytes{3, raw};
    uint32_t messageSize = 0;
    uint32_t messageSize200 = 200;
    struct Case {
        const char* what;
        uint32_t field;
        int type;
        const void* value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"uint64 300", 3, CRASH_TYPE_UINT64, &u300, {0x18, 0xAC, 0x02}},
        {"int32 -1 takes ten value bytes",
         1,
         CRASH_TYPE_INT32,
         &minusOne,
         {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"sint32 -1", 1, CRASH_TYPE_SINT32, &minusOne, {0x08, 0x01}},
        {"sint32 -2", 1, CRASH_TYPE_SINT32, &minusTwo, {0x08, 0x03}},
        {"sint64 -3", 2, CRASH_TYPE_SINT64, &sMinus3, {0x10, 0x05}},
        {"uint32 150", 1, CRASH_TYPE_UINT32, &u150, {0x08, 0x96, 0x01}},
        {"enum 150", 2, CRASH_TYPE_ENUM, &u150, {0x10, 0x96, 0x01}},
        {"bool", 6, CRASH_TYPE_BOOL, &yes, {0x30, 0x01}},
        {"fixed32", 1, CRASH_TYPE_FIXED32, fixed32, {0x0D, 1, 2, 3, 4}},
        {"fixed64", 1, CRASH_TYPE_DOUBLE, fixed64, {0x09, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"string", 2, CRASH_TYPE_STRING, "ab", {0x12, 0x02, 'a', 'b'}},
        {"empty string", 2, CRASH_TYPE_STRING, "", {0x12, 0x00}},
        {"bytes", 4, CRASH_TYPE_BYTES, &bytes, {0x22, 0x03, 0xde, 0xad, 0x00}},
        {"message of size 0", 9, CRASH_TYPE_MESSAGE, &messageSize, {0x4A, 0x00}},
        {"message of size 200: its length only", 3, CRASH_TYPE_MESSAGE, &messageSize200, {0x1A, 0xC8, 0x01}},
        {"field number 16 takes a two-byte tag", 16, CRASH_TYPE_UINT32, &u150, {0x80, 0x01, 0x96, 0x01}},
        {"field number above 2^29-1 makes a 64-bit tag",
         536870912,
         CRASH_TYPE_BOOL,
         &yes,
         {0x80, 0x80, 0x80, 0x80, 0x10, 0x01}},
    };
    for (const auto& c : cases) {
        size_t answered = 0;
        EXPECT_EQ(packOne(c.field, c.type, c.value, &answered), c.bytes) << c.what;
        EXPECT_EQ(answered, c.bytes.size()) << c.what;
    }
}

TEST(CrashFieldPackTest, UnknownTypeAborts)
{
    uint32_t value = 1;
    EXPECT_DEATH(crash_field_pack(nullptr, 1, 17, &value), "");
}

// A small report written field by field equals what protobuf-c packs for the same message.
TEST(CrashFieldPackTest, HandWrittenReportEqualsProtobufCPack)
{
    Zvcrash__CrashReport report = ZVCRASH__CRASH_REPORT__INIT;
    Zvcrash__CrashReport__SystemInfo system = ZVCRASH__CRASH_REPORT__SYSTEM_INFO__INIT;
    system.has_operating_system = true;
    system.operating_system = ZVCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__LINUX;
    system.os_version = const_cast<char*>("6.1.0");
    system.architecture = ZVCRASH__ARCHITECTURE__X86_64;
    system.timestamp = 1700000000;
    Zvcrash__CrashReport__ApplicationInfo app = ZVCRASH__CRASH_REPORT__APPLICATION_INFO__INIT;
    app.identifier = const_cast<char*>("org.kelmora.app");
    app.version = const_cast<char*>("1.0");
    Zvcrash__CrashReport__Signal signal = ZVCRASH__CRASH_REPORT__SIGNAL__INIT;
    signal.name = const_cast<char*>("SIGSEGV");
    signal.code = const_cast<char*>("SEGV_MAPERR");
    signal.address = 0;
    Zvcrash__CrashReport__Symbol symbol = ZVCRASH__CRASH_REPORT__SYMBOL__INIT;
    symbol.name = const_cast<char*>("main");
    symbol.start_address = 0x401000;
    Zvcrash__CrashReport__Thread__StackFrame frame = ZVCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT;
    frame.pc = 0x401234;
    frame.symbol = &symbol;
    Zvcrash__CrashReport__Thread__StackFrame* frames[] = {&frame};
    Zvcrash__CrashReport__Thread thread = ZVCRASH__CRASH_REPORT__THREAD__INIT;
    thread.thread_number = 0;
    thread.crashed = true;
    thread.n_frames = 1;
    thread.frames = frames;
    Zvcrash__CrashReport__Thread* threads[] = {&thread};
    report.system_info = &system;
    report.application_info = &app;
    report.n_threads = 1;
    report.threads = threads;
    report.signal = &signal;

    std::vector<uint8_t> expected(zvcrash__crash_report__get_packed_size(&report));
    zvcrash__crash_report__pack(&report, expected.data());

    // protobuf-c packs fields in field-number order; so do we here.
    FileFixture out;
    async_file* f = &out.file;
    auto systemInfo = [](async_file* file) {
        uint32_t os = 4, arch = 1;
        int64_t timestamp = 1700000000;
        return crash_field_pack(file, 1, CRASH_TYPE_ENUM, &os) +
               crash_field_pack(file, 2, CRASH_TYPE_STRING, "6.1.0") +
               crash_field_pack(file, 3, CRASH_TYPE_ENUM, &arch) +
               crash_field_pack(file, 4, CRASH_TYPE_INT64, &timestamp);
    };
    auto appInfo = [](async_file* file) {
        return crash_field_pack(file, 1, CRASH_TYPE_STRING, "org.kelmora.app") +
               crash_field_pack(file, 2, CRASH_TYPE_STRING, "1.0");
    };
    auto symbolInfo = [](async_file* file) {
        uint64_t start = 0x401000;
        return crash_field_pack(file, 1, CRASH_TYPE_STRING, "main") +
               crash_field_pack(file, 2, CRASH_TYPE_UINT64, &start);
    };
    auto frameInfo = [&](async_file* file) {
        uint64_t pc = 0x401234;
        uint32_t size = uint32_t(symbolInfo(nullptr));
        return crash_field_pack(file, 3, CRASH_TYPE_UINT64, &pc) +
               crash_field_pack(file, 6, CRASH_TYPE_MESSAGE, &size) + symbolInfo(file);
    };
    auto threadInfo = [&](async_file* file) {
        uint32_t number = 0;
        uint8_t crashed = 1;
        uint32_t size = uint32_t(frameInfo(nullptr));
        return crash_field_pack(file, 1, CRASH_TYPE_UINT32, &number) +
               crash_field_pack(file, 2, CRASH_TYPE_MESSAGE, &size) + frameInfo(file) +
               crash_field_pack(file, 3, CRASH_TYPE_BOOL, &crashed);
    };
    auto signalInfo = [](async_file* file) {
        uint64_t address = 0;
        return crash_field_pack(file, 1, CRASH_TYPE_STRING, "SIGSEGV") +
               crash_field_pack(file, 2, CRASH_TYPE_STRING, "SEGV_MAPERR") +
               crash_field_pack(file, 3, CRASH_TYPE_UINT64, &address);
    };
    auto nested = [&](uint32_t field, auto writer) {
        uint32_t size = uint32_t(writer(nullptr));
        crash_field_pack(f, field, CRASH_TYPE_MESSAGE, &size);
        writer(f);
    };
    nested(1, systemInfo);
    nested(2, appInfo);
    nested(3, threadInfo);
    nested(6, signalInfo);
    EXPECT_EQ(out.close(), expected);
}

TEST(AsyncFileTest, LimitRefusesAWholeWriteThatPassesItAndTakesASmallerOneAfter)
{
    FileFixture out(65536);
    std::vector<uint8_t> fill(65530, 'x');
    ASSERT_TRUE(async_file_write(&out.file, fill.data(), fill.size()));
    uint8_t ten[10] = {}, six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(async_file_write(&out.file, ten, sizeof ten));
    EXPECT_EQ(out.file.total, 65530u);
    EXPECT_TRUE(async_file_write(&out.file, six, sizeof six));
    EXPECT_EQ(out.file.total, 65536u);
    auto bytes = out.close();
    ASSERT_EQ(bytes.size(), 65536u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 6, bytes.end()), std::vector<uint8_t>(six, six + 6));
}

TEST(AsyncFileTest, BuffersSmallWritesAndSendsLargeOnesStraightThrough)
{
    FileFixture out;
    std::vector<uint8_t> big(300, 'a');
    ASSERT_TRUE(async_file_write(&out.file, big.data(), big.size()));
    EXPECT_EQ(out.sizeOnDisk(), 300u) << "300 bytes bypass the 256-byte buffer";
    EXPECT_EQ(out.file.buffered, 0u);

    std::vector<uint8_t> hundred(100, 'b'), twoHundred(200, 'c');
    ASSERT_TRUE(async_file_write(&out.file, hundred.data(), hundred.size()));
    EXPECT_EQ(out.sizeOnDisk(), 300u);
    ASSERT_TRUE(async_file_write(&out.file, twoHundred.data(), twoHundred.size()));
    EXPECT_EQ(out.sizeOnDisk(), 400u) << "the 100 buffered bytes go out first";
    EXPECT_EQ(out.file.buffered, 200u);

    EXPECT_TRUE(async_file_flush(&out.file));
    EXPECT_TRUE(async_file_flush(&out.file)) << "an empty buffer flushes at once";
    auto bytes = out.close();
    ASSERT_EQ(bytes.size(), 600u);
    EXPECT_EQ(bytes[299], 'a');
    EXPECT_EQ(bytes[300], 'b');
    EXPECT_EQ(bytes[599], 'c');
}

TEST(AsyncFileTest, CloseAfterAFailedFlushAnswersFalse)
{
    std::string path = Testing::TestEnvironment::makeTempDir("ro") + "/file";
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
    async_file file{};
    async_file_init(&file, ::open(path.c_str(), O_RDONLY), 0);
    ASSERT_TRUE(async_file_write(&file, "abc", 3));
    EXPECT_FALSE(async_file_close(&file));
    EXPECT_EQ(async_writen(file.fd, "abc", 0), 0) << "a zero length succeeds without writing";
    EXPECT_EQ(async_writen(file.fd, "abc", 3), -1);
    ::close(file.fd);
}

TEST(AsyncSafeTest, ReadsOfOwnMemoryAnswerInsteadOfFaulting)
{
    uint64_t value = 0x1122334455667788, copy = 0;
    EXPECT_EQ(async_read_memory(reinterpret_cast<uintptr_t>(&value), &copy, sizeof copy), 0);
    EXPECT_EQ(copy, value);
    EXPECT_NE(async_read_memory(16, &copy, sizeof copy), 0);
    EXPECT_NE(async_read_memory(~uintptr_t(0) - 4, &copy, sizeof copy), 0);
}

TEST(AsyncSafeTest, ResultTextsAndStrncmp)
{
    EXPECT_STREQ(async_strerror(CRASH_ENOTFOUND), "Not found");
    EXPECT_STREQ(async_strerror(CRASH_OUTPUT_ERR), "Output file can not be opened (or written to)");
    EXPECT_STREQ(async_strerror(9), "Unhandled error code");
    EXPECT_EQ(async_strncmp("abc", "abd", 2), 0);
    EXPECT_LT(async_strncmp("abc", "abd", 3), 0);
    EXPECT_GT(async_strncmp("\xff", "a", 1), 0) << "bytes compare unsigned";
    EXPECT_EQ(async_strncmp("ab", "ab", 10), 0);
    char buffer[24];
    EXPECT_EQ(async_format_int(buffer, -42), 3u);
    EXPECT_STREQ(buffer, "-42");
    async_format_int(buffer, INT64_MIN);
    EXPECT_STREQ(buffer, "-9223372036854775808");
}

TEST(CrashPopulateErrorTest, BuildsTheReporterDomainWithTheUnderlyingError)
{
    crash_populate_error(nullptr, 0, "ignored");
    Foundation::ErrorPtr error;
    crash_populate_posix_error(&error, ENOENT, "Failed to create temporary path");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "CrashReporterErrorDomain");
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "Failed to create temporary path");
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    crash_populate_error(&error, 2, "bad");
    EXPECT_FALSE(error->underlyingError());
}
