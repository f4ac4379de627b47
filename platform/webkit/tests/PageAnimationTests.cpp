// Transitions and keyframe animations in a page alone, on the manual clock: the page's picture at
// two moments of each, compared pixel by pixel with what headless Chromium draws at those moments
// (pages/animations/*.html; the references hold Chromium's animations there through the Web
// Animations interface, as the pages say); a box that stays at its animation's end; the events
// with their webkit names; nothing while the page is hidden; the bound on running animations; an
// animation that iterates faster than its frames; a stopped page that stays at its moment; a
// transition sent back the way it came; and boxes alike but for the transition of one.
#include "platform/webkit/Page.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "testing/ManualClock.h"
#include "testing/PictureComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WebKit;

namespace {

struct AnimationClient : PageClient {
    bool shown = true;
    std::vector<std::string> console;

    void pageRequestsNavigation(Page&, const std::string&, NavigationType, bool, bool) override {}
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page&, const std::string&, std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
    bool pageIsShown(Page&) override { return shown; }
    void pageConsoleMessage(Page&, std::string_view level, std::string_view text) override
    {
        console.push_back(std::string(level) + ": " + std::string(text));
    }
    bool said(std::string_view text) const
    {
        for (const auto& line : console)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

std::string pagePath(const std::string& name)
{
    std::string path = KELMORA_WEBKIT_TEST_PAGES;
    path += "/animations/";
    path += name;
    return path;
}

class PageAnimationTest : public ::testing::Test {
protected:
    PageAnimationTest() : page(client, settings()) {}
    static PageSettings settings()
    {
        PageSettings settings;
        settings.limits.script.seconds = 30; // a slow machine's sanitizers never stop these pages
        return settings;
    }

    void load(const std::string& html, const std::string& url = "http://127.0.0.1/animations.html")
    {
        page.load(html, url);
        for (int turn = 0; turn < 100 && page.isLoading(); ++turn)
            clock.advanceAndRun(0.01);
        ASSERT_FALSE(page.isLoading());
    }
    void loadFile(const std::string& name)
    {
        auto html = Foundation::Data::contentsOfFile(pagePath(name));
        ASSERT_TRUE(html) << name;
        load(html->toString(), Foundation::URL::fileURLWithPath(pagePath(name)).absoluteString());
    }
    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }
    // The page's picture now, against Chromium's of the moment.
    void expectLooksAsChromium(const std::string& reference)
    {
        auto ours = page.picture();
        auto chromium = Testing::readPng(pagePath(reference));
        ASSERT_TRUE(ours && chromium) << reference;
        EXPECT_TRUE(Testing::picturesAlike(*ours, *chromium)) << reference;
    }
    double left(const char* id)
    {
        auto box = page.layout().frameOf(*page.document().elementById(id));
        return box ? box->minX() : -1;
    }

    Testing::ManualClock clock;
    AnimationClient client;
    Page page;
};

} // namespace

// Each animation starts when the page is first drawn; its timing function, iterations,
// direction, fill and delay show at both moments, its -webkit- form as well.
TEST_F(PageAnimationTest, KeyframeAnimationsShowEachMomentAsChromiumDrawsIt)
{
    loadFile("keyframes.html");
    page.picture();
    clock.advanceAndRun(0.3);
    expectLooksAsChromium("keyframes-0.3.chromium.png");
    clock.advanceAndRun(1.0);
    expectLooksAsChromium("keyframes-1.3.chromium.png");
}

// The page is drawn, then its script changes what transitions run for (one set on the element's
// own style just before): they start where the page showed them.
TEST_F(PageAnimationTest, TransitionsShowEachMomentAsChromiumDrawsIt)
{
    loadFile("transitions.html");
    page.picture();
    run("go()");
    page.picture();
    clock.advanceAndRun(0.3);
    expectLooksAsChromium("transitions-0.3.chromium.png");
    clock.advanceAndRun(0.4);
    expectLooksAsChromium("transitions-0.7.chromium.png");
}

// A tenth of a second to left: 150px, filling forwards: half way at 0.05 s, and there for good.
TEST_F(PageAnimationTest, AnAnimationFillingForwardsStaysAtItsEnd)
{
    load("<style>@keyframes go { to { left: 150px } }</style>"
         "<div id=box style=\"position: absolute; left: 0; width: 10px; height: 10px;"
         " animation: go 0.1s linear forwards\"></div>");
    EXPECT_EQ(left("box"), 0);
    clock.advanceAndRun(0.05);
    EXPECT_NEAR(left("box"), 75, 0.01);
    EXPECT_EQ(run("getComputedStyle(document.getElementById('box')).left"), "75px");
    clock.advanceAndRun(0.55);
    EXPECT_EQ(left("box"), 150);
    EXPECT_EQ(run("getComputedStyle(document.getElementById('box')).left"), "150px");
}

// Start, each iteration and the end, with the animation's name and elapsed time, bubbling to the
// document; a target with listeners of the webkit names only gets those; a transition's end says
// its property and duration.
TEST_F(PageAnimationTest, EventsComeWithTheirNamesAndElapsedTimes)
{
    load(
        "<style>@keyframes a { to { left: 100px } } .a { position: absolute; animation: a 0.1s linear 3 "
        "0.05s }"
        "#slide { position: absolute; left: 0; transition: left 0.2s }</style>"
        "<div id=plain class=a></div><div id=old class=a></div><div id=slide></div><script>"
        "var log = [];"
        "function note(e) { log.push(e.target.id + ' ' + e.type + ' ' + (e.animationName || e.propertyName) +"
        "  ' ' + e.elapsedTime); }"
        "['animationstart', 'animationiteration', 'animationend', 'transitionend'].forEach(function (type) {"
        "  document.getElementById('plain').addEventListener(type, note);"
        "  document.getElementById('slide').addEventListener(type, note); });"
        "['webkitAnimationStart', 'webkitAnimationIteration', 'webkitAnimationEnd'].forEach(function (type) {"
        "  document.getElementById('old').addEventListener(type, note); });"
        "var bubbled = 0; document.addEventListener('animationend', function () { bubbled++; });"
        "</script>");
    page.picture();
    run("document.getElementById('slide').style.left = '50px'");
    page.picture();
    clock.advanceAndRun(1);
    EXPECT_EQ(run("log.join('\\n')"), "plain animationstart a 0\n"
                                      "old webkitAnimationStart a 0\n"
                                      "plain animationiteration a 0.1\n"
                                      "old webkitAnimationIteration a 0.1\n"
                                      "slide transitionend left 0.2\n"
                                      "plain animationiteration a 0.2\n"
                                      "old webkitAnimationIteration a 0.2\n"
                                      "plain animationend a 0.3\n"
                                      "old webkitAnimationEnd a 0.3");
    EXPECT_EQ(run("bubbled"), "2");
}

// A hidden page's animations send nothing until it is shown again.
TEST_F(PageAnimationTest, AHiddenPageSendsNothingUntilItIsShown)
{
    load("<style>@keyframes a { to { opacity: 0 } }</style><div id=box style=\"animation: a 0.2s\"></div>"
         "<script>var log = []; document.getElementById('box').addEventListener('animationend',"
         " function () { log.push('end'); });</script>");
    client.shown = false;
    page.picture();
    clock.advanceAndRun(1);
    EXPECT_EQ(run("log.join()"), "");
    client.shown = true;
    clock.advanceAndRun(0.3);
    EXPECT_EQ(run("log.join()"), "end");
}

// Past as many running animations as live timers, one does not start: the element keeps its own
// values, and the console says it.
TEST(PageAnimationBounds, PastTheBoundAnAnimationDoesNotStart)
{
    Testing::ManualClock clock;
    AnimationClient client;
    PageSettings settings;
    settings.limits.liveTimers = 4;
    Page page(client, settings);
    std::string markup = "<style>@keyframes a { from { left: 50px } to { left: 150px } }"
                         "div { position: absolute; left: 0; animation: a 1s linear infinite }</style>";
    for (int i = 0; i < 6; ++i)
        markup += "<div id=d" + std::to_string(i) + "></div>";
    page.load(markup, "http://127.0.0.1/many.html");
    page.picture();
    clock.advanceAndRun(0.5);
    std::string lefts;
    for (int i = 0; i < 6; ++i)
        lefts += page.evaluate("getComputedStyle(document.getElementById('d" + std::to_string(i) + "')).left")
                     .value +
                 " ";
    EXPECT_EQ(lefts, "100px 100px 100px 100px 0px 0px ");
    EXPECT_TRUE(
        client.said("Animation not started: the page has 4 running animations and transitions, as many "
                    "as it may have (1 refused)"));
}

// A billion iterations of a millisecond: one animationiteration a frame, and the console says
// once that the rest were skipped.
TEST_F(PageAnimationTest, IterationsFasterThanFramesSendOneEventAFrame)
{
    load("<style>@keyframes a { to { left: 10px } }</style>"
         "<div id=box style=\"position: absolute; animation: a 1ms linear 1000000000\"></div>"
         "<script>var count = 0; document.getElementById('box').addEventListener('animationiteration',"
         " function () { count++; });</script>");
    page.picture();
    clock.advanceAndRun(0.5);
    int count = std::stoi(run("count"));
    EXPECT_GE(count, 25);
    EXPECT_LE(count, 31);
    int said = 0;
    for (const auto& line : client.console)
        said += line.find("iterates faster than the page's frames") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// Once the page's scripts and timers are stopped, its picture stays at that moment.
TEST_F(PageAnimationTest, AStoppedPageStaysAtTheMomentItStopped)
{
    load("<style>@keyframes a { to { left: 100px } }</style>"
         "<div id=box style=\"position: absolute; left: 0; animation: a 1s linear\"></div>");
    page.picture();
    clock.advanceAndRun(0.3);
    EXPECT_NEAR(left("box"), 30, 0.01);
    page.stopScripts("a test stops it");
    clock.advanceAndRun(0.5);
    page.picture();
    EXPECT_NEAR(left("box"), 30, 0.01);
}

// A transition sent back before it ended goes back from where it stands, in the share of the
// time it had run.
TEST_F(PageAnimationTest, ATransitionSentBackTakesTheTimeItHadRun)
{
    load("<div id=box style=\"position: absolute; left: 0; transition: left 1s linear\"></div>"
         "<script>var ends = []; document.getElementById('box').addEventListener('transitionend',"
         " function (e) { ends.push(e.elapsedTime); });</script>");
    page.picture();
    run("document.getElementById('box').style.left = '100px'");
    page.picture();
    clock.advanceAndRun(0.3);
    EXPECT_NEAR(left("box"), 30, 0.01);
    run("document.getElementById('box').style.left = '0px'");
    page.picture();
    clock.advanceAndRun(0.15);
    EXPECT_NEAR(left("box"), 15, 0.01);
    clock.advanceAndRun(0.2);
    EXPECT_EQ(left("box"), 0);
    EXPECT_EQ(run("ends.join()"), "0.3");
}

// Boxes alike in all their rules but one whose transition runs: it shows its own moment while
// the others stay where their rules put them.
TEST_F(PageAnimationTest, ATransitionOfOneOfBoxesAlikeMovesThatBoxAlone)
{
    load("<style>.box { position: absolute; left: 0; width: 10px; height: 10px; transition: left 1s linear }"
         " .box.moved { left: 100px }</style>"
         "<div id=a class=box></div><div id=b class=box></div><div id=c class=box></div>");
    page.picture();
    run("document.getElementById('b').className = 'box moved'");
    page.picture();
    clock.advanceAndRun(0.3);
    EXPECT_NEAR(left("b"), 30, 0.01);
    run("document.getElementById('b').className = 'box'");
    page.picture();
    clock.advanceAndRun(0.15);
    EXPECT_NEAR(left("b"), 15, 0.01);
    EXPECT_EQ(left("a"), 0);
    EXPECT_EQ(left("c"), 0);
}
