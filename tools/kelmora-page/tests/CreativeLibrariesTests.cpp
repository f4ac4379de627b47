// The creative libraries as published, in kelmora-page as a developer looks at a creative alone:
// TweenMax tweens a box to its target on the page's animation frames, and Hammer.js recognises a
// tap and a swipe from the touch events the page sends itself; what they did shows in the boxes.
// A TweenMax banner that turns and scales its logo and call to action, and a Hammer.js gallery
// whose strip a swipe moves, move them by transforms: their boxes read as headless Chromium's
// getBoundingClientRect reads them (scripts/chromium-boxes on the same page, the library beside
// it; TweenMax ticks on timers there, since a headless Chromium draws no frames on its own).
#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A folder with `page` as page.html beside the library at `library` (under the npm folder).
std::string creativeFolder(const std::string& name, const std::string& library, const std::string& page)
{
    std::string folder = Testing::TestEnvironment::makeTempDir(name);
    std::filesystem::path from = std::filesystem::path(KELMORA_NPM_DIR) / library;
    std::error_code failed;
    std::filesystem::copy_file(from, folder + "/" + from.filename().string(), failed);
    EXPECT_FALSE(failed) << from << ": run scripts/setup";
    EXPECT_TRUE(Foundation::Data::fromString(page).writeToFile(folder + "/page.html", true));
    return folder + "/page.html";
}

} // namespace

TEST(CreativeLibrariesTest, TweenMaxTweensABoxToItsTargetInKelmoraPage)
{
    std::string page = creativeFolder(
        "tween", "gsap-2.1.3/src/minified/TweenMax.min.js",
        "<!DOCTYPE html><html><body><div id=\"box\" style=\"position:absolute;left:0;top:0;width:10px;"
        "height:10px\"></div><script src=\"TweenMax.min.js\"></script><script>"
        "TweenLite.lagSmoothing(0); TweenLite.to(document.getElementById('box'), 0.3, {left: 200});"
        "</script></body></html>");
    EXPECT_TRUE(PageTesting::boxesMatch(page, 320, 480, {{"box", 200, 0, 10, 10}}));
}

TEST(CreativeLibrariesTest, HammerRecognisesATapAndASwipeInKelmoraPage)
{
    std::string page = creativeFolder(
        "gestures", "hammerjs-2.0.8/hammer.js",
        "<!DOCTYPE html><html><body style=\"margin:0\"><div id=\"area\" style=\"height:200px\"></div>"
        "<div id=\"tapped\" style=\"height:1px;width:0\"></div><div id=\"swiped\" "
        "style=\"height:1px;width:0\">"
        "</div><script src=\"hammer.js\"></script><script>"
        "var area = document.getElementById('area'), t = 0;"
        "var hammer = new Hammer(area);"
        "hammer.on('tap', function () { document.getElementById('tapped').style.width = '50px'; });"
        "hammer.on('swipeleft', function () { document.getElementById('swiped').style.width = '70px'; });"
        "function touch(type, x, y) { var e = document.createEvent('Event'); e.initEvent(type, true, true);"
        "  var point = {identifier: 0, target: area, clientX: x, clientY: y, pageX: x, pageY: y};"
        "  e.changedTouches = [point]; e.touches = e.targetTouches = type == 'touchend' ? [] : [point];"
        "  area.dispatchEvent(e); }"
        "touch('touchstart', 100, 100); touch('touchend', 100, 100);"
        "setTimeout(function () { touch('touchstart', 250, 100);"
        "  for (var x = 230; x >= 50; x -= 20) touch('touchmove', x, 101); touch('touchend', 50, 101); }, "
        "400);"
        "</script></body></html>");
    EXPECT_TRUE(PageTesting::boxesMatch(
        page, 320, 480, {{"area", 0, 0, 320, 200}, {"tapped", 0, 200, 50, 1}, {"swiped", 0, 201, 70, 1}}));
}

TEST(CreativeLibrariesTest, ATweenMaxBannersBoxesReadAsChromiums)
{
    std::string page = creativeFolder(
        "banner", "gsap-2.1.3/src/minified/TweenMax.min.js",
        "<!DOCTYPE html><html><body style=\"margin:0\"><div id=\"banner\" "
        "style=\"position:relative;width:320px;"
        "height:50px;overflow:hidden;background:#123\"><div id=\"logo\" style=\"position:absolute;left:10px;"
        "top:10px;width:40px;height:30px;background:#f80\"></div><div id=\"cta\" style=\"position:absolute;"
        "left:220px;top:10px;width:90px;height:30px;background:#0c6\"></div></div>"
        "<script src=\"TweenMax.min.js\"></script><script>TweenLite.lagSmoothing(0);"
        "TweenLite.ticker.useRAF(false);"
        "TweenMax.to('#logo', 0.3, {x: 60, y: -20, rotation: 30, scale: 1.5});"
        "TweenMax.fromTo('#cta', 0.3, {scale: 0, rotation: 0}, {scale: 0.8, rotation: -10, x: -5});"
        "</script></body></html>");
    EXPECT_TRUE(PageTesting::boxesMatch(page, 320, 480,
                                        {{"banner", 0, 0, 320, 50},
                                         {"logo", 52.769550, -29.485250, 74.460907, 68.970497},
                                         {"cta", 222.463547, 6.931450, 75.072891, 36.137100}},
                                        0.001));
}

TEST(CreativeLibrariesTest, AHammerGallerysStripReadsAsChromiumsAfterASwipe)
{
    std::string page = creativeFolder(
        "gallery", "hammerjs-2.0.8/hammer.js",
        "<!DOCTYPE html><html><body style=\"margin:0\"><div id=\"gallery\" style=\"position:relative;"
        "width:320px;height:200px;overflow:hidden\"><div id=\"strip\" style=\"position:absolute;left:0;top:0;"
        "width:960px;height:200px\"><div id=\"one\" style=\"position:absolute;left:0;top:0;width:320px;"
        "height:200px;background:#c33\"></div><div id=\"two\" style=\"position:absolute;left:320px;top:0;"
        "width:320px;height:200px;background:#3c3\"></div><div id=\"three\" style=\"position:absolute;"
        "left:640px;top:0;width:320px;height:200px;background:#33c\"></div></div></div>"
        "<script src=\"hammer.js\"></script><script>"
        "var strip = document.getElementById('strip'), index = 0;"
        "new Hammer(document.getElementById('gallery')).on('swipeleft swiperight', function (e) {"
        "  index = Math.max(0, Math.min(2, index + (e.type == 'swipeleft' ? 1 : -1)));"
        "  strip.style.webkitTransform = strip.style.transform = 'translateX(' + (-320 * index) + 'px)'; });"
        // A person's swipe to the left: the view's touches, or pointer events where it has no touches.
        "function send(type, x, y) { var target = document.getElementById('one');"
        "  if ('ontouchstart' in window) { var e = document.createEvent('Event'); e.initEvent('touch' + type,"
        "    true, true); var point = {identifier: 0, target: target, clientX: x, clientY: y, pageX: x, "
        "pageY: y};"
        "    e.changedTouches = [point]; e.touches = e.targetTouches = type == 'end' ? [] : [point];"
        "    target.dispatchEvent(e);"
        "  } else { target.dispatchEvent(new PointerEvent('pointer' + (type == 'start' ? 'down' : type == "
        "'end'"
        "    ? 'up' : 'move'), {pointerId: 1, pointerType: 'touch', isPrimary: true, clientX: x, clientY: y,"
        "    bubbles: true, buttons: type == 'end' ? 0 : 1})); } }"
        "setTimeout(function () { send('start', 280, 100);"
        "  for (var x = 260; x >= 60; x -= 20) send('move', x, 100); send('end', 60, 100); }, 200);"
        "</script></body></html>");
    EXPECT_TRUE(PageTesting::boxesMatch(page, 320, 480,
                                        {{"gallery", 0, 0, 320, 200},
                                         {"strip", -320, 0, 960, 200},
                                         {"one", -320, 0, 320, 200},
                                         {"two", 0, 0, 320, 200},
                                         {"three", 320, 0, 320, 200}}));
}
