// Pictures compared pixel by pixel with a reference (what headless Chromium drew of the same page,
// kept beside the page): alike but for antialiasing and text rasterising, few pixels differing by
// more than a little and those by edges' worth. Header-only: only the tests that draw link the
// graphics library.
//
//     auto ours = Testing::readPng(shot), chromium = Testing::readPng(reference);
//     EXPECT_TRUE(Testing::picturesAlike(*ours, *chromium));
#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Testing {

inline std::optional<CoreGraphics::Image> readPng(const std::string& path)
{
    auto bytes = Foundation::Data::contentsOfFile(path);
    return bytes ? CoreGraphics::Image::fromPNGData(*bytes) : std::nullopt;
}

// At most 1.5 % of the pixels differ by more than 40 in a colour component, and the mean of the
// largest difference of each pixel is at most 2.5.
inline ::testing::AssertionResult picturesAlike(const CoreGraphics::Image& ours,
                                                const CoreGraphics::Image& theirs)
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

} // namespace Testing
