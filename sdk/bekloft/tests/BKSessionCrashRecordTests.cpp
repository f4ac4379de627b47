#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

using Foundation::Value;

namespace {

const char* const SessionID = "0F8A5C1E-3B7D-4E2A-9C61-5D0B7E2F4A39";

void writeRecordFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bigEndianDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::string out("\xcb", 1);
    for (int i = 7; i >= 0; --i)
        out.push_back(char(bits >> (8 * i)));
    return out;
}

class BKSessionCrashRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cache = Testing::TestEnvironment::makeTempDir("cache");
        m_folder = m_cache + "/session_info";
        ::mkdir(m_folder.c_str(), 0755);
        m_out = m_cache + "/crash.mpack";
    }

    // The event the crash writer would write: the record, then `extra` nil pairs named e0, e1...
    Value writeEvent(const char* type, uint32_t extra, std::string* sessionID = nullptr)
    {
        int fd = ::open(m_out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        char identifier[64] = "untouched";
        EXPECT_TRUE(
            bk_write_crash_session_event(fd, type, extra, m_cache.c_str(), identifier, sizeof identifier));
        for (uint32_t i = 0; i < extra; ++i) {
            std::string key = "e" + std::to_string(i);
            bk_fd_pack_raw(fd, key.data(), key.size());
            bk_fd_pack_int32(fd, 0);
        }
        ::close(fd);
        if (sessionID)
            *sessionID = identifier;
        auto decoded = Demo::Beta::decodeDocument(BekloftTesting::fileBytes(m_out));
        EXPECT_TRUE(decoded);
        return decoded.value_or(Value());
    }

    std::string m_cache;
    std::string m_folder;
    std::string m_out;
};

} // namespace

TEST_F(BKSessionCrashRecord, CrashAndSessionEndTakeConsecutiveNumbersFromTheSavedSession)
{
    double start = double(::time(nullptr)) - 100;
    writeRecordFile(m_folder + "/last_session_id.mpack", std::string("\xda\x00\x24", 3).append(SessionID));
    writeRecordFile(m_folder + "/last_session_start_time.mpack", bigEndianDouble(start));
    writeRecordFile(m_folder + "/last_session_fragment_start_time.mpack", bigEndianDouble(start + 40));
    std::string sequencePath = m_folder + "/" + SessionID + ".seq.mpack";
    ASSERT_TRUE(bk_write_sequence_number(sequencePath.c_str(), 7));
    EXPECT_EQ(BekloftTesting::fileBytes(sequencePath), std::string("\xd2\x00\x00\x00\x07", 5));

    std::string identifier;
    Value crash = writeEvent("crash", 5, &identifier);
    EXPECT_EQ(identifier, SessionID);
    EXPECT_EQ(uint8_t(BekloftTesting::fileBytes(m_out)[0]), 0x8d) << "13 pairs announced";
    ASSERT_TRUE(crash.isDictionary());
    const auto& event = crash.dictionary();
    EXPECT_EQ(event.keys(), (std::vector<std::string>{"timestamp", "type", "session_id", "sequence_number",
                                                      "start_time", "duration", "fragment_start_time",
                                                      "fragment_duration", "e0", "e1", "e2", "e3", "e4"}));
    EXPECT_EQ(event["type"], Value("crash"));
    EXPECT_EQ(event["session_id"], Value(SessionID));
    EXPECT_EQ(event["sequence_number"], Value(7));
    EXPECT_EQ(event["start_time"], Value(start));
    EXPECT_NEAR(event["duration"].doubleValue(), 100, 5);
    EXPECT_EQ(event["fragment_start_time"], Value(start + 40));
    EXPECT_NEAR(event["fragment_duration"].doubleValue(), 60, 5);
    EXPECT_NEAR(event["timestamp"].doubleValue(), double(::time(nullptr)), 5);
    EXPECT_EQ(BekloftTesting::fileBytes(sequencePath), std::string("\xd2\x00\x00\x00\x08", 5));

    Value end = writeEvent("session_end", 1);
    EXPECT_EQ(uint8_t(BekloftTesting::fileBytes(m_out)[0]), 0x89);
    EXPECT_EQ(end["type"], Value("session_end"));
    EXPECT_EQ(end["sequence_number"], Value(8));
    EXPECT_EQ(BekloftTesting::fileBytes(sequencePath), std::string("\xd2\x00\x00\x00\x08", 5))
        << "the session end takes no number";
}

TEST_F(BKSessionCrashRecord, MissingFilesGiveAnEmptySessionAndZeroTimes)
{
    writeRecordFile(m_folder + "/last_session_start_time.mpack", "\xd2\x00\x00\x00\x01");
    std::string identifier;
    Value event = writeEvent("crash", 0, &identifier);
    EXPECT_EQ(identifier, "");
    EXPECT_EQ(event["session_id"], Value(""));
    EXPECT_EQ(event["sequence_number"], Value(-1));
    for (const char* key : {"start_time", "duration", "fragment_start_time", "fragment_duration"}) {
        EXPECT_TRUE(event[key].isInteger()) << key;
        EXPECT_EQ(event[key], Value(0)) << key;
    }
}

TEST_F(BKSessionCrashRecord, PathsThatDoNotFitAreRefused)
{
    char path[64];
    ASSERT_EQ(bk_session_info_path(path, sizeof path, "/c", "abc", "seq.mpack"), 0);
    EXPECT_STREQ(path, "/c/session_info/abc.seq.mpack");
    const size_t exact = std::strlen("/c/session_info/abc.seq.mpack") + 1;
    EXPECT_EQ(bk_session_info_path(path, exact, "/c", "abc", "seq.mpack"), 0);
    EXPECT_EQ(bk_session_info_path(path, exact - 1, "/c", "abc", "seq.mpack"), -1);
}

TEST_F(BKSessionCrashRecord, MarkingASessionSentOverwritesItsSessionFile)
{
    std::string sessionFile = m_folder + "/" + SessionID + ".session.mpack";
    writeRecordFile(sessionFile, "\x81\xaasession_id\xa1x");
    ASSERT_TRUE(bk_file_is_unsent(sessionFile.c_str()));
    bk_mark_session_sent(m_cache.c_str(), SessionID);
    EXPECT_EQ(BekloftTesting::fileBytes(sessionFile).substr(0, 5), std::string("sent\0", 5));
    EXPECT_FALSE(bk_file_is_unsent(sessionFile.c_str()));
}
