// Pages of large pictures in the kelmora-page program, as a user runs it: a full-screen carousel
// as agencies ship it (six phone-sized slides that the page shows one at a time) and a page of
// twenty pictures of 4000 x 4000 pixels in 46 KB each shown at 16 x 16 load, run and are painted,
// the program's peak memory bounded (its own high-water mark, read once it has ended).
#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "testing/HostileImages.h"
#include "testing/MemoryPeak.h"
#include "testing/PhoneCarousel.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace PageToolPicturesTesting {

void write(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(Foundation::Data::fromString(bytes).writeToFile(path, true)) << path;
}

// The largest resident size of the children this process has waited for, in megabytes.
double childrenPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024;
}

struct SnapshotRun {
    PageTesting::PageRun page;
    double seconds;
    std::optional<CoreGraphics::Image> picture;
};

SnapshotRun runWithSnapshot(const std::string& folder)
{
    const std::string png = folder + "/shot.png";
    const auto began = std::chrono::steady_clock::now();
    SnapshotRun run{PageTesting::runPage({folder + "/page.html", "--snapshot", png}), 0, std::nullopt};
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (auto bytes = Foundation::Data::contentsOfFile(png))
        run.picture = CoreGraphics::Image::fromPNGData(*bytes);
    return run;
}

// The carousel goes through its slides on a timer, stopping at the last; the program loads it,
// runs it and paints the last slide.
TEST(PageToolPictures, ACarouselOfPhoneSizedSlidesRunsAndShowsItsLastSlide)
{
    for (bool pngs : {false, true}) {
        const auto& slides = pngs ? Testing::PhoneCarousel::pngs() : Testing::PhoneCarousel::mixed();
        const char* name = pngs ? "six PNGs" : "photos and PNGs";
        SCOPED_TRACE(name);
        const std::string folder = Testing::TestEnvironment::makeTempDir(pngs ? "pngs" : "mixed");
        for (size_t i = 0; i < slides.size(); ++i)
            write(folder + "/slide" + std::to_string(i) + ".png", slides[i].bytes);
        // A file is known as a picture by its name (a JPEG among them is told by its signature).
        write(folder + "/page.html", Testing::PhoneCarousel::page("slide", slides.size(), ".png") +
                                         "<script>var next = setInterval(function () {"
                                         " if (carousel.current + 1 == " +
                                         std::to_string(slides.size()) +
                                         ") return clearInterval(next);"
                                         " carousel.show(carousel.current + 1); }, 60);</script>");
        SnapshotRun run = runWithSnapshot(folder);
        std::printf("kelmora-page, a carousel of %s: status %d in %.1f s, peak %.0f MB\n", name,
                    run.page.status, run.seconds, childrenPeakMb());
        ASSERT_EQ(run.page.status, 0) << run.page.err;
        ASSERT_TRUE(run.picture);
        const auto centre = run.picture->pixel(run.picture->width() / 2, run.picture->height() / 2);
        EXPECT_TRUE(Testing::PhoneCarousel::shows(*run.picture, slides.back()))
            << "the centre is " << int(centre.red) << " " << int(centre.green) << " " << int(centre.blue)
            << " " << int(centre.alpha) << ", the last slide's " << int(slides.back().red) << " "
            << int(slides.back().green) << " " << int(slides.back().blue);
        EXPECT_LT(childrenPeakMb(), 200 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
}

// Twenty pictures that are huge as pixels and small as bytes, shown small: the program ends in a
// few seconds having painted them, its peak bounded.
TEST(PageToolPictures, TwentyHugePicturesShownSmallEndSoonWithTheirPeakBounded)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("huge");
    std::string html = "<body style='margin:0'>";
    const std::string huge = Testing::HostileImages::solidPng(4000, 4000, 10, 200, 40);
    for (int i = 0; i < 20; ++i) {
        write(folder + "/huge" + std::to_string(i) + ".png", huge);
        html += "<img src=huge" + std::to_string(i) + ".png width=16 height=16>";
    }
    write(folder + "/page.html", html + "</body>");
    SnapshotRun run = runWithSnapshot(folder);
    std::printf(
        "kelmora-page, twenty pictures of 4000 x 4000 shown at 16 x 16: status %d in %.1f s, peak %.0f MB\n",
        run.page.status, run.seconds, childrenPeakMb());
    ASSERT_EQ(run.page.status, 0) << run.page.err;
    ASSERT_TRUE(run.picture);
    EXPECT_EQ(run.picture->pixel(8, 8).green, 200) << "the first picture is painted";
    EXPECT_LT(childrenPeakMb(), 250 + Testing::MemoryPeak::allocatorAllowanceMb());
    EXPECT_LT(run.seconds, 60) << "a bound for a busy machine under the sanitizers; a few seconds alone";
}

} // namespace PageToolPicturesTesting
