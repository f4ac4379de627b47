// What five hundred small SVG icons cost the page host, against librsvg drawing the same icons
// alone. Ours: a page of a frame tree whose 500 <img> elements name icons of their own addresses
// (20 x 20 circles, served from memory) is loaded and painted as a phone's web view paints it
// (320 x 480 at scale 2, each icon shown at 10 x 10), paint after paint as the page asks, until
// every icon shows: each icon read and drawn off the main thread, in the page's line of the SVG
// queue. The baseline: librsvg reads each icon's text and draws it at the size shown (20 x 20
// device pixels) into a bitmap of its own, one after the other, on one thread, the least any
// page host showing them must do. Figures are the median of 7 runs at least (--runs=N), the sides
// taking turns, in milliseconds. Prints
//   BENCH webview_svg ours=<ms> librsvg=<ms> ratio=<ours/baseline> unit=ms peak_rss_mb=<n>
//         ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"
#include "bench/webview/ShownPage.h"
#include "platform/foundation/SharedHeap.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr int Icons = 500;

std::string icon(int i)
{
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02x%02x40", (i * 37) % 200, 120 + i % 100);
    return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                       "<circle cx='10' cy='10' r='10' fill='") +
           fill + "'/></svg>";
}

void check(bool good, const char* what)
{
    if (!good) {
        std::fprintf(stderr, "webview_svg: %s\n", what);
        std::exit(1);
    }
}

double ours(const std::map<std::string, std::string>& resources, const std::string& html)
{
    auto start = Bench::SteadyClock::now();
    BenchPages::ShownPage shown(resources, html);
    for (int paints = 0;; ++paints) {
        const int displays = shown.displays();
        auto picture = shown.paint();
        int painted = 0;
        for (int i = 0; i < Icons; ++i)
            painted += picture.pixel((i % 32) * 20 + 10, (i / 32) * 20 + 10).alpha == 255 &&
                       picture.pixel((i % 32) * 20 + 10, (i / 32) * 20 + 10).blue == 0x40;
        if (painted == Icons)
            break;
        check(paints < 1000, "the icons never all showed");
        shown.awaitDisplay(displays);
    }
    check(shown.stopped().empty(), "the page was stopped");
    return Bench::seconds(start) * 1e3;
}

double librsvg(const std::map<std::string, std::string>& resources)
{
    auto start = Bench::SteadyClock::now();
    for (const auto& [url, text] : resources) {
        RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()),
                                                       gsize(text.size()), nullptr);
        check(handle != nullptr, "an icon did not read");
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
        cairo_t* cairo = cairo_create(surface);
        RsvgRectangle viewport{0, 0, 20, 20};
        check(rsvg_handle_render_document(handle, cairo, &viewport, nullptr), "an icon did not draw");
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
    return Bench::seconds(start) * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    arguments.check();

    std::map<std::string, std::string> resources;
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < Icons; ++i) {
        const std::string name = "i" + std::to_string(i) + ".svg";
        resources[std::string(BenchPages::Base) + name] = icon(i);
        html += "<img src=" + name +
                " style='position:absolute; width:10px; height:10px; left:" + std::to_string(i % 32 * 10) +
                "px; top:" + std::to_string(i / 32 * 10) + "px'>";
    }
    html += "</body>";
    Bench::resetPeakMemory();
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return ours(resources, html); }, [&] { return librsvg(resources); });
    Bench::report(
        {.name = "webview_svg", .baselineName = "librsvg", .unit = "ms", .peakRssMb = Bench::peakMemoryMb()},
        comparison);
    return 0;
}
