#include "demo/bekloft/Service.h"
#include "sdk/bekloft/BKMsgPackFD.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class BKMsgPackFD : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = Testing::TestEnvironment::makeTempDir("fd") + "/file";
        m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override { close(m_fd); }

    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void rewind() const { lseek(m_fd, 0, SEEK_SET); }

    std::string m_path;
    int m_fd = -1;
};

} // namespace

TEST_F(BKMsgPackFD, WritesTheFormsOfTheBufferWriter)
{
    ASSERT_TRUE(bk_fd_pack_map_header(m_fd, 7));
    ASSERT_TRUE(bk_fd_pack_raw(m_fd, "ab", 2));
    ASSERT_TRUE(bk_fd_pack_uint32(m_fd, 0x01020304));
    ASSERT_TRUE(bk_fd_pack_raw(m_fd, "", 0));
    ASSERT_TRUE(bk_fd_pack_int32(m_fd, -2));
    ASSERT_TRUE(bk_fd_pack_raw32_header(m_fd, 1));
    ASSERT_TRUE(bk_fd_pack_double(m_fd, 1.5));
    ASSERT_TRUE(bk_fd_pack_array_header(m_fd, 16));
    ASSERT_TRUE(bk_fd_pack_array32_header(m_fd, 2));
    ASSERT_TRUE(bk_fd_pack_map_header(m_fd, 16));
    ASSERT_TRUE(bk_fd_pack_array_header(m_fd, 70000));
    static const char bytes[] = "\x87\xa2"
                                "ab"
                                "\xce\x01\x02\x03\x04\xa0\xd2\xff\xff\xff\xfe\xdb\x00\x00\x00\x01"
                                "\xcb\x3f\xf8\x00\x00\x00\x00\x00\x00"
                                "\xdc\x00\x10\xdd\x00\x00\x00\x02\xde\x00\x10\xdd\x00\x01\x11\x70";
    const std::string expected(bytes, sizeof bytes - 1);
    EXPECT_EQ(contents(), expected);

    std::string longText(40, 'x');
    ASSERT_EQ(ftruncate(m_fd, 0), 0);
    rewind();
    ASSERT_TRUE(bk_fd_pack_raw(m_fd, longText.data(), longText.size()));
    EXPECT_EQ(contents(), std::string("\xda\x00\x28", 3) + longText);
    EXPECT_EQ(Demo::Beta::decodeDocument(contents()), Foundation::Value(longText));

    EXPECT_FALSE(bk_fd_pack_int32(-1, 1));
    EXPECT_FALSE(bk_fd_pack_raw(-1, "a", 1));
}

TEST_F(BKMsgPackFD, ReadsBackWhatItWrote)
{
    bk_fd_pack_int32(m_fd, -7);
    bk_fd_pack_uint32(m_fd, 4000000000u);
    bk_fd_pack_double(m_fd, -0.25);
    bk_fd_pack_raw(m_fd, "hello", 5);
    bk_fd_pack_array_header(m_fd, 3);
    bk_fd_pack_array32_header(m_fd, 9);
    rewind();
    EXPECT_EQ(bk_fd_read_int32(m_fd), -7);
    EXPECT_EQ(bk_fd_read_uint32(m_fd), 4000000000);
    EXPECT_EQ(bk_fd_read_double(m_fd), -0.25);
    char buffer[16] = "zzzzzzzzzzzzzzz";
    EXPECT_EQ(bk_fd_read_raw(m_fd, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(bk_fd_read_fixarray_count(m_fd), 3);
    EXPECT_EQ(bk_fd_read_array32_count(m_fd), 9);
    EXPECT_EQ(bk_fd_read_int32(m_fd), -1) << "at the end";
}

TEST_F(BKMsgPackFD, ReadersAnswerTheirFailureValues)
{
    // A raw must be shorter than the buffer, so a terminating zero remains.
    bk_fd_pack_raw(m_fd, "12345678", 8);
    rewind();
    char small[8];
    EXPECT_EQ(bk_fd_read_raw(m_fd, small, sizeof small), -1);

    ASSERT_EQ(ftruncate(m_fd, 0), 0);
    rewind();
    bk_fd_pack_int32(m_fd, 1);
    rewind();
    char buffer[8];
    EXPECT_EQ(bk_fd_read_raw(m_fd, buffer, sizeof buffer), -1) << "not a raw";
    rewind();
    EXPECT_EQ(bk_fd_read_double(m_fd), -1.0) << "not a double";
    rewind();
    EXPECT_EQ(bk_fd_read_fixarray_count(m_fd), 255);
    rewind();
    EXPECT_EQ(bk_fd_read_array32_count(m_fd), -1);
    rewind();
    EXPECT_EQ(bk_fd_read_uint32(m_fd), 1) << "the type byte is not checked";
}
