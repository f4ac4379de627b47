// A canvas animation as a rich-media banner runs one: 200 shapes (circles, rectangles and turned
// squares in ten colours, at 0.8 alpha) moving over a 320 x 480 canvas, the canvas cleared and
// every shape drawn again each frame. Ours is the page host: the page's script draws each frame
// in a requestAnimationFrame callback through the canvas's 2D context, the frames coming sixty a
// second on a manual clock (so the figure is the work of a frame, not the wait for the next).
// The baseline draws the same shapes at the same places with Cairo directly on an image surface
// of the same size. Figures are the processor time of one frame in milliseconds, the median of 5
// runs (--runs=N; at least 7 when a run is under a second) of --frames=N frames (120 by
// default), the sides taking turns. Both sides must leave the same bitmap (within antialiasing)
// after the same frame. Prints
//   BENCH webview_canvas_animation ours=<ms> cairo=<ms> ratio=<ours/cairo> unit=ms
//         shapes=200 ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"
#include "platform/foundation/SharedHeap.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"
#include "testing/ManualClock.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kShapes = 200;
constexpr int kWidth = 320;
constexpr int kHeight = 480;
const unsigned kColours[] = {0xe6194b, 0x3cb44b, 0xffe119, 0x4363d8, 0xf58231,
                             0x911eb4, 0x46f0f0, 0xf032e6, 0xbcf60c, 0xfabebe};

// Where shape i stands in frame f, and how far it has turned: the same sums on both sides.
constexpr const char* kPlacement = R"js(
function placeX(i, f) { return (i * 37 + f * (1 + i % 5)) % 320; }
function placeY(i, f) { return (i * 53 + f * (1 + i % 3)) % 480; }
function turn(i, f) { return (i + f) * 0.05; }
)js";

double placeX(int i, int f)
{
    return (i * 37 + f * (1 + i % 5)) % kWidth;
}
double placeY(int i, int f)
{
    return (i * 53 + f * (1 + i % 3)) % kHeight;
}
double turn(int i, int f)
{
    return (i + f) * 0.05;
}

std::string animationPage()
{
    std::string colours;
    for (unsigned colour : kColours) {
        char text[16];
        std::snprintf(text, sizeof text, "'#%06x',", colour);
        colours += text;
    }
    return "<html><body style=\"margin:0\"><canvas id=c width=320 height=480></canvas><script>" +
           std::string(kPlacement) + "var colours = [" + colours +
           "], frames = 0, x = document.getElementById('c').getContext('2d');"
           "function frame() {"
           "  var f = frames++; x.clearRect(0, 0, 320, 480); x.globalAlpha = 0.8;"
           "  for (var i = 0; i < 200; i++) {"
           "    x.fillStyle = colours[i % 10]; var px = placeX(i, f), py = placeY(i, f);"
           "    if (i % 3 == 0) { x.beginPath(); x.arc(px, py, 12, 0, Math.PI * 2); x.fill(); }"
           "    else if (i % 3 == 1) x.fillRect(px - 12, py - 8, 24, 16);"
           "    else { x.save(); x.translate(px, py); x.rotate(turn(i, f)); x.fillRect(-10, -10, 20, 20);"
           "           x.restore(); }"
           "  }"
           "  requestAnimationFrame(frame);"
           "}"
           "requestAnimationFrame(frame);"
           "</script></body></html>";
}

class Client final : public WebKit::PageClient {
public:
    void pageRequestsNavigation(WebKit::Page&, const std::string&, WebKit::NavigationType, bool,
                                bool) override
    {
    }
    void pageRequestsFrameLoad(WebKit::Page&, WebKit::Element&, const std::string&) override {}
    void pageFetches(WebKit::Page&, const std::string&,
                     std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
};

// Ours: `frames` frames of the page's animation; the processor time of one, in milliseconds.
double oursFrameMs(int frames, std::string& lastPixel)
{
    Testing::ManualClock clock;
    Client client;
    WebKit::Page page(client, WebKit::PageSettings{});
    page.load(animationPage(), "http://127.0.0.1/canvas.html");
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); });
    clock.advanceAndRun(1.0 / 60); // the first frame: its callback's start-up is not the animation's
    int before = std::stoi(page.evaluate("frames").value);
    double start = Bench::threadCpuSeconds();
    for (int f = 0; f < frames; ++f)
        clock.advanceAndRun(1.0 / 60);
    double seconds = Bench::threadCpuSeconds() - start;
    int drawn = std::stoi(page.evaluate("frames").value) - before;
    if (drawn != frames) {
        std::fprintf(stderr, "canvas animation: %d frames drawn of %d\n", drawn, frames);
        std::exit(1);
    }
    lastPixel = page.evaluate("frames + ':' + Array.prototype.join.call(x.getImageData(" +
                              std::to_string(int(placeX(0, frames))) + ", " +
                              std::to_string(int(placeY(0, frames))) + ", 1, 1).data)")
                    .value;
    return seconds * 1e3 / frames;
}

void drawFrame(cairo_t* cr, int f)
{
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    for (int i = 0; i < kShapes; ++i) {
        unsigned colour = kColours[i % 10];
        cairo_set_source_rgba(cr, (colour >> 16) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                              (colour & 0xff) / 255.0, 0.8);
        double x = placeX(i, f), y = placeY(i, f);
        if (i % 3 == 0) {
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 12, 0, M_PI * 2);
            cairo_fill(cr);
        } else if (i % 3 == 1) {
            cairo_rectangle(cr, x - 12, y - 8, 24, 16);
            cairo_fill(cr);
        } else {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, turn(i, f));
            cairo_rectangle(cr, -10, -10, 20, 20);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
}

double cairoFrameMs(int frames, std::string& lastPixel)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    drawFrame(cr, 0);
    double start = Bench::threadCpuSeconds();
    for (int f = 1; f <= frames; ++f)
        drawFrame(cr, f);
    double seconds = Bench::threadCpuSeconds() - start;
    cairo_surface_flush(surface);
    // The pixel as getImageData gives it: unpremultiplied RGBA.
    const auto* row = cairo_image_surface_get_data(surface) +
                      int(placeY(0, frames)) * cairo_image_surface_get_stride(surface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[int(placeX(0, frames))];
    unsigned alpha = pixel >> 24;
    auto channel = [&](int shift) {
        unsigned value = (pixel >> shift) & 0xff;
        return alpha ? std::to_string((value * 255 + alpha / 2) / alpha) : std::string("0");
    };
    lastPixel = std::to_string(frames + 1) + ":" + channel(16) + "," + channel(8) + "," + channel(0) + "," +
                std::to_string(alpha);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return seconds * 1e3 / frames;
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int frames = int(arguments.integer("frames", 120, 10, "frames drawn a run"));
    arguments.check();

    std::string oursPixel, cairoPixel;
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return oursFrameMs(frames, oursPixel); },
        [&] { return cairoFrameMs(frames, cairoPixel); }, 1e-3 * 20);
    if (oursPixel != cairoPixel) {
        std::fprintf(stderr, "canvas animation: the sides differ at shape 0: ours %s, cairo %s\n",
                     oursPixel.c_str(), cairoPixel.c_str());
        return 1;
    }
    Bench::report({.name = "webview_canvas_animation",
                   .baselineName = "cairo",
                   .unit = "ms",
                   .extras = {{"shapes", kShapes}}},
                  comparison);
    return 0;
}
