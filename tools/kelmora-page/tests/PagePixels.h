// Pictures compared as a person would compare them: what kelmora-page paints of a page against
// what headless Chromium drew of it (kept beside the page as PAGE.chromium.png, written by
// scripts/chromium-pixels), alike but for antialiasing and text rasterising.
//
//     EXPECT_TRUE(PageTesting::alike(*ours, *PageTesting::readPng(reference)));
#pragma once

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace PageTesting {

std::optional<CoreGraphics::Image> readPng(const std::string& path);

// Few pixels differ by more than a little (1.5 % by more than 40 of 255), and all by 2.5 on
// average at most.
testing::AssertionResult alike(const CoreGraphics::Image& ours, const CoreGraphics::Image& theirs);

} // namespace PageTesting
