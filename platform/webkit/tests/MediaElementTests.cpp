// Video and audio elements in a page alone, on the manual clock: play and pause change their state
// at once and tell it on later turns (play, playing, timeupdate four times a second while
// playing, pause); their time goes on with the clock while they play; a page whose frame does not
// let its media play now keeps them paused and says so once.
#include "platform/webkit/Page.h"

#include "platform/webkit/Document.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

struct MediaClient : TestPageClient {
    bool mayPlay = true;
    bool pageMayPlayMedia(Page&) override { return mayPlay; }
};

class MediaElementTest : public ::testing::Test {
protected:
    MediaElementTest()
    {
        page.document().setURL("http://127.0.0.1:8080/ads/video.html");
        run("var video = document.createElement('video'); video.src = 'clip.mp4'; video.poster = "
            "'poster.png';"
            "document.documentElement || document.appendChild(document.createElement('html'));"
            "document.documentElement.appendChild(video); var told = [];"
            "['play', 'playing', 'pause', 'timeupdate', 'ended', 'volumechange', 'seeked'].forEach(function "
            "(type) {"
            "  video.addEventListener(type, function () { told.push(type); }); });");
    }

    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }

    Testing::ManualClock clock;
    MediaClient client;
    Page page{client, PageSettings{}};
};

} // namespace

TEST_F(MediaElementTest, PlayAndPauseChangeTheStateAtOnceAndTellItOnLaterTurns)
{
    EXPECT_EQ(run("[video.paused, video.play(), video.paused, told.length].join()"), "true,,false,0");
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(run("told.join()"), "play,playing");
    clock.advanceAndRun(1.1);
    EXPECT_EQ(run("Math.round(video.currentTime * 1000)"), "1100");
    EXPECT_EQ(run("told.filter(function (t) { return t == 'timeupdate'; }).length"), "4");
    run("told = []; video.pause(); video.pause();");
    clock.advanceAndRun(1.0);
    EXPECT_EQ(run("told.join() + ' ' + video.paused + ' ' + Math.round(video.currentTime * 1000)"),
              "timeupdate,pause true 1100");
    run("told = []; video.currentTime = 3; video.muted = true; video.volume = 0.25;");
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(run("told.join() + ' ' + video.currentTime + ' ' + video.muted + ' ' + video.volume"),
              "timeupdate,seeked,volumechange,volumechange 3 true 0.25");
    EXPECT_EQ(run("video.src + ' ' + video.poster"),
              "http://127.0.0.1:8080/ads/clip.mp4 http://127.0.0.1:8080/ads/poster.png");
}

TEST_F(MediaElementTest, MediaThePageMayNotPlayNowStaysPausedAndIsSaidOnce)
{
    Testing::LogCapture log;
    client.mayPlay = false;
    run("video.play(); video.play(); document.createElement('audio').play();");
    clock.advanceAndRun(1.0);
    EXPECT_EQ(run("video.paused + ' ' + video.currentTime + ' ' + told.length"), "true 0 0");
    EXPECT_EQ(log.count("refused to play a video or audio element without a touch"), 1u);
    client.mayPlay = true;
    run("video.play();");
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(run("video.paused + ' ' + told.join()"), "false play,playing");
}
