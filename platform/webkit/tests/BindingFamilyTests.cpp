// The families of interfaces a page's script reaches (matchMedia, history, requests, storage,
// canvases, media...) are installed when the page first reaches them: what script can see of them
// must not tell whether that has happened. A page that has reached every family and a page that
// has reached none list the same window names in the same order, answer `in` and typeof alike,
// and give their elements the same properties in the same order.
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace WebKit;

namespace {

using QuietClient = TestPageClient;

// What a page's script can see of the window and of elements of each kind, without touching a
// family through anything but the window's names and the elements it makes.
constexpr const char* Probe = R"(
(function () {
    var names = Object.getOwnPropertyNames(window);
    var enumerable = [];
    for (var key in window) enumerable.push(key);
    var facts = ['matchMedia', 'history', 'XMLHttpRequest', 'Storage', 'localStorage', 'DOMParser',
                 'atob', 'requestAnimationFrame', 'performance', 'HTMLCanvasElement', 'ImageData',
                 'scrollTo', 'scrollX'].map(function (name) {
        return name + ':' + (name in window) + ':' + window.hasOwnProperty(name);
    });
    function keys(object) { var all = []; for (var key in object) all.push(key); return all.join(); }
    return JSON.stringify({
        names: names, enumerable: enumerable, facts: facts,
        div: keys(document.createElement('div')), canvas: keys(document.createElement('canvas')),
        video: keys(document.createElement('video')), img: keys(new Image()),
        document: keys(document)
    });
})()
)";

// Reaches every family: through its window names, the elements that carry it, and what the page
// tells it.
constexpr const char* ReachEverything = R"(
matchMedia('(min-width: 1px)').matches; history.length; new XMLHttpRequest(); try { localStorage.length; } catch (e) {}
new DOMParser(); atob('YQ=='); requestAnimationFrame(function () {}); performance.now();
document.createElement('canvas').getContext('2d'); document.createElement('audio').paused;
scrollX; typeof Storage; new ImageData(1, 1); 'reached'
)";

std::string evaluated(Page& page, const char* source)
{
    auto outcome = page.evaluate(source);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome.value;
}

} // namespace

TEST(BindingFamilyTest, AFamilyReachedLateLooksAsIfItHadBeenThereFromTheStart)
{
    QuietClient client;
    Page untouched(client, PageSettings{});
    Page reached(client, PageSettings{});
    EXPECT_EQ(evaluated(reached, ReachEverything), "reached");
    EXPECT_EQ(evaluated(untouched, Probe), evaluated(reached, Probe));
}

TEST(BindingFamilyTest, ANameSetBeforeItsFamilyIsReachedKeepsTheValueScriptGaveIt)
{
    QuietClient client;
    Page page(client, PageSettings{});
    EXPECT_EQ(evaluated(page, "matchMedia = 5; var before = matchMedia; history.length;"
                              "[before, matchMedia, typeof atob, delete window.btoa, typeof btoa].join()"),
              "5,5,function,true,undefined");
}

// The nodes' prototypes, their own interfaces and their families come when the page first reaches
// one of them, through whichever door: the elements and the document look the same after any.
TEST(BindingFamilyTest, TheNodesLookTheSameWhicheverDoorThePageReachesThemThrough)
{
    QuietClient client;
    Page reference(client, PageSettings{});
    const std::string expected = evaluated(reference, Probe);
    for (const char* door :
         {"typeof document", "typeof Image", "new Image().src", "Node.prototype.ELEMENT_NODE", "typeof Range",
          "typeof HTMLCanvasElement", "typeof HTMLCollection", "typeof focus",
          "new DOMParser().parseFromString('<p>', 'text/html').title", "typeof Text"}) {
        Page page(client, PageSettings{});
        evaluated(page, door);
        EXPECT_EQ(evaluated(page, Probe), expected) << door;
    }
}

// An event that nothing could hear is not made; any hearer of it still gets it, with its target.
TEST(BindingFamilyTest, TheDocumentsEventsReachEveryKindOfHearerOfAPageThatNeverTouchedTheDocument)
{
    struct {
        const char* hearer;
        const char* heard;
    } rows[] = {
        {"window.addEventListener('DOMContentLoaded', function (e) { heard = e.target.nodeName; });",
         "#document"},
        {"var onDOMContentLoaded = function (e) { heard = e.target.nodeName + ' ' + e.eventPhase; };",
         "#document 3"},
        {"", "none"},
    };
    for (const auto& row : rows) {
        QuietClient client;
        Page page(client, PageSettings{});
        page.load(std::string("<body><script>var heard = 'none';") + row.hearer + "</script>",
                  "http://127.0.0.1:8080/page.html");
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
        EXPECT_EQ(evaluated(page, "heard"), row.heard) << row.hearer;
    }
}

// A family's window name that the page took for its own before the family came (a function it
// declared, a name it deleted) stays the page's when reaching the nodes installs the family.
TEST(BindingFamilyTest, ANameThePageTookBeforeItsFamilyCameStaysThePages)
{
    QuietClient client;
    Page page(client, PageSettings{});
    page.load("<body><script>function focus() { return 'mine'; } function Text() { return 'text'; }"
              "delete window.Comment; delete window.Range;</script>",
              "http://127.0.0.1:8080/page.html");
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
    EXPECT_EQ(evaluated(page, "document.body.nodeName + ',' + [focus(), Text(), 'Comment' in window, "
                              "'Range' in window, typeof Node, typeof blur].join()"),
              "BODY,mine,text,false,false,function,function");
}
