#include "platform/media/Mp4Header.h"
#include "platform/media/tests/MovieFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using MediaPlayer::Mp4Header;
using namespace MovieFixtures;

namespace {

struct HeaderCase {
    const char* name;
    std::string bytes;
    Mp4Header::State state;
    std::optional<double> duration;
};

TEST(Mp4Header, ReadsTheDurationOrRefusesTheFile)
{
    const HeaderCase cases[] = {
        {"version 0", fileType() + box("moov", movieHeader(0, 600, 54300)), Mp4Header::State::Found, 90.5},
        {"version 1", fileType() + box("moov", movieHeader(1, 90000, 90000ull * 3600)),
         Mp4Header::State::Found, 3600.0},
        {"mvhd after other boxes", fileType() + box("moov", box("iods", "xxxx") + movieHeader(0, 1, 42)),
         Mp4Header::State::Found, 42.0},
        {"moov beyond the first read",
         fileType() + box("mdat", std::string(200000, 'm')) + box("moov", movieHeader(0, 1000, 61500)),
         Mp4Header::State::Found, 61.5},
        {"duration marked unknown", fileType() + box("moov", movieHeader(0, 1000, 0xffffffffu)),
         Mp4Header::State::Found, std::nullopt},
        {"not a movie", "<html><body>Not found</body></html>", Mp4Header::State::Invalid, std::nullopt},
        {"empty file", "", Mp4Header::State::Invalid, std::nullopt},
        {"moov without mvhd", fileType() + box("moov", box("trak", "")) + box("mdat", "x"),
         Mp4Header::State::Invalid, std::nullopt},
        {"no moov at all", fileType() + box("mdat", std::string(100, 'x')), Mp4Header::State::Invalid,
         std::nullopt},
        {"truncated mvhd", (fileType() + box("moov", movieHeader(0, 1000, 5000))).substr(0, 60),
         Mp4Header::State::Invalid, std::nullopt},
        {"time scale zero", fileType() + box("moov", movieHeader(0, 0, 5000)), Mp4Header::State::Invalid,
         std::nullopt},
        {"box shorter than its header", fileType() + bigEndian(4, 4) + "moov" + movieHeader(0, 1, 1),
         Mp4Header::State::Invalid, std::nullopt},
    };
    for (const HeaderCase& c : cases) {
        auto step = Mp4Header::readFile(writeFile("case.mp4", c.bytes));
        EXPECT_EQ(step.state, c.state) << c.name;
        EXPECT_EQ(step.duration, c.duration) << c.name;
    }
    EXPECT_EQ(Mp4Header::readFile("/nonexistent/movie.mp4").state, Mp4Header::State::Invalid);
}

// A movie whose media (64-bit box size, 5 GB) comes before its header: the scanner jumps over
// it instead of reading it; the file is sparse, so it costs no disk.
TEST(Mp4Header, JumpsOverLargeMediaToAHeaderAtTheEnd)
{
    const uint64_t mediaSize = 5ull << 30;
    std::string head = fileType() + bigEndian(1, 4) + "mdat" + bigEndian(mediaSize, 8);
    std::string path = writeFile("large.mp4", head);
    const uint64_t moovAt = head.size() - 16 + mediaSize;
    std::filesystem::resize_file(path, moovAt);
    {
        std::ofstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(std::streamoff(moovAt));
        file << box("moov", movieHeader(0, 1000, 2520000));
    }
    auto step = Mp4Header::readFile(path);
    ASSERT_EQ(step.state, Mp4Header::State::Found);
    EXPECT_EQ(step.duration, 2520.0);
}

// The scanner tells the reader where to go; feeding it short asks once more, then gives up.
TEST(Mp4Header, AsksForTheBytesItNeedsAndStopsWhenTheyNeverCome)
{
    std::string file = fileType() + box("mdat", std::string(1000, 'm')) + box("moov", movieHeader(0, 10, 70));
    Mp4Header scanner;
    auto step = scanner.feed(0, file.substr(0, 40));
    ASSERT_EQ(step.state, Mp4Header::State::NeedBytes);
    EXPECT_EQ(step.offset, fileType().size() + 1008);
    step = scanner.feed(step.offset, file.substr(step.offset, 20));
    ASSERT_EQ(step.state, Mp4Header::State::NeedBytes);
    EXPECT_EQ(step.offset, fileType().size() + 1016) << "the mvhd box, whole";
    EXPECT_EQ(scanner.feed(step.offset, file.substr(step.offset, 20)).state, Mp4Header::State::Invalid);

    Mp4Header again;
    step = again.feed(0, file.substr(0, 40));
    step = again.feed(step.offset, file.substr(step.offset));
    ASSERT_EQ(step.state, Mp4Header::State::Found);
    EXPECT_EQ(step.duration, 7.0);
}

} // namespace
