// The session log as files on disk: entries, 64 KiB chunks compressed into the .zlog, the
// upload form, the sent marker and the size rules. Files are read back from outside: zlib
// inflates the .zlog and msgpack-c decodes the joined entries.
#include "demo/bekloft/Service.h"
#include "sdk/bekloft/BKLogManager.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"

#include "demo/bekloft/Service.h"
#include "platform/foundation/Clock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

namespace RemoteLogTests {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every zlib stream of the bytes, inflated and joined.
std::string inflateStreams(const std::string& bytes)
{
    std::string out;
    size_t offset = 0;
    while (offset < bytes.size()) {
        z_stream stream{};
        EXPECT_EQ(inflateInit(&stream), Z_OK);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
        stream.avail_in = static_cast<uInt>(bytes.size() - offset);
        char buffer[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
        }
        EXPECT_EQ(status, Z_STREAM_END) << "a broken stream at " << offset;
        offset = bytes.size() - stream.avail_in;
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            break;
    }
    return out;
}

// The bytes of one entry, written by hand from the format: 82, a4 "Time", d2 and 4 bytes,
// a7 "Message", the raw header and the text.
std::string entryBytes(const std::string& text, int32_t time)
{
    std::string out = "\x82\xa4Time\xd2";
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((static_cast<uint32_t>(time) >> shift) & 0xff));
    out += "\xa7Message";
    size_t n = text.size();
    if (n < 32) {
        out.push_back(static_cast<char>(0xa0 | n));
    } else if (n < 65536) {
        out += "\xda";
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xff));
    } else {
        out += "\xdb";
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((n >> shift) & 0xff));
    }
    return out + text;
}

// Incompressible text, so chunk sizes on disk follow the entries.
std::string noise(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(length, 0);
    for (char& c : text)
        c = static_cast<char>(random() & 0xff);
    return text;
}

class BKRemoteLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cache = Testing::TestEnvironment::makeTempDir("cache");
        bk_remote_log_init(&m_log, m_cache.c_str(), "S1");
        ASSERT_EQ(m_log.path_set, 0);
        ASSERT_EQ(bk_remote_log_open(&m_log), 0);
    }
    void TearDown() override { bk_remote_log_close(&m_log); }

    std::string ulog() const { return readFile(m_cache + "/logs/S1.ulog"); }
    std::string zlog() const { return readFile(m_cache + "/logs/S1.zlog"); }
    // The session's entry bytes as a reader rebuilds them: the .zlog inflated, then the .ulog's
    // bytes after its header.
    std::string joinedEntries() const { return inflateStreams(zlog()) + ulog().substr(5); }
    int write(const std::string& text, int32_t time = 1700000000)
    {
        return bk_remote_log_write_entry(&m_log, text, time);
    }

    std::string m_cache;
    bk_remote_log m_log{};
};

TEST_F(BKRemoteLogTest, AFreshLogIsAnEmptyArrayAndEachEntryRaisesItsCount)
{
    EXPECT_EQ(ulog(), std::string("\xdd\x00\x00\x00\x00", 5));
    ASSERT_EQ(write("hello", 0x01020304), 0);
    EXPECT_EQ(ulog(), std::string("\xdd\x00\x00\x00\x01", 5) + entryBytes("hello", 0x01020304));
    EXPECT_FALSE(std::filesystem::exists(m_cache + "/logs/S1.zlog"));
    auto decoded = Demo::Beta::decodeDocument(ulog());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->array().at(0).dictionary().get("Message").stringValue(), "hello");
}

TEST_F(BKRemoteLogTest, ChunksOfExactly64KiBAreCompressedWholeAndEntriesCrossingTheLineAreSplit)
{
    // 22 bytes of entry around a raw 16 text: this entry makes the uncompressed part 65,536.
    const std::string exact = noise(65536 - 22, 1);
    ASSERT_EQ(entryBytes(exact, 7).size(), 65536u);
    ASSERT_EQ(write(exact, 7), 0);
    EXPECT_EQ(ulog(), std::string("\xdd\x00\x00\x00\x01", 5)) << "the whole chunk was compressed";
    EXPECT_EQ(inflateStreams(zlog()), entryBytes(exact, 7));

    // 40,000 and 40,000 more: the second crosses the line, its head ends the next chunk.
    const std::string first = noise(40000, 2);
    const std::string second = noise(40000, 3);
    ASSERT_EQ(write(first, 8), 0);
    ASSERT_EQ(write(second, 9), 0);
    std::string expected = entryBytes(exact, 7) + entryBytes(first, 8) + entryBytes(second, 9);
    EXPECT_EQ(inflateStreams(zlog()).size(), 2u * 65536);
    EXPECT_EQ(ulog().substr(0, 5), std::string("\xdd\x00\x00\x00\x03", 5));
    EXPECT_EQ(joinedEntries(), expected);

    // One entry spanning more than a chunk is compressed in a whole multiple of 65,536.
    const std::string large = noise(150000, 4);
    ASSERT_EQ(write(large, 10), 0);
    expected += entryBytes(large, 10);
    EXPECT_EQ(inflateStreams(zlog()).size() % 65536, 0u);
    EXPECT_EQ(joinedEntries(), expected);
    auto decoded = Demo::Beta::decodeDocument(ulog().substr(0, 5) + joinedEntries());
    ASSERT_TRUE(decoded) << "the joined log is one array of every entry";
    EXPECT_EQ(decoded->array().size(), 4u);
}

// A compression that fails half-way (the file size limit stops the .zlog's writes) leaves no
// partial stream and keeps the entry whole in the .ulog, so the count matches the entries and the
// next roll compresses everything.
TEST_F(BKRemoteLogTest, AFailedCompressionCutsTheCompressedFileBackAndKeepsTheEntryWhole)
{
    ASSERT_EQ(write(noise(65536 - 22, 5), 1), 0);
    const size_t compressedBefore = zlog().size();
    const std::string a = noise(65530 - 22, 6);
    ASSERT_EQ(write(a, 2), 0);

    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = compressedBefore + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int result = write("crossing", 3);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(zlog().size(), compressedBefore) << "the partial stream was cut away";
    EXPECT_EQ(ulog().substr(0, 5), std::string("\xdd\x00\x00\x00\x03", 5));
    EXPECT_EQ(ulog().substr(5 + 65530), entryBytes("crossing", 3));

    ASSERT_EQ(write("after", 4), 0);
    auto decoded = Demo::Beta::decodeDocument(ulog().substr(0, 5) + joinedEntries());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->array().size(), 4u);
    EXPECT_EQ(decoded->array().at(2).dictionary().get("Message").stringValue(), "crossing");
    EXPECT_EQ(decoded->array().at(3).dictionary().get("Message").stringValue(), "after");
}

TEST_F(BKRemoteLogTest, UploadFormIsOneRawOfHeaderCompressedPartAndTail)
{
    const std::string big = noise(70000, 7);
    ASSERT_EQ(write(big, 1), 0);
    ASSERT_EQ(write("tail", 2), 0);
    std::string out = Testing::TestEnvironment::makeTempDir("out") + "/upload";
    int fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\x91", 1), 1);
    int32_t written = 0;
    EXPECT_EQ(bk_write_log_to_fd(m_cache.c_str(), "S1", fd, true, &written), -1) << "hurry skips a .zlog";
    EXPECT_EQ(written, 0);
    ASSERT_EQ(bk_write_log_to_fd(m_cache.c_str(), "S1", fd, false, &written), 0);
    close(fd);
    std::string bytes = readFile(out);
    std::string payload = ulog().substr(0, 5) + zlog() + ulog().substr(5);
    EXPECT_EQ(written, static_cast<int32_t>(payload.size() + 5));
    auto decoded = Demo::Beta::decodeDocument(bytes);
    ASSERT_TRUE(decoded) << "a fix array holding one raw 32";
    uint32_t length = payload.size();
    EXPECT_EQ(bytes.substr(1, 5), std::string({'\xdb', char(length >> 24), char(length >> 16 & 0xff),
                                               char(length >> 8 & 0xff), char(length & 0xff)}));
    EXPECT_EQ(decoded->array().at(0).stringValue(), payload);
}

TEST_F(BKRemoteLogTest, ALogUnpacksOnlyWhenItsFilesReadBackAsOneArray)
{
    // A log with a compressed part: two 40,000-byte entries cross the 64 KiB line.
    ASSERT_EQ(write(noise(40000, 1)), 0);
    ASSERT_EQ(write(noise(40000, 2)), 0);
    ASSERT_EQ(write("tail"), 0);
    bk_remote_log_close(&m_log);
    const std::string ulogBytes = ulog(), zlogBytes = zlog();
    ASSERT_FALSE(zlogBytes.empty());
    const std::string one = entryBytes("x", 1);
    std::string deep = std::string("\xdd\x00\x00\x00\x01", 5) + std::string(40, '\x91') + "\xc0";
    struct Case {
        const char* session;
        std::string ulog;
        std::optional<std::string> zlog;
        bool unpacks;
        // msgpack-c sizes an array by its count before reading it, so the service's reader is
        // not asked about compressed noise taken for entries.
        bool askService = true;
    } cases[] = {
        {"whole", ulogBytes, zlogBytes, true},
        {"fresh", std::string("\xdd\x00\x00\x00\x00", 5), std::nullopt, true},
        {"empty-zlog", std::string("\xdd\x00\x00\x00\x01", 5) + one, "", true},
        {"fewer-entries", std::string("\xdd\x00\x00\x00\x02", 5) + one, std::nullopt, false},
        {"more-entries", std::string("\xdd\x00\x00\x00\x01", 5) + one + one, std::nullopt, false},
        {"text", "plain text, no log at all", std::nullopt, false},
        {"unused-type-byte", std::string("\xdd\x00\x00\x00\x01\xc1", 6) + one, std::nullopt, false},
        {"cut-stream", ulogBytes, zlogBytes.substr(0, zlogBytes.size() - 10), false, false},
        {"no-stream", ulogBytes, "not a zlib stream", false},
        {"bytes-after-streams", ulogBytes, zlogBytes + "x", false},
        {"too-deep", deep, std::nullopt, false},
        {"only-a-header-byte", "\xdd", std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::string path = m_cache + "/logs/" + c.session;
        std::ofstream(path + ".ulog", std::ios::binary) << c.ulog;
        if (c.zlog)
            std::ofstream(path + ".zlog", std::ios::binary) << *c.zlog;
        EXPECT_EQ(bk_log_unpacks(m_cache.c_str(), c.session), c.unpacks) << c.session;
        // What the service's own reader makes of the same log.
        std::string raw =
            c.ulog.substr(0, 5) + c.zlog.value_or("") + (c.ulog.size() > 5 ? c.ulog.substr(5) : "");
        if (c.askService) {
            EXPECT_EQ(Demo::Beta::unpackSessionLog(raw).has_value(), c.unpacks) << c.session;
        }
    }
    EXPECT_FALSE(bk_log_unpacks(m_cache.c_str(), "missing"));
}

TEST_F(BKRemoteLogTest, AMarkedLogIsNeverReadAgain)
{
    ASSERT_EQ(write("once", 1), 0);
    std::string path = m_cache + "/logs/S1.ulog";
    EXPECT_TRUE(bk_file_is_unsent(path.c_str()));
    bk_mark_log_sent(m_cache.c_str(), "S1");
    EXPECT_FALSE(bk_file_is_unsent(path.c_str()));
    EXPECT_EQ(ulog().substr(0, 5), std::string("sent\0", 5));
    int fd = open((m_cache + "/x").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    int32_t written = 7;
    EXPECT_EQ(bk_write_log_to_fd(m_cache.c_str(), "S1", fd, false, &written), -1);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 0);
    close(fd);
    EXPECT_TRUE(bk_file_is_unsent((m_cache + "/absent").c_str()));
}

TEST(BKRemoteLogPaths, APathThatDoesNotFitLeavesTheLogClosed)
{
    std::string longFolder(1020, 'c');
    bk_remote_log log{};
    bk_remote_log_init(&log, longFolder.c_str(), "S");
    EXPECT_EQ(log.path_set, -1);
    EXPECT_EQ(bk_remote_log_open(&log), -1);
    EXPECT_EQ(bk_remote_log_write_entry(&log, "x", 0), 9);
    char small[20];
    // The two texts and 12 must fit: 2 + 7 + 12 does not, 2 + 6 + 12 does.
    EXPECT_EQ(bk_log_path(small, sizeof small, "/c", "1234567"), -1);
    EXPECT_EQ(bk_log_path(small, sizeof small, "/c", "123456"), 0);
    EXPECT_STREQ(small, "/c/logs/123456");
}

TEST(BKCopyFd, CopiesFromThePositionToTheEnd)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("copy");
    int source = open((dir + "/a").c_str(), O_RDWR | O_CREAT, 0644);
    int destination = open((dir + "/b").c_str(), O_RDWR | O_CREAT, 0644);
    std::string text = noise(1500, 9);
    ASSERT_EQ(::write(source, text.data(), text.size()), 1500);
    lseek(source, 100, SEEK_SET);
    EXPECT_EQ(bk_copy_fd(destination, source), 1400);
    EXPECT_EQ(bk_copy_fd(destination, source), 0);
    EXPECT_EQ(bk_copy_fd(destination, -1), -1);
    close(source);
    close(destination);
    EXPECT_EQ(readFile(dir + "/b"), text.substr(100));
}

// The manager, through its queue.
class BKLogManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Foundation::Clock::installManual(1700000000.5); }
    void TearDown() override { Foundation::Clock::uninstallManual(); }

    static std::string logPath(const std::string& session)
    {
        return bk_cache_directory() + "/logs/" + session;
    }
    static std::string uploadForm(const std::string& session, bool hurry, bool* answer)
    {
        std::string out = Testing::TestEnvironment::makeTempDir("upload") + "/form";
        int fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        *answer = BKLogManager::sharedManager()->writeLogFor(session, fd, hurry, nullptr);
        close(fd);
        return readFile(out);
    }
};

TEST_F(BKLogManagerTest, LinesGoToTheCurrentSessionUntilItIsCleared)
{
    auto manager = BKLogManager::sharedManager();
    manager->setLogToConsole(false);
    manager->setCurrentSessionID("A");
    manager->log("one");
    manager->setCurrentSessionID("A"); // the same session keeps its file
    manager->log("two");
    manager->setCurrentSessionID(std::nullopt);
    manager->log("three");
    std::string expected = std::string("\xdd\x00\x00\x00\x02", 5) + entryBytes("one", 1700000000) +
                           entryBytes("two", 1700000000);
    EXPECT_EQ(readFile(logPath("A") + ".ulog"), expected);
    EXPECT_TRUE(manager->sessionIDsWithOldLogs().empty()) << "this run's sessions are not old";
}

TEST_F(BKLogManagerTest, OldLogsAreTheUnsentOnesAndSentOnesAreDeleted)
{
    std::filesystem::create_directories(bk_cache_directory() + "/logs");
    std::ofstream(logPath("old") + ".ulog", std::ios::binary) << std::string("\xdd\x00\x00\x00\x00", 5);
    std::ofstream(logPath("done") + ".ulog", std::ios::binary) << std::string("sent\0", 5);
    std::ofstream(logPath("done") + ".zlog", std::ios::binary) << "z";
    auto manager = BKLogManager::sharedManager();
    EXPECT_EQ(manager->sessionIDsWithOldLogs(), (std::set<std::string>{"old"}));
    manager->setLogToConsole(false);
    manager->log("flush the queue");
    EXPECT_FALSE(std::filesystem::exists(logPath("done") + ".ulog"));
    EXPECT_FALSE(std::filesystem::exists(logPath("done") + ".zlog"));
}

TEST_F(BKLogManagerTest, ALogOver16MiBIsReplacedByOneNote)
{
    std::filesystem::create_directories(bk_cache_directory() + "/logs");
    {
        std::ofstream ulog(logPath("big") + ".ulog", std::ios::binary);
        ulog << std::string("\xdd\x00\x00\x10\x00", 5);
    }
    std::filesystem::resize_file(logPath("big") + ".ulog", 9 * 1024 * 1024);
    std::ofstream(logPath("big") + ".zlog", std::ios::binary) << std::string(8 * 1024 * 1024, 'z');
    bool answer = false;
    std::string form = uploadForm("big", false, &answer);
    ASSERT_TRUE(answer);
    auto decoded = Demo::Beta::decodeDocument(form);
    ASSERT_TRUE(decoded);
    auto payload = Demo::Beta::decodeDocument(decoded->stringValue());
    ASSERT_TRUE(payload) << "header and the one entry";
    ASSERT_EQ(payload->array().size(), 1u);
    EXPECT_EQ(
        payload->array().at(0).dictionary().get("Message").stringValue(),
        "Bekloft: Your log file was larger than 16MB. Bekloft does not support sending log files of this "
        "size.");
    EXPECT_EQ(payload->array().at(0).dictionary().get("Time").integerValue(), 1700000000);
    EXPECT_FALSE(std::filesystem::exists(logPath("big") + ".zlog"));
}

TEST_F(BKLogManagerTest, InAHurryA60KiBLogIsWrittenAndA70KiBOneRefused)
{
    std::filesystem::create_directories(bk_cache_directory() + "/logs");
    struct Case {
        const char* session;
        size_t size;
        bool written;
    };
    for (const Case& c : {Case{"small", 60 * 1024, true}, Case{"large", 70 * 1024, false}}) {
        bk_remote_log log{};
        bk_remote_log_init(&log, bk_cache_directory().c_str(), c.session);
        ASSERT_EQ(bk_remote_log_open(&log), 0);
        // The smaller stays uncompressed; the larger also has a compressed part (incompressible).
        ASSERT_EQ(bk_remote_log_write_entry(&log, noise(c.size - 27, 11), 1), 0);
        bk_remote_log_close(&log);
        bool answer = false;
        std::string form = uploadForm(c.session, true, &answer);
        EXPECT_EQ(answer, c.written) << c.session;
        EXPECT_EQ(form.empty(), !c.written) << c.session;
    }
}

} // namespace RemoteLogTests
