// Rectangle checks for the view tests: each edge compared to within rounding, with a note
// saying which case failed.
#pragma once

#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace UIKitTesting {

inline void expectRect(const CoreGraphics::Rect& actual, const CoreGraphics::Rect& expected,
                       const std::string& what)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << what;
}

} // namespace UIKitTesting
