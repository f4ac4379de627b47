// EaselJS 1.0.2 as its authors publish it draws a stage on a canvas in a page alone: a shape, a
// bitmap and a text, ticked by its Ticker on the page's animation frames for a second of the
// manual clock, show in the page's picture and read back through getImageData.
#include "platform/webkit/Page.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace WebKit;

namespace {

using EaselClient = TestPageClient;

} // namespace

TEST(CanvasEaselTest, AStageOfAShapeABitmapAndATextTicksIntoThePagesPicture)
{
    std::string library = KELMORA_NPM_DIR;
    library += "/easeljs-1.0.2/lib/easeljs.min.js";
    std::ifstream file(library, std::ios::binary);
    ASSERT_TRUE(file) << library << " is missing: run scripts/setup";
    Testing::ManualClock clock;
    EaselClient client;
    client.resources["http://127.0.0.1:8080/ads/easeljs.min.js"] =
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto picture = CoreGraphics::Image::fromPixels(20, 20, std::vector<uint32_t>(400, 0xff00c000), true);
    client.resources["http://127.0.0.1:8080/ads/logo.png"] = picture->pngData()->toString();
    // The library's start-up takes its time under the sanitizers on a busy machine.
    PageSettings settings;
    settings.limits.script.seconds = 20;
    Page page(client, settings);
    page.load("<html><body style=\"margin:0\"><canvas id=stage width=200 height=100></canvas>"
              "<script src=easeljs.min.js></script><script>"
              "var stage = new createjs.Stage('stage'), ticks = 0;"
              "var shape = new createjs.Shape();"
              "shape.graphics.beginFill('#ff8000').drawRect(0, 0, 40, 40);"
              "shape.x = 10; shape.y = 10;"
              "var bitmap = new createjs.Bitmap('logo.png'); bitmap.x = 100; bitmap.y = 10;"
              "var text = new createjs.Text('EASEL', 'bold 24px sans-serif', '#0000ff');"
              "text.x = 60; text.y = 60;"
              "stage.addChild(shape, bitmap, text);"
              "createjs.Ticker.timingMode = createjs.Ticker.RAF;"
              "createjs.Ticker.addEventListener('tick', function (event) {"
              "  ticks++; shape.x = Math.min(10 + ticks, 40); stage.update(event); });"
              "</script></body></html>",
              "http://127.0.0.1:8080/ads/easel.html");
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(30)));
    for (int frame = 0; frame < 60; ++frame)
        clock.advanceAndRun(1.0 / 60);
    auto read = [&](const std::string& source) {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    };
    EXPECT_GE(std::stoi(read("ticks")), 50) << "the Ticker ticks on the page's frames";
    EXPECT_EQ(read("shape.x"), "40");
    // The shape stands at 40,10 - 80,50 now: its centre reads its colour.
    EXPECT_EQ(read("Array.prototype.join.call("
                   "document.getElementById('stage').getContext('2d').getImageData(60, 30, 1, 1).data)"),
              "255,128,0,255");
    auto shown = page.picture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixel(60, 30), (CoreGraphics::Image::Pixel{255, 128, 0, 255})) << "the shape";
    EXPECT_EQ(shown->pixel(20, 30), (CoreGraphics::Image::Pixel{0, 0, 0, 0})) << "where it stood before";
    EXPECT_EQ(shown->pixel(110, 20), (CoreGraphics::Image::Pixel{0, 192, 0, 255})) << "the bitmap";
    int blue = 0;
    for (int y = 60; y < 90; ++y)
        for (int x = 60; x < 160; ++x)
            blue += shown->pixel(x, y).blue > 128;
    EXPECT_GT(blue, 200) << "the text";
    EXPECT_EQ(client.console, std::vector<std::string>{});
}
