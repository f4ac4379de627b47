// A frame's page reaching the windows around it (`parent`, `top`) across the pages' heaps: pages of
// one origin call into each other as into their own objects, a page of another origin may only set
// the location of the windows around it, and a window that stopped or went answers as a closed one,
// within the pages' bounds. Pages here are linked by a client that plays the frames.
#include "platform/webkit/Page.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/WindowProxies.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace WebKit;

namespace WindowProxiesTesting {

// The frames: a page's client names the page around it (the top one, here) and what it has been
// asked to navigate there.
struct FramesClient : PageClient {
    Page* around = nullptr; // none: the main frame
    bool sameOrigin = true;
    struct Asked {
        Page* target;
        std::string url;
        bool replace;
    };
    std::vector<Asked> navigationsAbove;

    void pageRequestsNavigation(Page&, const std::string&, NavigationType, bool, bool) override {}
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page&, const std::string&, std::function<void(std::optional<std::string>)>) override {}
    PageAbove pageAbove(Page&, int) override { return {around, around ? 1 : 0, sameOrigin}; }
    void pageRequestsNavigationAbove(Page&, Page& target, const std::string& url, bool replace) override
    {
        navigationsAbove.push_back({&target, url, replace});
    }
};

// Each entry's time limit, which only a runaway meets: the loops below cross between the heaps some
// thousands of times, which takes up to a second of running time under the sanitizers; what they
// check is what the frame holds, not how fast the build crosses (CallsAcrossWindowsAreBounded...
// checks the limit with a runaway).
constexpr double ScriptSeconds = 30.0;

PageSettings limits(double scriptSeconds)
{
    PageSettings settings;
    settings.limits.script.seconds = scriptSeconds;
    settings.limits.script.memoryBytes = 32u << 20;
    return settings;
}

class WindowsTest : public ::testing::Test {
protected:
    WindowsTest() { open(ScriptSeconds); }

    // The pages, (re)made with the time limit given.
    void open(double scriptSeconds)
    {
        frame.reset();
        top.reset();
        top = std::make_unique<Page>(topClient, limits(scriptSeconds));
        frame = std::make_unique<Page>(frameClient, limits(scriptSeconds));
        top->load(
            "<script>var mraid = { calls: [], open: function (url, n) { this.calls.push(url + ' ' + n);"
            " return { ok: true, next: n + 1 }; } };"
            "var listeners = []; function on(f) { listeners.push(f) }"
            "function fire(v) { return listeners[0](v) }"
            "function fail() { throw new RangeError('too far') }"
            "function makeObject() { return {} }"
            "var added = []; function add(f) { added.push(f) }"
            "function remove(f) { var at = added.indexOf(f); if (at >= 0) added.splice(at, 1); return at }"
            "function spin() { while (true) {} }"
            "function bounce(g, n) { return g(bounce, n) }</script>",
            "http://127.0.0.1:8080/ad.html");
        frameClient.around = top.get();
        frame->load("", "http://127.0.0.1:8080/frame.html");
    }

    static std::string value(Page& page, const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }
    void turn()
    {
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    Testing::ManualClock clock;
    FramesClient topClient, frameClient;
    std::unique_ptr<Page> top;
    std::unique_ptr<Page> frame;
};

// A frame of the page's origin reaches the window around it as its own: a call with its arguments
// and its answer, functions handed over and called back in their own page, errors with their kind,
// and its own objects coming back as themselves. The main frame's parent and top are its own.
TEST_F(WindowsTest, AFrameOfThePagesOriginReachesTheWindowAroundIt)
{
    struct Case {
        const char* source;
        const char* value;
    } cases[] = {
        {"var answer = parent.mraid.open('http://127.0.0.1:8080/click?x=1', 1); answer.ok + ' ' + "
         "answer.next",
         "true 2"},
        {"parent === top && top !== window && window.top !== window.self && self.parent === parent", "true"},
        {"typeof parent.mraid.open + ' ' + typeof parent.mraid + ' ' + typeof parent.nothing",
         "function object undefined"},
        {"parent.on(function (v) { return 'frame heard ' + v + ' ' + (window === self) }); 'on'", "on"},
        {"try { parent.fail() } catch (e) { e.name + ': ' + e.message + ' ' + (e instanceof RangeError) }",
         "RangeError: too far true"},
        {"function heard() {} parent.add(function () {}); parent.add(heard); parent.remove(heard)", "1"},
        {"var mine = {}; parent.kept = mine; (parent.kept === mine) + ' ' + ('kept' in parent)", "true true"},
        {"delete parent.kept; 'kept' in parent", "false"},
        {"var made = new parent.makeObject(); typeof made", "object"},
        {"parent.document.title = 'set from the frame'; "
         "parent.document.getElementsByTagName('script').length",
         "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(*frame, c.source), c.value) << c.source;
    EXPECT_EQ(value(*top, "mraid.calls.join()"), "http://127.0.0.1:8080/click?x=1 1");
    EXPECT_EQ(value(*top, "fire('ready')"), "frame heard ready true");
    EXPECT_EQ(top->document().title(), "set from the frame");
    EXPECT_EQ(value(*top, "parent === window && top === window"), "true");
    EXPECT_EQ(value(*frame, "parent = 5; parent"), "5") << "parent may be replaced, as in browsers";
}

// A window whose scripts stopped, and one that went, answer as a closed window: reads give
// undefined, calls throw; what the frame holds of it is no longer held there.
TEST_F(WindowsTest, AWindowThatStoppedOrWentAnswersAsAClosedWindow)
{
    value(*frame, "var m = parent.mraid; var open = parent.mraid.open; var win = parent;");
    EXPECT_GE(WindowProxies::exportedObjects(), 3u);
    const char* closed =
        "(typeof m.open) + ' ' + (typeof win.mraid) + ' ' +"
        " (function () { try { open('x'); return 'called' } catch (e) { return e.name } })()";
    top->stopScripts("stopped by the test");
    EXPECT_EQ(value(*frame, closed), "undefined undefined TypeError");
    // The frame's window around goes (as a frame's parent page goes only with its frames, the frame
    // is out of its tree then).
    frameClient.around = nullptr;
    top.reset();
    EXPECT_EQ(WindowProxies::exportedObjects(), 0u);
    EXPECT_EQ(value(*frame, closed), "undefined undefined TypeError");
    EXPECT_EQ(value(*frame, "parent === window"), "true");
    frame.reset();
    turn();
}

// What a frame reads of the window around it is held only while the frame holds it, and a frame
// holds at most the bound of such objects at a time.
TEST_F(WindowsTest, AFrameHoldsWhatItReadsOfOtherWindowsOnlyWhileItKeepsItAndBoundedly)
{
    value(*frame, "for (var i = 0; i < 5000; ++i) parent.makeObject();");
    turn();
    // The window around (kept as `parent`) and the last proxies made, which a page keeps a few dozen of.
    const size_t windowAlone = WindowProxies::exportedObjects();
    EXPECT_LE(windowAlone, 200u);
    EXPECT_EQ(value(*frame,
                    "var kept = []; try { for (var i = 0; i < 2000; ++i) kept.push(parent.makeObject());"
                    " 'all' } catch (e) { e.name + ' ' + (kept.length < 1000) }"),
              "RangeError true");
    EXPECT_LE(WindowProxies::exportedObjects(), windowAlone + MaxOtherWindowReferences);
    value(*frame, "kept = null");
    turn();
    EXPECT_EQ(WindowProxies::exportedObjects(), windowAlone) << "what the frame let go of is given back";
    // Objects that only cycles of the frame's garbage hold go once the bound is reached.
    EXPECT_EQ(value(*frame,
                    "for (var i = 0; i < 1500; ++i) { var c = {}; c.self = c; c.other = parent.makeObject() }"
                    " 'made'"),
              "made");
}

// A frame of another origin may set the location of the windows around it, and nothing else: its
// reads throw a SecurityError, its navigations go to its client for the window they name.
TEST_F(WindowsTest, AFrameOfAnotherOriginMaySetOnlyTheLocationOfTheWindowsAroundIt)
{
    frameClient.sameOrigin = false;
    const char* refusals[] = {
        "parent.document",
        "parent.mraid.open('x')",
        "top.location.href",
        "parent.location.toString()",
        "'mraid' in parent",
        "parent.location.assign('x')",
        "parent.postMessage('x', '*')",
    };
    for (const char* read : refusals)
        EXPECT_EQ(value(*frame,
                        std::string("try { ") + read + "; 'read' } catch (e) { e.name + ': ' + e.message }"),
                  "SecurityError: Blocked a frame with origin \"http://127.0.0.1:8080\" from accessing a "
                  "cross-origin frame.")
            << read;
    EXPECT_EQ(value(*frame, "parent.self === parent && parent.window === top && parent.top === top && "
                            "parent.parent === top && !parent.closed"),
              "true");
    value(*frame,
          "parent.location = '/first'; top.location.href = 'second?x=1'; parent.location.replace('third')");
    ASSERT_EQ(frameClient.navigationsAbove.size(), 3u);
    const char* urls[] = {"http://127.0.0.1:8080/first", "http://127.0.0.1:8080/second?x=1",
                          "http://127.0.0.1:8080/third"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frameClient.navigationsAbove[i].target, top.get());
        EXPECT_EQ(frameClient.navigationsAbove[i].url, urls[i]);
        EXPECT_EQ(frameClient.navigationsAbove[i].replace, i == 2);
    }
    EXPECT_EQ(value(*top, "mraid.calls.length"), "0");
}

// Pages calling each other back and forth are bounded: nested calls across windows end with a
// RangeError a few deep, and a call into a window whose script runs away stops that window's
// scripts at the time limit, the call throwing.
TEST_F(WindowsTest, CallsAcrossWindowsAreBoundedInDepthAndTime)
{
    open(1.0); // the runaway below runs until the limit
    EXPECT_EQ(value(*frame,
                    "var depth = 0; function back(bounce, n) { depth = n; return parent.bounce(back, n + 1) }"
                    "try { back(null, 0); 'no end' } catch (e) { e.name + ' ' + (depth > 1 && depth < 20) }"),
              "RangeError true");
    EXPECT_FALSE(top->scriptsStopped());
    EXPECT_EQ(value(*frame, "parent.mraid.open('still', 1).next"), "2");

    auto outcome = frame->evaluate("parent.spin()");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(top->scriptsStopped()) << "the window whose script ran away is stopped";
}

} // namespace WindowProxiesTesting
