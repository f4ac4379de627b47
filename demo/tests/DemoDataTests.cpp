#include "demo/Archive.h"
#include "demo/Catalogue.h"
#include "demo/Dates.h"
#include "demo/Documents.h"
#include "demo/VideoFile.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Demo;
using Testing::TestEnvironment;

namespace {

// What the server publishes as "data_ru.zip", made from scratch.
std::string archiveFor(uint64_t seed, const std::string& folder)
{
    Catalogue catalogue(Catalogue::Parameters{seed, 60, 1001, 100001, true});
    const std::string base = "http://127.0.0.1:8080";
    std::optional<std::string> bytes = Archive::write(folder + "/data_ru.zip",
                                                      {{"cats.json", Documents::categories(catalogue)},
                                                       {"tv_lite.json", Documents::showList(catalogue, base)},
                                                       {"news_tv.json", Documents::news(catalogue, 0)}},
                                                      Dates::CatalogueEpoch);
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

uint32_t bigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

TEST(DemoData, TheSameSeedGivesTheSameArchiveBytes)
{
    std::string first = archiveFor(42, TestEnvironment::makeTempDir("first"));
    std::string again = archiveFor(42, TestEnvironment::makeTempDir("again"));
    std::string other = archiveFor(43, TestEnvironment::makeTempDir("other"));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}

TEST(DemoData, VideoFileHasAValidHeaderAndPadsToItsSize)
{
    const uint64_t size = 5'300'000;
    VideoFile video(size, 42 * 60);
    std::string head = video.bytes(0, 200);
    // ftyp, then moov holding mvhd, then one mdat box reaching the end of the file.
    ASSERT_EQ(head.substr(4, 4), "ftyp");
    size_t moov = bigEndian(head, 0);
    ASSERT_EQ(head.substr(moov + 4, 4), "moov");
    ASSERT_EQ(head.substr(moov + 12, 4), "mvhd");
    size_t mvhd = moov + 8;
    uint32_t timescale = bigEndian(head, mvhd + 20), duration = bigEndian(head, mvhd + 24);
    EXPECT_EQ(duration / timescale, 42u * 60);
    size_t mdat = moov + bigEndian(head, moov);
    ASSERT_EQ(mdat, video.headerLength() - 8);
    EXPECT_EQ(head.substr(mdat + 4, 4), "mdat");
    EXPECT_EQ(mdat + bigEndian(head, mdat), size);

    EXPECT_EQ(video.bytes(size - 10, 100).size(), 10u);
    EXPECT_TRUE(video.bytes(size, 10).empty());
    EXPECT_EQ(video.bytes(100, 300), head.substr(100) + video.bytes(200, 200));
}

TEST(DemoData, DatesAreWrittenInUTC)
{
    EXPECT_EQ(Dates::httpDate(Dates::CatalogueEpoch), "Sun, 01 Sep 2013 00:00:00 GMT");
    EXPECT_EQ(Dates::httpDate(951782400 + 3661), "Tue, 29 Feb 2000 01:01:01 GMT");
    EXPECT_EQ(Dates::day(Dates::CatalogueEpoch - 86400), "2013-08-31");
}

} // namespace
