// What showing pictures costs the page host, in time and memory, against the bare libraries doing
// the least the same sight needs. Two pages, each loaded into a page of a frame tree (its pictures
// served from memory) and painted as a phone's web view paints it (320 x 480 at scale 2):
//   - a full-screen carousel as agencies ship it: six phone-sized slides (1242 x 2208 and
//     1125 x 2436, JPEGs and PNGs), each shown in turn and painted; the baseline decodes each
//     slide whole (libpng, libjpeg) and draws it into the view's bitmap (Cairo), what a page host
//     that decodes pictures as they come does;
//   - twenty pictures of 4000 x 4000 pixels in 46 KB each shown at 16 x 16, painted until all
//     show; the baseline reads each one's rows with libpng alone and keeps none, the least any
//     reader of them must do.
// Figures are the median of 3 runs (--runs=N), the sides taking turns, in milliseconds, with each
// side's peak of anonymous memory above what the process held before it. Prints
//   BENCH webview_pictures_carousel ours=<ms> whole_decode=<ms> ratio=<ours/baseline> unit=ms
//         peak_rss_mb=<ours> baseline_peak_mb=<n> ratio_min=<r> ratio_max=<r>
//   BENCH webview_pictures_huge ours=<ms> libpng_rows=<ms> ratio=<ours/baseline> unit=ms
//         peak_rss_mb=<ours> baseline_peak_mb=<n> ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"
#include "bench/webview/ShownPage.h"
#include "platform/foundation/SharedHeap.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "testing/HostileImages.h"
#include "testing/PhoneCarousel.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchPages::Base;
using BenchPages::ShownPage;

void check(bool good, const char* what)
{
    if (!good) {
        std::fprintf(stderr, "webview_pictures: %s\n", what);
        std::exit(1);
    }
}

// The carousel: each slide shown and painted in turn.
double carouselOurs(const std::vector<Testing::PhoneCarousel::Slide>& slides)
{
    auto start = Bench::SteadyClock::now();
    std::map<std::string, std::string> resources;
    for (size_t i = 0; i < slides.size(); ++i)
        resources[std::string(Base) + "slide" + std::to_string(i)] = slides[i].bytes;
    ShownPage shown(resources, Testing::PhoneCarousel::page("slide", slides.size()));
    for (size_t i = 0; i < slides.size(); ++i) {
        shown.page().evaluate(Testing::PhoneCarousel::show(i));
        check(Testing::PhoneCarousel::shows(shown.paint(), slides[i]), "a slide did not show");
    }
    check(shown.stopped().empty(), "the carousel was stopped");
    return Bench::seconds(start) * 1e3;
}

double carouselWhole(const std::vector<Testing::PhoneCarousel::Slide>& slides)
{
    auto start = Bench::SteadyClock::now();
    std::vector<CoreGraphics::Image> decoded;
    for (const auto& slide : slides) {
        auto image = CoreGraphics::Image::fromData(Foundation::Data::fromString(slide.bytes));
        check(image.has_value(), "a slide did not decode");
        decoded.push_back(std::move(*image));
    }
    for (size_t i = 0; i < decoded.size(); ++i) {
        auto context = CoreGraphics::Context::create({320, 480}, 2);
        context->translateCTM(0, 480);
        context->scaleCTM(1, -1);
        context->drawImage({0, 0, 320, 480}, decoded[i]);
        check(Testing::PhoneCarousel::shows(context->bitmapImage(), slides[i]), "a slide did not draw");
    }
    return Bench::seconds(start) * 1e3;
}

std::map<std::string, std::string> hugePictures(std::string& html)
{
    std::map<std::string, std::string> resources;
    html = "<body style='margin:0'>";
    const std::string huge = Testing::HostileImages::solidPng(4000, 4000, 10, 200, 40);
    for (int i = 0; i < 20; ++i) {
        resources[std::string(Base) + "huge" + std::to_string(i) + ".png"] = huge;
        html += "<img src=huge" + std::to_string(i) + ".png width=16 height=16>";
    }
    return resources;
}

double hugeOurs(const std::map<std::string, std::string>& resources, const std::string& html)
{
    auto start = Bench::SteadyClock::now();
    ShownPage shown(resources, html);
    for (int paints = 0;; ++paints) {
        const int displays = shown.displays();
        auto picture = shown.paint();
        int painted = 0;
        for (int i = 0; i < 20; ++i)
            painted += picture.pixel(i * 32 + 16, 16).green == 200;
        if (painted == 20)
            break;
        check(paints < 40, "the pictures never all showed");
        shown.awaitDisplay(displays);
    }
    return Bench::seconds(start) * 1e3;
}

struct PngSource {
    const std::string* bytes;
    size_t offset = 0;
};

void readPng(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->offset)
        png_error(png, "truncated");
    std::copy_n(source->bytes->data() + source->offset, length, reinterpret_cast<char*>(out));
    source->offset += length;
}

// Reads every row of each picture with libpng, keeping none.
double hugeRows(const std::map<std::string, std::string>& resources)
{
    auto start = Bench::SteadyClock::now();
    for (const auto& [url, bytes] : resources) {
        PngSource source{&bytes};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &source, readPng);
        png_read_info(png, info);
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
            png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
    }
    return Bench::seconds(start) * 1e3;
}

// Runs the sides in turns, each side's peak of anonymous memory kept (the highest of its runs).
Bench::Comparison compareWithPeaks(int runs, const std::function<double()>& ours,
                                   const std::function<double()>& baseline, double& oursPeak,
                                   double& baselinePeak)
{
    auto measured = [](const std::function<double()>& side, double& peak) {
        return [&side, &peak] {
            Bench::AnonymousPeak sampler;
            double ms = side();
            peak = std::max(peak, sampler.peakMb() - sampler.startMb());
            return ms;
        };
    };
    return Bench::compare(runs, measured(ours, oursPeak), measured(baseline, baselinePeak), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(3);
    arguments.check();

    const auto& slides = Testing::PhoneCarousel::mixed();
    double oursPeak = 0, baselinePeak = 0;
    Bench::Comparison carousel = compareWithPeaks(
        runs, [&] { return carouselOurs(slides); }, [&] { return carouselWhole(slides); }, oursPeak,
        baselinePeak);
    Bench::report({.name = "webview_pictures_carousel",
                   .baselineName = "whole_decode",
                   .unit = "ms",
                   .peakRssMb = oursPeak,
                   .extras = {{"baseline_peak_mb", baselinePeak}}},
                  carousel);

    std::string html;
    const auto resources = hugePictures(html);
    oursPeak = baselinePeak = 0;
    Bench::Comparison huge = compareWithPeaks(
        runs, [&] { return hugeOurs(resources, html); }, [&] { return hugeRows(resources); }, oursPeak,
        baselinePeak);
    Bench::report({.name = "webview_pictures_huge",
                   .baselineName = "libpng_rows",
                   .unit = "ms",
                   .peakRssMb = oursPeak,
                   .extras = {{"baseline_peak_mb", baselinePeak}}},
                  huge);
    return 0;
}
