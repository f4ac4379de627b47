// A page of 100 boxes animated by CSS keyframes, as a rich-media banner animates its pieces: each
// box (20 x 20, in ten colours) moves across the 320 x 480 view and turns, one @keyframes rule of a
// translation and a turn, linear and endless, each box with a duration and a negative delay of its
// own. Ours is the page host: the frames come sixty a second on a manual clock (so the figure is the
// work of a frame, not the wait for the next), and each frame the page's picture is painted into
// one image context. The baseline draws the same boxes at the same places with Cairo directly on an
// image surface of the same size, the background filled each frame as the page's is. Figures are
// the processor time of one frame in milliseconds, the median of 5 runs (--runs=N; at least 7 when
// a run is under a second) of --frames=N frames (120 by default), the sides taking turns. Both
// sides must show the same colour at the middle of box 0 after the same frame. Prints
//   BENCH webview_keyframes_animation ours=<ms> cairo=<ms> ratio=<ours/cairo> unit=ms boxes=100
//         ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"
#include "platform/foundation/SharedHeap.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Page.h"
#include "testing/ManualClock.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kBoxes = 100;
constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr double kSide = 20;
const unsigned kColours[] = {0xe6194b, 0x3cb44b, 0xffe119, 0x4363d8, 0xf58231,
                             0x911eb4, 0x46f0f0, 0xf032e6, 0xbcf60c, 0xfabebe};

// Box i: where it starts, its duration and its delay (negative: it starts part of the way on).
double startX(int i)
{
    return (i * 37) % 280;
}
double startY(int i)
{
    return (i * 53) % 200;
}
double duration(int i)
{
    return 1 + (i % 7) * 0.25;
}
double delay(int i)
{
    return -(i % 11) * 0.1;
}

// The keyframes: from no translation and no turn to translate(20px, 240px) and a whole turn.
constexpr double kTravelX = 20;
constexpr double kTravelY = 240;

std::string animationPage()
{
    std::string boxes;
    for (int i = 0; i < kBoxes; ++i) {
        char box[256];
        std::snprintf(
            box, sizeof box,
            "<div style=\"left:%gpx;top:%gpx;background:#%06x;animation:move %gs linear %gs infinite\">"
            "</div>",
            startX(i), startY(i), kColours[i % 10], duration(i), delay(i));
        boxes += box;
    }
    return "<html><head><style>body { margin: 0; background: #fff }"
           "div { position: absolute; width: 20px; height: 20px }"
           "@keyframes move { from { transform: translate(0, 0) rotate(0deg) }"
           " to { transform: translate(20px, 240px) rotate(360deg) } }</style></head><body>" +
           boxes + "</body></html>";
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

// Where box i stands `seconds` into its animation: how far through it and its turn.
double progress(int i, double seconds)
{
    double at = (seconds - delay(i)) / duration(i);
    return at - std::floor(at);
}

// The middle of box 0 after `frames` frames, and its colour as "r,g,b".
std::pair<int, int> middleOfBoxZero(int frames)
{
    double p = progress(0, frames / 60.0);
    return {int(startX(0) + kSide / 2 + kTravelX * p), int(startY(0) + kSide / 2 + kTravelY * p)};
}

std::string colourText(uint8_t red, uint8_t green, uint8_t blue)
{
    return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
}

// Ours: `frames` frames of the page's animation, each painted; the processor time of one, in
// milliseconds.
double oursFrameMs(int frames, std::string& middle)
{
    Testing::ManualClock clock;
    Client client;
    WebKit::Page page(client, WebKit::PageSettings{});
    page.load(animationPage(), "http://127.0.0.1/keyframes.html");
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); });
    auto context = CoreGraphics::Context::create({kWidth, kHeight}, 1);
    page.paint(*context); // the animations start with the first picture
    double start = Bench::threadCpuSeconds();
    for (int f = 0; f < frames; ++f) {
        clock.advanceAndRun(1.0 / 60);
        page.paint(*context);
    }
    double seconds = Bench::threadCpuSeconds() - start;
    CoreGraphics::Image image = context->bitmapImage();
    auto [x, y] = middleOfBoxZero(frames);
    auto pixel = image.pixel(x, y);
    middle = colourText(pixel.red, pixel.green, pixel.blue);
    return seconds * 1e3 / frames;
}

void drawFrame(cairo_t* cr, int f)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < kBoxes; ++i) {
        unsigned colour = kColours[i % 10];
        cairo_set_source_rgb(cr, (colour >> 16) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                             (colour & 0xff) / 255.0);
        double p = progress(i, f / 60.0);
        cairo_save(cr);
        // About the box's middle: its place, the translation so far, then the turn.
        cairo_translate(cr, startX(i) + kSide / 2 + kTravelX * p, startY(i) + kSide / 2 + kTravelY * p);
        cairo_rotate(cr, 2 * M_PI * p);
        cairo_rectangle(cr, -kSide / 2, -kSide / 2, kSide, kSide);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

double cairoFrameMs(int frames, std::string& middle)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    drawFrame(cr, 0);
    double start = Bench::threadCpuSeconds();
    for (int f = 1; f <= frames; ++f)
        drawFrame(cr, f);
    double seconds = Bench::threadCpuSeconds() - start;
    cairo_surface_flush(surface);
    auto [x, y] = middleOfBoxZero(frames);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    middle = colourText(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel));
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

    std::string oursMiddle, cairoMiddle;
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return oursFrameMs(frames, oursMiddle); },
        [&] { return cairoFrameMs(frames, cairoMiddle); }, 1e-3 * 20);
    if (oursMiddle != cairoMiddle) {
        std::fprintf(stderr, "keyframes animation: the sides differ at box 0: ours %s, cairo %s\n",
                     oursMiddle.c_str(), cairoMiddle.c_str());
        return 1;
    }
    Bench::report({.name = "webview_keyframes_animation",
                   .baselineName = "cairo",
                   .unit = "ms",
                   .extras = {{"boxes", kBoxes}}},
                  comparison);
    return 0;
}
