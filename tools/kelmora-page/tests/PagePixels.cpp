#include "PagePixels.h"

#include "PageBoxes.h"
#include "platform/foundation/Data.h"
#include "testing/TestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace PageTesting {

std::optional<CoreGraphics::Image> readPng(const std::string& path)
{
    auto bytes = Foundation::Data::contentsOfFile(path);
    return bytes ? CoreGraphics::Image::fromPNGData(*bytes) : std::nullopt;
}

::testing::AssertionResult alike(const CoreGraphics::Image& ours, const CoreGraphics::Image& theirs)
{
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return ::testing::AssertionFailure() << ours.width() << " x " << ours.height() << ", not "
                                             << theirs.width() << " x " << theirs.height();
    size_t differing = 0;
    double total = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const auto a = ours.pixel(x, y), b = theirs.pixel(x, y);
            const int most =
                std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
            total += most;
            if (most > 40)
                ++differing;
        }
    const double pixels = double(ours.width()) * ours.height();
    const double share = differing / pixels, mean = total / pixels;
    std::printf("%.2f%% of the pixels differ by more than 40, %.2f on average\n", 100 * share, mean);
    if (share <= 0.015 && mean <= 2.5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << 100 * share << "% of the pixels differ by more than 40 (1.5% may), " << mean
           << " on average (2.5 may)";
}

::testing::AssertionResult snapshotMatchesChromium(const std::string& name,
                                                   const std::vector<std::string>& options)
{
    const std::string shot = Testing::TestEnvironment::makeTempDir("pixels") + "/shot.png";
    std::vector<std::string> arguments{fixture(name + ".html")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--snapshot", shot});
    const PageRun run = runPage(arguments);
    if (run.status != 0)
        return ::testing::AssertionFailure() << "kelmora-page ended with " << run.status << ": " << run.err;
    auto ours = readPng(shot);
    auto chromium = readPng(fixture(name + ".chromium.png"));
    if (!ours || !chromium)
        return ::testing::AssertionFailure() << (ours ? "no reference picture" : "no snapshot");
    return alike(*ours, *chromium);
}

} // namespace PageTesting
