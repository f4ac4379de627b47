// Transforms, transitions and keyframe animations as getComputedStyle and hit testing read them,
// against what headless Chromium answered on the same page: each function's matrix (3D ones as
// matrix3d), transform-origin in pixels, the -webkit- names, the transition and animation
// longhands as the shorthands set them, and an animation's value at a moment (held by a
// negative delay and paused): the named eases, cubic-bezier, steps, iterations, directions,
// fills, several keyframes with their own timing, colours, opacity, transforms (function by
// function, or by their matrices), visibility, discrete values, ems, and !important winning over
// an animation. Then elementFromPoint and client rects through rotations, scales, skews and
// clips. The answers were taken with scripts/chromium-canvas on the same markup, a probe for each
// row; the test needs no Chromium.
#include "platform/webkit/Page.h"

#include "platform/webkit/ScriptLiteral.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

using namespace WebKit;

namespace {

struct ProbeClient : PageClient {
    void pageRequestsNavigation(Page&, const std::string&, NavigationType, bool, bool) override {}
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page&, const std::string&, std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
};

// Whether two answers are the same, their numbers within what Chromium's six digits round away.
bool sameAnswer(const std::string& ours, const std::string& theirs)
{
    size_t a = 0, b = 0;
    auto isNumberStart = [](const std::string& text, size_t at) {
        return std::isdigit((unsigned char)text[at]) ||
               ((text[at] == '-' || text[at] == '.') && at + 1 < text.size() &&
                std::isdigit((unsigned char)text[at + 1]));
    };
    while (a < ours.size() && b < theirs.size()) {
        if (isNumberStart(ours, a) && isNumberStart(theirs, b)) {
            char *endA, *endB;
            double x = std::strtod(ours.c_str() + a, &endA), y = std::strtod(theirs.c_str() + b, &endB);
            if (std::abs(x - y) > 1e-3 + 1e-5 * std::abs(y))
                return false;
            a = size_t(endA - ours.c_str());
            b = size_t(endB - theirs.c_str());
        } else if (ours[a++] != theirs[b++]) {
            return false;
        }
    }
    return a == ours.size() && b == theirs.size();
}

constexpr const char* StyleProbePage = R"html(<!DOCTYPE html>
<html><head><style>
body { margin: 0 }
.probe { position: absolute; left: 7px; top: 0; width: 100px; height: 50px; font-size: 10px }
@keyframes a { from { left: 0 } to { left: 100px } }
@keyframes path { 0% { left: 0; animation-timing-function: ease-out } 50% { left: 50px; animation-timing-function: linear } 100% { left: 100px } }
@keyframes to { to { left: 150px } }
@keyframes tint { from { background-color: red } to { background-color: blue } }
@keyframes fade { from { opacity: 1 } to { opacity: 0 } }
@keyframes turn { from { transform: rotate(0deg) } to { transform: rotate(180deg) } }
@keyframes mixed { from { transform: translateX(100px) } to { transform: rotate(90deg) } }
@keyframes shown { from { visibility: hidden } to { visibility: visible } }
@keyframes align { from { text-align: left } to { text-align: right } }
@keyframes stack { from { z-index: 0 } to { z-index: 10 } }
@keyframes ems { from { left: 1em } to { left: 3em } }
@-webkit-keyframes old { from { -webkit-transform: scale(1) } to { -webkit-transform: scale(3) } }
@keyframes grow { from { width: 100px; height: 50px } to { width: 200px; height: 150px } }
</style>
<script>
function computed(css, property) {
    var e = document.createElement('div');
    e.className = 'probe';
    e.style.cssText = css;
    document.body.appendChild(e);
    var value = getComputedStyle(e)[property];
    document.body.removeChild(e);
    return value;
}
</script></head><body></body></html>)html";

struct StyleRow {
    const char* css; // the probe element's own style
    const char* property;
    const char* chromium; // what getComputedStyle answered in headless Chromium
};

const StyleRow StyleRows[] = {
    {"transform: translateX(100px)", "transform", "matrix(1, 0, 0, 1, 100, 0)"},
    {"transform: rotate(90deg)", "transform", "matrix(0, 1, -1, 0, 0, 0)"},
    {"transform: rotate(45deg)", "transform", "matrix(0.707107, 0.707107, -0.707107, 0.707107, 0, 0)"},
    {"transform: scale(1.5, 0.5)", "transform", "matrix(1.5, 0, 0, 0.5, 0, 0)"},
    {"transform: skew(20deg, 10deg)", "transform", "matrix(1, 0.176327, 0.36397, 1, 0, 0)"},
    {"transform: matrix(0.8, 0.3, -0.3, 0.8, 10, 5)", "transform", "matrix(0.8, 0.3, -0.3, 0.8, 10, 5)"},
    {"transform: translate3d(10px, 20px, 30px)", "transform",
     "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1)"},
    {"transform: translate3d(10px, 20px, 0)", "transform", "matrix(1, 0, 0, 1, 10, 20)"},
    {"transform: scale3d(0.5, 1.2, 2)", "transform",
     "matrix3d(0.5, 0, 0, 0, 0, 1.2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)"},
    {"transform: rotateZ(-30deg)", "transform", "matrix(0.866025, -0.5, 0.5, 0.866025, 0, 0)"},
    {"transform: rotateX(60deg)", "transform",
     "matrix3d(1, 0, 0, 0, 0, 0.5, 0.866025, 0, 0, -0.866025, 0.5, 0, 0, 0, 0, 1)"},
    {"transform: matrix3d(0.9, 0.2, 0, 0, -0.2, 0.9, 0, 0, 0, 0, 1, 0, 5, 10, 0, 1)", "transform",
     "matrix(0.9, 0.2, -0.2, 0.9, 5, 10)"},
    {"transform: translate(50%, 10%) rotate(0.25turn)", "transform", "matrix(0, 1, -1, 0, 50, 5)"},
    {"transform: translateX(2em) scaleY(2)", "transform", "matrix(1, 0, 0, 2, 20, 0)"},
    {"transform: none", "transform", "none"},
    {"-webkit-transform: rotate(30deg)", "transform", "matrix(0.866025, 0.5, -0.5, 0.866025, 0, 0)"},
    {"transform: rotate(30deg) foo(1)", "transform", "none"},
    {"transform: translate(10px 20px)", "transform", "none"},
    {"", "transformOrigin", "50px 25px"},
    {"transform-origin: top left", "transformOrigin", "0px 0px"},
    {"transform-origin: 10px 20% 5px", "transformOrigin", "10px 10px 5px"},
    {"-webkit-transform-origin: right bottom", "transformOrigin", "100px 50px"},
    {"transform-origin: bottom 10px", "transformOrigin", "50px 25px"},
    {"perspective: 300px", "perspective", "300px"},
    {"", "perspective", "none"},
    {"-webkit-perspective: 20em", "perspective", "200px"},
    {"backface-visibility: hidden", "backfaceVisibility", "hidden"},
    {"-webkit-backface-visibility: hidden", "backfaceVisibility", "hidden"},
    {"transition: left 1s ease-in 0.5s, opacity 2s", "transitionProperty", "left, opacity"},
    {"transition: left 1s ease-in 0.5s, opacity 2s", "transitionDuration", "1s, 2s"},
    {"transition: left 1s ease-in 0.5s, opacity 2s", "transitionTimingFunction", "ease-in, ease"},
    {"transition: left 1s ease-in 0.5s, opacity 2s", "transitionDelay", "0.5s, 0s"},
    {"-webkit-transition: -webkit-transform 300ms", "transitionProperty", "-webkit-transform"},
    {"-webkit-transition: -webkit-transform 300ms", "transitionDuration", "0.3s"},
    {"transition: all 0.15s linear", "transitionDuration", "0.15s"},
    {"", "transitionProperty", "all"},
    {"transition-timing-function: cubic-bezier(0.1, 0.7, 1, 0.1), steps(4), step-start, steps(2, start)",
     "transitionTimingFunction",
     "cubic-bezier(0.1, 0.7, 1, 0.1), steps(4), steps(1, start), steps(2, start)"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationName", "spin"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationDuration", "2s"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationTimingFunction", "linear"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationDelay", "0.5s"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationIterationCount", "infinite"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationDirection", "alternate"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationFillMode", "both"},
    {"animation: spin 2s linear infinite alternate both paused 0.5s", "animationPlayState", "paused"},
    {"-webkit-animation: pulse 500ms 3", "animationName", "pulse"},
    {"-webkit-animation: pulse 500ms 3", "animationIterationCount", "3"},
    {"", "animationName", "none"},
    {"animation: a 1s linear -0.25s paused", "left", "25px"},
    {"animation: a 1s ease -0.5s paused", "left", "80.2403px"},
    {"animation: a 1s ease-in -0.5s paused", "left", "31.5357px"},
    {"animation: a 1s ease-out -0.5s paused", "left", "68.4643px"},
    {"animation: a 1s ease-in-out -0.3s paused", "left", "18.7396px"},
    {"animation: a 1s cubic-bezier(0.1, 0.7, 1, 0.1) -0.3s paused", "left", "36.9156px"},
    {"animation: a 1s steps(4) -0.3s paused", "left", "25px"},
    {"animation: a 1s steps(4, start) -0.3s paused", "left", "50px"},
    {"animation: a 1s step-start -0.3s paused", "left", "100px"},
    {"animation: a 1s step-end -0.3s paused", "left", "0px"},
    {"animation: a 1s steps(3, jump-both) -0.5s paused", "left", "50px"},
    {"animation: a 1s steps(3, jump-none) -0.5s paused", "left", "50px"},
    {"animation: a 1s linear 3 -1.25s paused", "left", "25px"},
    {"animation: a 1s linear 3 alternate -1.25s paused", "left", "75px"},
    {"animation: a 1s linear reverse -0.25s paused", "left", "75px"},
    {"animation: a 1s linear 3 alternate-reverse -1.25s paused", "left", "25px"},
    {"animation: a 1s linear 0.5s backwards paused", "left", "0px"},
    {"animation: a 1s linear 0.5s paused", "left", "7px"},
    {"animation: a 1s linear -1.5s forwards paused", "left", "100px"},
    {"animation: a 1s linear -1.5s paused", "left", "7px"},
    {"animation: a 1s linear 0.5 forwards -2s paused", "left", "50px"},
    {"animation: a 1s linear 2 alternate forwards -3s paused", "left", "0px"},
    {"animation: path 1s linear -0.25s paused", "left", "34.2322px"},
    {"animation: path 1s linear -0.75s paused", "left", "75px"},
    {"animation: to 0.1s linear -0.05s paused", "left", "78.5px"},
    {"animation: tint 1s linear -0.5s paused", "backgroundColor", "rgb(128, 0, 128)"},
    {"animation: fade 1s linear -0.25s paused", "opacity", "0.75"},
    {"animation: turn 1s linear -0.5s paused", "transform", "matrix(0, 1, -1, 0, 0, 0)"},
    {"animation: turn 1s ease -0.25s paused", "transform",
     "matrix(0.283481, 0.958978, -0.958978, 0.283481, 0, 0)"},
    {"animation: mixed 1s linear -0.5s paused", "transform",
     "matrix(0.707107, 0.707107, -0.707107, 0.707107, 50, 0)"},
    {"animation: shown 1s linear -0.1s paused", "visibility", "visible"},
    {"animation: align 1s linear -0.4s paused", "textAlign", "left"},
    {"animation: align 1s linear -0.6s paused", "textAlign", "right"},
    {"animation: stack 1s linear -0.26s paused", "zIndex", "3"},
    {"animation: ems 1s linear -0.5s paused", "left", "20px"},
    {"-webkit-animation: old 1s linear -0.5s paused", "transform", "matrix(2, 0, 0, 2, 0, 0)"},
    {"animation: nothing 1s linear -0.5s paused", "left", "7px"},
    {"animation: a 1s linear -0.5s paused, tint 1s linear -0.25s paused", "backgroundColor",
     "rgb(191, 0, 64)"},
    {"animation: a 1s linear -0.5s paused; left: 300px !important", "left", "300px"},
    {"animation: grow 1s linear -0.5s paused", "height", "100px"},
};

class CssAnimationProbeTest : public ::testing::TestWithParam<StyleRow> {};

} // namespace

TEST_P(CssAnimationProbeTest, ComputedStyleAnswersAsChromium)
{
    Testing::ManualClock clock;
    ProbeClient client;
    Page page(client, PageSettings{});
    page.load(StyleProbePage, "http://127.0.0.1/probe.html");
    clock.advanceAndRun(0.1);
    const StyleRow& row = GetParam();
    auto outcome =
        page.evaluate("computed(" + scriptLiteral(row.css) + ", " + scriptLiteral(row.property) + ")");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(sameAnswer(outcome.value, row.chromium))
        << row.css << " → " << row.property << ": " << outcome.value << ", Chromium " << row.chromium;
}

INSTANTIATE_TEST_SUITE_P(Rows, CssAnimationProbeTest, ::testing::ValuesIn(StyleRows),
                         [](const ::testing::TestParamInfo<StyleRow>& info) {
                             return "Row" + std::to_string(info.index);
                         });

namespace {

constexpr const char* HitProbePage = R"html(<!DOCTYPE html>
<html><body style="margin: 0">
<div id="outer" style="position: absolute; left: 50px; top: 50px; width: 200px; height: 100px; background: #ccc; transform: rotate(30deg)">
<div id="inner" style="position: absolute; left: 10px; top: 10px; width: 50px; height: 20px; background: #f00; transform: scale(2)"></div>
</div>
<div id="clip" style="position: absolute; left: 20px; top: 250px; width: 100px; height: 100px; overflow: hidden">
<div id="big" style="width: 50px; height: 50px; background: #0f0; transform: translateX(80px) scale(2)"></div>
</div>
<div id="flat" style="position: absolute; left: 200px; top: 300px; width: 50px; height: 50px; background: #00f; transform: scale(0)"></div>
<div id="skewed" style="position: absolute; left: 150px; top: 380px; width: 100px; height: 40px; background: #0ff; transform: skewX(45deg)"></div>
</body></html>)html";

struct HitRow {
    const char* expression;
    const char* chromium;
};

// Points inside a box's rotated or skewed shape but outside its box as laid out (and the other
// way round), within a clip and beside it, on a box flattened to nothing; client rects are the
// bounding boxes of what shows, offsets are not.
const HitRow HitRows[] = {
    {"document.elementFromPoint(150, 100).id", "outer"},
    {"document.elementFromPoint(200, 170).id", "outer"},
    {"document.elementFromPoint(245, 160).id", ""},
    {"document.elementFromPoint(70, 80).id", "outer"},
    {"document.elementFromPoint(55, 145).id", ""},
    {"document.elementFromPoint(110, 280).id", "big"},
    {"document.elementFromPoint(125, 280).id", ""},
    {"document.elementFromPoint(25, 255).id", "clip"},
    {"document.elementFromPoint(225, 325).id", ""},
    {"document.elementFromPoint(265, 385).id", ""},
    {"document.elementFromPoint(152, 415).id", ""},
    {"document.elementFromPoint(175, 415).id", "skewed"},
    {"JSON.stringify(document.getElementById('inner').getBoundingClientRect())",
     R"({"x":55.40707778930664,"y":-0.8012701869010925,"width":106.6025390625,"height":84.6410140991211,"top":-0.8012701869010925,"right":162.00961685180664,"bottom":83.83974391222,"left":55.40707778930664})"},
    {"JSON.stringify(document.getElementById('big').getBoundingClientRect())",
     R"({"x":75,"y":225,"width":100,"height":100,"top":225,"right":175,"bottom":325,"left":75})"},
    {"JSON.stringify(document.getElementById('flat').getBoundingClientRect())",
     R"({"x":225,"y":325,"width":0,"height":0,"top":325,"right":225,"bottom":325,"left":225})"},
    {"document.getElementById('inner').offsetWidth + ' ' + document.getElementById('inner').offsetHeight",
     "50 20"},
    {"document.getElementById('outer').getClientRects()[0].width", "223.205078125"},
};

} // namespace

TEST(TransformHitTesting, PointsAndRectsAnswerAsChromium)
{
    Testing::ManualClock clock;
    ProbeClient client;
    Page page(client, PageSettings{});
    page.load(HitProbePage, "http://127.0.0.1/hits.html");
    clock.advanceAndRun(0.1);
    for (const HitRow& row : HitRows) {
        auto outcome = page.evaluate(row.expression);
        ASSERT_TRUE(outcome.ok) << row.expression << ": " << outcome.error;
        EXPECT_TRUE(sameAnswer(outcome.value, row.chromium))
            << row.expression << ": " << outcome.value << ", Chromium " << row.chromium;
    }
}
