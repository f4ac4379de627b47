// What kelmora-page paints of a fixture page compared as a person would compare it with what
// headless Chromium drew of it (kept beside the page as PAGE.chromium.png, written by
// scripts/chromium-pixels), through Testing::picturesAlike.
//
//     EXPECT_TRUE(PageTesting::snapshotMatchesChromium("paint/gradients"));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PageTesting {

// The program's snapshot of the fixture page `name` + ".html" (with `options`, such as the view's
// size) alike with Chromium's picture of it kept beside it, `name` + ".chromium.png".
::testing::AssertionResult snapshotMatchesChromium(const std::string& name,
                                                   const std::vector<std::string>& options = {});

} // namespace PageTesting
