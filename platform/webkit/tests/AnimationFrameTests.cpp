// Animation frames in a page alone, on the manual clock: at most sixty a second with the frame's
// time, none while the page is hidden or once it is stopped, a bounded number waiting, a runaway
// callback stopping its page as a runaway timer does; and TweenMax, as published, tweening a box
// to its target on them.
#include "platform/webkit/Page.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace WebKit;

namespace {

constexpr const char* FramesPageURL = "http://127.0.0.1:8080/ads/frames.html";

// A client whose page is shown while `shown` says so, serving fetches from a map on a later turn.
struct FrameClockClient : TestPageClient {
    bool shown = true;
    bool pageIsShown(Page&) override { return shown; }
};

PageSettings framesSettings()
{
    PageSettings settings;
    settings.limits.script.seconds = 1.0;
    return settings;
}

class AnimationFrameTest : public ::testing::Test {
protected:
    AnimationFrameTest() { page.document().setURL(FramesPageURL); }

    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }

    Testing::ManualClock clock;
    FrameClockClient client;
    Page page{client, framesSettings()};
};

} // namespace

// A loop asks for the next frame from each one: sixty come in a second of the clock, all
// callbacks of one frame see its time, one frame apart is a sixtieth of a second, and what a
// callback asks for waits for the next frame.
TEST_F(AnimationFrameTest, FramesComeSixtyASecondWithTheFrameTimeAndWhatTheyAskForWaits)
{
    run("var frames = 0, stamps = [], same = true, nested = 0;"
        "function loop(t) { frames++; stamps.push(t); requestAnimationFrame(loop); }"
        "requestAnimationFrame(loop);"
        "requestAnimationFrame(function (t) { same = t === stamps[0];"
        "  requestAnimationFrame(function () { nested = frames; }); });");
    EXPECT_EQ(run("frames"), "0") << "nothing runs before the frame";
    clock.advanceAndRun(1.0);
    EXPECT_EQ(run("frames"), "60");
    EXPECT_EQ(run("same"), "true");
    EXPECT_EQ(run("nested"), "2") << "a callback asked for in a frame runs in the next";
    EXPECT_EQ(run("Math.abs(stamps[10] - stamps[9] - 1000 / 60) < 0.01"), "true");
    EXPECT_EQ(run("Math.abs(performance.now() - stamps[59]) < 16.7"), "true");
    EXPECT_EQ(run("typeof webkitRequestAnimationFrame + typeof webkitCancelAnimationFrame"),
              "functionfunction");
}

TEST_F(AnimationFrameTest, CancelledCallbacksNeverRunAndAStoppedPageGetsNoFrames)
{
    run("var ran = []; var gone = requestAnimationFrame(function () { ran.push('gone'); });"
        "requestAnimationFrame(function () { ran.push('kept'); cancelAnimationFrame(later); });"
        "var later = requestAnimationFrame(function () { ran.push('later'); }); cancelAnimationFrame(gone);");
    clock.advanceAndRun(0.1);
    EXPECT_EQ(run("ran.join()"), "kept") << "one cancelled by a callback of its own frame";
    run("requestAnimationFrame(function () { ran.push('after stop'); });");
    page.stop();
    clock.advanceAndRun(0.5);
    EXPECT_EQ(run("ran.join()"), "kept");
    EXPECT_TRUE(page.isQuiet());
}

// A hidden page's callbacks wait (its document says it is hidden) and run once it is shown.
TEST_F(AnimationFrameTest, AHiddenPageGetsNoFramesUntilItIsShown)
{
    client.shown = false;
    run("var frames = 0; function loop() { frames++; requestAnimationFrame(loop); } "
        "requestAnimationFrame(loop);");
    clock.advanceAndRun(2.0);
    EXPECT_EQ(run("frames"), "0");
    EXPECT_EQ(run("document.hidden + ' ' + document.visibilityState"), "true hidden");
    client.shown = true;
    clock.advanceAndRun(1.0);
    EXPECT_GE(std::stoi(run("frames")), 56) << "from within a quarter second of being shown";
    EXPECT_EQ(run("document.hidden + ' ' + document.visibilityState"), "false visible");
}

// Requests past the page's live timers are refused (0) and said once, not once each; those
// already made still run.
TEST_F(AnimationFrameTest, RequestsPastTheBoundAreRefusedAndSaidOnce)
{
    PageSettings settings = framesSettings();
    settings.limits.liveTimers = 100;
    Page bounded(client, settings);
    auto outcome = bounded.evaluate("var ids = [], ran = 0; for (var i = 0; i < 300; i++)"
                                    "  ids.push(requestAnimationFrame(function () { ran++; }));"
                                    "ids.filter(function (id) { return id === 0; }).length");
    EXPECT_EQ(outcome.value, "200");
    clock.advanceAndRun(0.1);
    EXPECT_EQ(bounded.evaluate("ran").value, "100");
    size_t said = 0;
    for (const auto& line : client.console)
        said += line.find("Animation frame not requested: the page has 100 callbacks waiting") !=
                std::string::npos;
    EXPECT_EQ(said, 1u);
}

// A callback that runs away stops its page as a runaway timer does; an endless loop of honest
// frames goes on.
TEST_F(AnimationFrameTest, ARunawayCallbackStopsItsPage)
{
    Testing::LogCapture log;
    run("var frames = 0; requestAnimationFrame(function spin() { frames++; requestAnimationFrame(spin);"
        "  if (frames == 3) for (;;) {} });");
    clock.advanceAndRun(0.2);
    EXPECT_TRUE(page.scriptsStopped());
    EXPECT_TRUE(
        log.contains("its scripts and timers are stopped: its scripts ran past the time limit of 1 s"));
    EXPECT_TRUE(page.isQuiet()) << "no frame waits for a stopped page";
}

// TweenMax as published tweens a box to its target on the page's frames: its ticker keeps to
// requestAnimationFrame (it falls back to timeouts when frames do not come), the box passes its
// middle on the way and ends at its target, and the tween tells its end.
TEST_F(AnimationFrameTest, TweenMaxTweensABoxToItsTargetOnAnimationFrames)
{
    std::string library = KELMORA_NPM_DIR;
    library += "/gsap-2.1.3/src/minified/TweenMax.min.js";
    std::ifstream file(library, std::ios::binary);
    ASSERT_TRUE(file) << library << " is missing: run scripts/setup";
    client.resources["http://127.0.0.1:8080/ads/TweenMax.min.js"] =
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The library's start-up takes its time under the sanitizers on a busy machine.
    PageSettings settings;
    settings.limits.script.seconds = 20;
    Page creative(client, settings);
    auto read = [&](const std::string& source) { return creative.evaluate(source).value; };
    creative.load(
        "<html><body><div id=box style=\"position:absolute;left:0;width:10px;height:10px\"></div>"
        "<script>var asked = 0, raf = window.requestAnimationFrame;"
        "window.requestAnimationFrame = function (f) { asked++; return raf(f); };</script>"
        "<script src=TweenMax.min.js></script><script>"
        "var done = false, box = document.getElementById('box');"
        "TweenLite.to(box, 1, {left: 200, ease: Linear.easeNone, onComplete: function () { done = true; }});"
        "</script></body></html>",
        FramesPageURL);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !creative.isLoading(); },
                                                     std::chrono::seconds(30)));
    clock.advanceAndRun(0.5);
    double middle = std::stod(read("parseFloat(box.style.left)"));
    EXPECT_GT(middle, 80);
    EXPECT_LT(middle, 120);
    clock.advanceAndRun(1.0);
    EXPECT_EQ(read("box.style.left"), "200px");
    EXPECT_EQ(read("done"), "true");
    EXPECT_EQ(read("TweenLite.ticker.useRAF()"), "auto") << "the ticker fell back to timeouts";
    EXPECT_GE(std::stoi(read("asked")), 80) << "frames asked for";
    EXPECT_GE(std::stoi(read("TweenLite.ticker.frame")), 80);
}
