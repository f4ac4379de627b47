// A finger on a page alone: its touch events go to the element it landed on with the finger's
// place as it moves (one touch while down, none left once lifted), and only a finger that lifts
// near where it landed, without a listener preventing its start, clicks.
#include "platform/webkit/Page.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

using TouchClient = TestPageClient;

} // namespace

TEST(TouchInputTest, AFingerThatMovesSwipesAndOneThatLiftsWhereItLandedTaps)
{
    Testing::ManualClock clock;
    TouchClient client;
    Page page(client, PageSettings{});
    page.load(
        "<html><body><div id=pad style=\"height:200px\"></div><script>var seen = [];"
        "function note(e) { var t = e.changedTouches ? e.changedTouches[0] : e;"
        "  seen.push(e.type + '@' + t.clientX + ',' + t.clientY + (e.touches ? '/' + e.touches.length : '')"
        "    + (e.changedTouches && e.changedTouches[0].target.id ? ':' + e.changedTouches[0].target.id : "
        "'')); }"
        "['touchstart', 'touchmove', 'touchend', 'click'].forEach(function (type) {"
        "  document.getElementById('pad').addEventListener(type, note); });</script></body></html>",
        "http://127.0.0.1:8080/ads/pad.html");
    Testing::ManualClock::runMainPending();
    Element* pad = page.document().elementById("pad");
    ASSERT_NE(pad, nullptr);
    auto seen = [&] { return page.evaluate("var s = seen.join(' '); seen = []; s").value; };

    page.touch(Page::TouchPhase::Began, {20, 30}, pad);
    page.touch(Page::TouchPhase::Moved, {80, 31});
    page.touch(Page::TouchPhase::Moved, {160, 33});
    page.touch(Page::TouchPhase::Ended, {160, 33});
    EXPECT_EQ(seen(),
              "touchstart@20,30/1:pad touchmove@80,31/1:pad touchmove@160,33/1:pad touchend@160,33/0:pad");

    page.touch(Page::TouchPhase::Began, {50, 50}, pad);
    page.touch(Page::TouchPhase::Moved, {53, 52});
    page.touch(Page::TouchPhase::Ended, {53, 52});
    EXPECT_EQ(seen(), "touchstart@50,50/1:pad touchmove@53,52/1:pad touchend@53,52/0:pad click@53,52");

    page.evaluate("document.getElementById('pad').addEventListener('touchstart', function (e) { "
                  "e.preventDefault(); });");
    page.touch(Page::TouchPhase::Began, {50, 50}, pad);
    page.touch(Page::TouchPhase::Ended, {50, 50});
    EXPECT_EQ(seen(), "touchstart@50,50/1:pad touchend@50,50/0:pad") << "a prevented touch makes no click";
}
