// The creative libraries as published, in kelmora-page as a developer looks at a creative alone:
// TweenMax tweens a box to its target on the page's animation frames, and Hammer.js recognises a
// tap and a swipe from the touch events the page sends itself; what they did shows in the boxes.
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
