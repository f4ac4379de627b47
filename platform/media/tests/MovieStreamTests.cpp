#include "platform/media/MoviePlayerController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/media/tests/PlayerRecorder.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace MediaPlayer;
using namespace MovieFixtures;
using Strings = std::vector<std::string>;

namespace {

// A served movie of `mediaLength` media bytes with its header before or after the media; the
// media bytes are generated, never held.
struct ServedMovie {
    ServedMovie(double seconds, uint64_t mediaLength, bool headerFirst)
    {
        std::string header = box("moov", movieHeader(0, 1000, uint64_t(seconds * 1000)));
        std::string mediaHeader = bigEndian(8 + mediaLength, 4) + "mdat";
        head = fileType() + (headerFirst ? header : "") + mediaHeader;
        tail = headerFirst ? "" : header;
        media = mediaLength;
    }
    uint64_t size() const { return head.size() + media + tail.size(); }
    void write(uint64_t offset, char* out, size_t length) const
    {
        for (size_t i = 0; i < length; ++i) {
            uint64_t at = offset + i;
            if (at < head.size())
                out[i] = head[at];
            else if (at < head.size() + media)
                out[i] = 'm';
            else
                out[i] = tail[at - head.size() - media];
        }
    }

    std::string head;
    uint64_t media;
    std::string tail;
};

class MovieStreamTest : public ::testing::Test {
protected:
    void serve(std::shared_ptr<ServedMovie> movie, bool ranges)
    {
        server.on("GET", "/movie.mp4",
                  [movie, ranges](const Testing::HttpRequest& request, Testing::HttpResponse& r) {
                      r.setGeneratedBody(
                          movie->size(),
                          [movie](uint64_t offset, char* out, size_t n) { movie->write(offset, out, n); },
                          "video/mp4");
                      if (ranges)
                          r.applyRange(request);
                  });
        ASSERT_TRUE(server.start());
    }
    std::shared_ptr<MoviePlayerController> stream(const std::string& path = "/movie.mp4")
    {
        return MoviePlayerController::create(Foundation::URL::fromString(server.url(path)));
    }

    Testing::ManualClock clock;
    Testing::HttpServer server;
};

TEST_F(MovieStreamTest, ReadsTheHeaderWithRangeRequestsAndPlaysToTheEnd)
{
    auto movie = std::make_shared<ServedMovie>(42, 3'000'000, false);
    serve(movie, true);
    auto player = stream();
    PlayerRecorder recorder(player);
    player->play();
    ASSERT_TRUE(recorder.waitForLoad());
    EXPECT_DOUBLE_EQ(player->duration(), 42);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u) << "the first piece, then a jump over the media to the header";
    EXPECT_EQ(requests[0].header("Range"), "bytes=0-65535");
    const uint64_t moovAt = movie->head.size() + movie->media;
    EXPECT_EQ(requests[1].header("Range"),
              "bytes=" + std::to_string(moovAt) + "-" + std::to_string(moovAt + 65535));

    clock.advanceAndRun(50);
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1", "state 0", "finish 0"}));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 42);
}

TEST_F(MovieStreamTest, AServerWithoutRangesServesAHeaderAtTheStart)
{
    serve(std::make_shared<ServedMovie>(30, 3'000'000, true), false);
    auto player = stream();
    PlayerRecorder recorder(player);
    player->play();
    ASSERT_TRUE(recorder.waitForLoad());
    EXPECT_DOUBLE_EQ(player->duration(), 30);
}

// Without ranges a header behind the media is out of reach: the stream plays with its
// duration unknown and does not end by itself.
TEST_F(MovieStreamTest, AnUnreachableHeaderLeavesTheDurationUnknown)
{
    serve(std::make_shared<ServedMovie>(30, 3'000'000, false), false);
    auto player = stream();
    PlayerRecorder recorder(player);
    player->play();
    ASSERT_TRUE(recorder.waitForLoad());
    EXPECT_DOUBLE_EQ(player->duration(), 0);
    clock.advanceAndRun(600);
    EXPECT_EQ(recorder.events, (Strings{"load 3", "state 1"}));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 600);
}

TEST_F(MovieStreamTest, AStreamThatCannotBeReachedFinishesWithAnError)
{
    serve(std::make_shared<ServedMovie>(30, 1000, true), true);
    auto missing = stream("/missing.mp4");
    PlayerRecorder missingRecorder(missing);
    missing->play();
    ASSERT_TRUE(missingRecorder.waitForLoad());
    EXPECT_EQ(missingRecorder.events, (Strings{"finish 1 error"}));

    auto address = server.url("/movie.mp4");
    server.stop();
    auto unreachable = MoviePlayerController::create(Foundation::URL::fromString(address));
    PlayerRecorder unreachableRecorder(unreachable);
    unreachable->play();
    ASSERT_TRUE(unreachableRecorder.waitForLoad());
    EXPECT_EQ(unreachableRecorder.events, (Strings{"finish 1 error"}));
    EXPECT_EQ(unreachable->playbackState(), MoviePlaybackState::Stopped);
}

} // namespace
