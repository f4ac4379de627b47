// Pictures compared as a person would compare them: what kelmora-page paints of a page against
// what headless Chromium drew of it (kept beside the page as PAGE.chromium.png, written by
// scripts/chromium-pixels), alike but for antialiasing and text rasterising, where few pixels
// differ by more than a little.
//
//     EXPECT_TRUE(PageTesting::alike(*PageTesting::readPng(shot), *PageTesting::readPng(reference)));
//     EXPECT_TRUE(PageTesting::snapshotMatchesChromium("paint/gradients"));
#pragma once

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace PageTesting {

std::optional<CoreGraphics::Image> readPng(const std::string& path);

// At most 1.5% of the pixels differ by more than 40 in a component, and they differ by 2.5 on
// average; it prints both figures.
::testing::AssertionResult alike(const CoreGraphics::Image& ours, const CoreGraphics::Image& theirs);

// The program's snapshot of the fixture page `name` + ".html" (with `options`, such as the view's
// size) alike with Chromium's picture of it kept beside it, `name` + ".chromium.png".
::testing::AssertionResult snapshotMatchesChromium(const std::string& name,
                                                   const std::vector<std::string>& options = {});

} // namespace PageTesting
