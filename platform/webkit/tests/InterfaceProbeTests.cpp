// The interfaces creatives probe for, against what headless Chromium answered on the same probe
// (its page at http://127.0.0.1, a view of 500 x 337 CSS pixels at a pixel ratio of 1, which is
// what its headless window gives): animation frames and the document's visibility, matchMedia
// (its matching and the query text as written back), history, atob / btoa with their errors,
// the state of a video or audio element nothing was decoded for, the DOM's interfaces, requests,
// storage and canvases. The expected answers were taken from a run of Debian's chromium
// (--headless --dump-dom) on a page evaluating each expression as the test does; the test does
// not need it.
#include "platform/webkit/Page.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/ScriptLiteral.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

using namespace WebKit;

namespace {

using ProbeClient = TestPageClient;

struct ProbeRow {
    const char* expression;
    const char* chromium; // what headless Chromium answered
};

const ProbeRow ProbeRows[] = {
    {"matchMedia('foo bar').media", "not all"},
    {"matchMedia('(min-width: 300px').media", "(min-width: 300px)"},
    {"matchMedia('screen and').media", "not all"},
    {"matchMedia('(orientation: sideways)').media", "(orientation: sideways)"},
    {"matchMedia('(width: 320px)').matches", "false"},
    {"matchMedia('not all and (min-width: 1px)').media", "not all and (min-width: 1px)"},
    {"matchMedia('all and (min-width: 1px)').media", "(min-width: 1px)"},
    {"matchMedia('(min-width: 20em)').matches", "true"},
    {"matchMedia('(device-pixel-ratio: 1)').matches", "false"},
    {"matchMedia('(-webkit-device-pixel-ratio: 1)').matches", "true"},
    {"typeof requestAnimationFrame", "function"},
    {"typeof cancelAnimationFrame", "function"},
    {"typeof webkitRequestAnimationFrame", "function"},
    {"typeof webkitCancelAnimationFrame", "function"},
    {"typeof performance.now", "function"},
    {"typeof requestAnimationFrame(function(){})", "number"},
    {"requestAnimationFrame(function(){}) > 0", "true"},
    {"cancelAnimationFrame(12345)", "undefined"},
    {"document.hidden", "false"},
    {"document.visibilityState", "visible"},
    {"typeof matchMedia", "function"},
    {"matchMedia('(min-width: 300px)').matches", "true"},
    {"matchMedia('(min-width: 300px)').media", "(min-width: 300px)"},
    {"matchMedia('(MIN-WIDTH:300PX)').media", "(min-width: 300px)"},
    {"matchMedia('(max-width: 319px)').matches", "false"},
    {"matchMedia('(orientation: portrait)').matches", "false"},
    {"matchMedia('(orientation: landscape)').matches", "true"},
    {"matchMedia('screen and (max-width:400px)').media", "screen and (max-width: 400px)"},
    {"matchMedia('screen and (max-width:400px)').matches", "false"},
    {"matchMedia('print').matches", "false"},
    {"matchMedia('not print').matches", "true"},
    {"matchMedia('not print').media", "not print"},
    {"matchMedia('').matches", "true"},
    {"matchMedia('').media", ""},
    {"matchMedia('(foo: 1)').media", "(foo: 1)"},
    {"matchMedia('(foo: 1)').matches", "false"},
    {"matchMedia('(-webkit-min-device-pixel-ratio: 1)').matches", "true"},
    {"matchMedia('(-webkit-min-device-pixel-ratio:1.5)').media", "(-webkit-min-device-pixel-ratio: 1.5)"},
    {"matchMedia('(-webkit-min-device-pixel-ratio: 2)').matches", "false"},
    {"matchMedia('(min-resolution: 1dppx)').matches", "true"},
    {"matchMedia('(min-resolution: 2dppx)').matches", "false"},
    {"matchMedia('(min-resolution: 96dpi)').media", "(min-resolution: 96dpi)"},
    {"matchMedia('(min-width: 100px) and (max-height: 600px)').matches", "true"},
    {"matchMedia('(min-width: 100px), print').media", "(min-width: 100px), print"},
    {"matchMedia('(width)').matches", "true"},
    {"matchMedia('(min-width: 300)').media", "(min-width: 300)"},
    {"matchMedia('only screen and (min-width: 300px)').media", "only screen and (min-width: 300px)"},
    {"typeof matchMedia('all').addListener", "function"},
    {"typeof matchMedia('all').removeListener", "function"},
    {"typeof matchMedia('all').addEventListener", "function"},
    {"matchMedia('all').onchange", "null"},
    {"typeof history", "object"},
    {"history.state", "null"},
    {"typeof history.pushState", "function"},
    {"atob('aGVsbG8=')", "hello"},
    {"atob('aGVsbG8')", "hello"},
    {"atob(' aGVs bG8= ')", "hello"},
    {"atob('YQ')", "a"},
    {"atob('YQ=')", "throws InvalidCharacterError 5"},
    {"atob('YQ==')", "a"},
    {"atob('Y')", "throws InvalidCharacterError 5"},
    {"atob('*')", "throws InvalidCharacterError 5"},
    {"atob('YQ===')", "throws InvalidCharacterError 5"},
    {"btoa('hello')", "aGVsbG8="},
    {"btoa('')", ""},
    {"btoa('\\xff\\xfe')", "//4="},
    {"btoa('\\u0100')", "throws InvalidCharacterError 5"},
    {"atob('/+8=').charCodeAt(0)", "255"},
    {"btoa(atob('/+8='))", "/+8="},
    {"(function(){var v=document.createElement('video'); return [v.paused, v.ended, v.currentTime, "
     "v.duration, v.muted, v.volume, v.autoplay, v.loop, v.readyState, v.playbackRate, v.seeking, v.error, "
     "v.preload, v.src, v.currentSrc].join()})()",
     "true,false,0,NaN,false,1,false,false,0,1,false,,metadata,,"},
    {"(function(){var v=document.createElement('audio'); return [v.paused, v.duration, v.volume].join()})()",
     "true,NaN,1"},
    {"(function(){var v=document.createElement('video'); v.muted = true; v.volume = 0.5; v.autoplay = true; "
     "v.loop = true; return [v.muted, v.volume, v.getAttribute('autoplay'), "
     "v.hasAttribute('loop')].join()})()",
     "true,0.5,,true"},
    {"(function(){var v=document.createElement('video'); try { v.volume = 2 } catch (e) { return e.name + ' "
     "' + e.code } })()",
     "IndexSizeError 1"},
    {"(function(){var v=document.createElement('video'); v.src='a.mp4'; return "
     "v.src.replace(location.href.replace(/[^/]*$/, ''), '')})()",
     "a.mp4"},
    {"typeof document.createElement('video').play", "function"},
    {"typeof document.createElement('div').play", "undefined"},
    {"typeof document.createElement('video').canPlayType", "function"},
    {"(function(){var v=document.createElement('video'); v.currentTime = 5; return v.currentTime})()", "5"},
    // The DOM (in order: the rows change the body).
    {"typeof Node.prototype.cloneNode", "function"},
    {"document.body.cloneNode(true).nodeName", "BODY"},
    {"typeof document.body.classList.add", "function"},
    {"(document.body.className = 'a b', document.body.classList.length)", "2"},
    {"(document.body.setAttribute('data-probe-key', 'v'), document.body.dataset.probeKey)", "v"},
    {"document.body.matches('body.a') + ',' + document.body.webkitMatchesSelector('.b')", "true,true"},
    {"document.documentElement.compareDocumentPosition(document.body)", "20"},
    {"document.createElementNS('http://www.w3.org/2000/svg', 'svg').namespaceURI",
     "http://www.w3.org/2000/svg"},
    {"document.getElementsByName('none').length", "0"},
    {"document.activeElement === document.body", "true"},
    {"typeof document.createRange().createContextualFragment", "function"},
    {"new DOMParser().parseFromString('<a/>', 'text/xml').documentElement.nodeName", "a"},
    {"window.onload", "null"},
    {"typeof document.body.focus", "function"},
    {"'onclick' in document.body", "true"},
    {"document.body.attributes.length", "2"},
    {"typeof document.body.blur", "function"},
    {"(document.body.focus(), document.body.blur(), document.activeElement === document.body)", "true"},
    {"document.elementFromPoint(1, 1).nodeName", "HTML"},
    {"typeof scrollTo + ',' + typeof scrollBy", "function,function"},
    {"(scrollTo(0, 0), scrollBy(0, 0), pageYOffset)", "0"},
    // Requests, storage and canvases.
    {"typeof XMLHttpRequest", "function"},
    {"new XMLHttpRequest().readyState", "0"},
    {"XMLHttpRequest.DONE", "4"},
    {"new XMLHttpRequest().responseText", ""},
    {"typeof localStorage.setItem", "function"},
    {"(localStorage.setItem('probe', 1), typeof localStorage.getItem('probe') + "
     "localStorage.getItem('probe'))",
     "string1"},
    {"(localStorage.removeItem('probe'), localStorage.getItem('probe'))", "null"},
    {"sessionStorage.length", "0"},
    {"typeof document.createElement('canvas').getContext", "function"},
    {"document.createElement('canvas').getContext('2d').canvas.width", "300"},
    {"document.createElement('canvas').getContext('webgl-none')", "null"},
    {"(function(){var c=document.createElement('canvas'); return c.getContext('2d') === "
     "c.getContext('2d')})()",
     "true"},
};

} // namespace

TEST(InterfaceProbeTest, CreativesProbesAnswerAsHeadlessChromiumDoes)
{
    Testing::ManualClock clock;
    ProbeClient client;
    PageSettings settings;
    settings.viewport = {500, 337};
    settings.devicePixelRatio = 1;
    Page page(client, settings);
    page.load("<html><head><title>probe</title></head><body></body></html>",
              "http://127.0.0.1:8080/probe.html");
    Testing::ManualClock::runMainPending();
    for (const ProbeRow& row : ProbeRows) {
        auto outcome =
            page.evaluate("(function () { try { return String(eval(" + scriptLiteral(row.expression) +
                          ")); } catch (e) { return 'throws ' + e.name + ' ' + e.code; } })()");
        EXPECT_TRUE(outcome.ok) << row.expression << ": " << outcome.error;
        EXPECT_EQ(outcome.value, row.chromium) << row.expression;
    }
}

// What creatives use of links (their address in parts), forms (their controls), events made by
// scripts, the document's collections, nodes of other documents, the style of an element out of the
// document and the boxes of inline SVG, against headless Chromium's answers on the same page
// (pages/interface-probe-creatives.html, its lines in pages/interface-probe-creatives.chromium, taken
// at http://127.0.0.1 with --dump-dom). Each line is the expression and its answer. Where the
// phone's web view, a touch device, answers otherwise than Chromium on a desktop without a touch
// screen, the phone's answer stands instead (PhoneAnswers); Chromium's file stays as it gave it.
TEST(InterfaceProbeTest, CreativesLinksFormsEventsAndSvgAnswerAsHeadlessChromiumDoes)
{
    Testing::ManualClock clock;
    ProbeClient client;
    PageSettings settings;
    settings.viewport = {320, 480};
    settings.devicePixelRatio = 1;
    Page page(client, settings);
    const std::string folder = KELMORA_WEBKIT_TEST_PAGES;
    auto html = Foundation::Data::contentsOfFile(folder + "/interface-probe-creatives.html");
    auto chromium = Foundation::Data::contentsOfFile(folder + "/interface-probe-creatives.chromium");
    ASSERT_TRUE(html && chromium);
    page.load(html->toString(), "http://127.0.0.1:8080/interface-probe-creatives.html");
    Testing::ManualClock::runMainPending();
    auto outcome = page.evaluate("document.getElementById('out').textContent");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    std::vector<std::string> ours = Foundation::componentsSeparatedByString(outcome.value, "\n");
    std::vector<std::string> theirs = Foundation::componentsSeparatedByString(
        Foundation::trim(chromium->toString(), Foundation::CharacterSet::Newline), "\n");
    ASSERT_EQ(ours.size(), theirs.size()) << "the probe ran to its end";
    // The expressions the phone answers otherwise, and its answers: createEvent('TouchEvent') gives
    // a TouchEvent with initTouchEvent there, where desktop Chromium throws NotSupportedError.
    const std::pair<std::string_view, std::string_view> PhoneAnswers[] = {
        {"document.createEvent('TouchEvent')", "[object TouchEvent] function"},
    };
    for (size_t i = 0; i < theirs.size(); ++i) {
        std::string expected = theirs[i];
        for (const auto& [expression, answer] : PhoneAnswers)
            if (expected.find(expression) != std::string::npos)
                expected = expected.substr(0, expected.rfind('\t') + 1) + std::string(answer);
        EXPECT_EQ(ours[i], expected);
    }
}
