#include "libs/http/detail/HttpInputStream.h"

#include "libs/http/HttpRequest.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using Foundation::StreamStatus;

namespace {

// A body of the given size that records how many bytes each read asked for.
class RecordingStream : public Foundation::InputStream {
public:
    explicit RecordingStream(size_t size) : m_left(size) {}
    int64_t read(uint8_t* buffer, size_t maxLength) override
    {
        asked.push_back(maxLength);
        size_t n = std::min(maxLength, m_left);
        std::memset(buffer, 'x', n);
        m_left -= n;
        return int64_t(n);
    }
    std::vector<size_t> asked;

private:
    size_t m_left;
};

std::shared_ptr<HttpRequest> someRequest()
{
    return HttpRequest::requestWithURL(Foundation::URL::fromString("http://127.0.0.1:9/upload"));
}

TEST(HttpInputStreamTest, ThrottledReadsTakeAQuarterOfTheLimitUntilTheSecondIsUsedUp)
{
    auto body = std::make_shared<RecordingStream>(100000);
    HttpInputStream stream(body, someRequest());
    std::vector<uint8_t> buffer(8192);
    HttpRequest::setMaxBandwidthPerSecond(12000);
    ASSERT_TRUE(HttpRequest::isBandwidthThrottled());
    for (int i = 0; i < 6; ++i)
        stream.read(buffer.data(), buffer.size());
    // Nothing allowed any more: one byte per read.
    EXPECT_EQ(body->asked, (std::vector<size_t>{3000, 3000, 3000, 3000, 1, 1}));
}

TEST(HttpInputStreamTest, UnthrottledReadsCountTowardsTheLimitToo)
{
    auto body = std::make_shared<RecordingStream>(100000);
    HttpInputStream stream(body, someRequest());
    std::vector<uint8_t> buffer(8192);
    EXPECT_EQ(stream.read(buffer.data(), 8192), 8192);
    EXPECT_EQ(stream.read(buffer.data(), 1808), 1808);
    HttpRequest::setMaxBandwidthPerSecond(12000);
    for (int i = 0; i < 3; ++i)
        stream.read(buffer.data(), buffer.size());
    EXPECT_EQ(body->asked, (std::vector<size_t>{8192, 1808, 2000, 1, 1}));
}

TEST(HttpInputStreamTest, SmallReadsUnderTheAllowanceKeepTheirLength)
{
    auto body = std::make_shared<RecordingStream>(1000);
    HttpInputStream stream(body, someRequest());
    HttpRequest::setMaxBandwidthPerSecond(10000);
    uint8_t buffer[100];
    EXPECT_EQ(stream.read(buffer, 100), 100);
    EXPECT_EQ(body->asked, (std::vector<size_t>{100}));
}

TEST(HttpInputStreamTest, PassesEverythingElseToTheWrappedStream)
{
    auto request = someRequest();
    auto stream = HttpInputStream::inputStreamWithData(Foundation::Data::fromString("hello"), request);
    EXPECT_EQ(stream->request(), request);
    EXPECT_EQ(stream->streamStatus(), StreamStatus::NotOpen);
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
    EXPECT_EQ(stream->stream()->streamStatus(), StreamStatus::Open);
    EXPECT_TRUE(stream->hasBytesAvailable());
    EXPECT_TRUE(stream->setPropertyForKey(Foundation::Value("v"), "custom"));
    EXPECT_EQ(stream->stream()->propertyForKey("custom"), Foundation::Value("v"));
    uint8_t buffer[16];
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 0);
    EXPECT_EQ(stream->streamStatus(), StreamStatus::AtEnd);
    stream->close();
    EXPECT_EQ(stream->stream()->streamStatus(), StreamStatus::Closed);

    auto missing =
        HttpInputStream::inputStreamWithFileAtPath(Testing::TestEnvironment::root() + "/none", request);
    missing->open();
    EXPECT_EQ(missing->streamStatus(), StreamStatus::Error);
    ASSERT_NE(missing->streamError(), nullptr);
    EXPECT_LT(missing->read(buffer, sizeof buffer), 0); // handed on unchanged
}

} // namespace
