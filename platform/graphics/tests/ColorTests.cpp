#include "platform/graphics/Color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using CoreGraphics::Color;

TEST(ColorFromHexTest, ReadsTheThreeWrittenFormsAndNothingElse)
{
    struct Case {
        std::string_view digits;
        std::optional<Color> color;
    } cases[] = {
        {"fff", Color{1, 1, 1, 1}},
        {"0a8", Color{0, 0xaa / 255.0, 0x88 / 255.0, 1}},
        {"FF8000", Color{1, 0x80 / 255.0, 0, 1}},
        {"ff800040", Color{1, 0x80 / 255.0, 0, 0x40 / 255.0}},
        {"", std::nullopt},
        {"ff", std::nullopt},
        {"ff80", std::nullopt},
        {"ff800", std::nullopt},
        {"ff8000400", std::nullopt},
        {"ggg", std::nullopt},
        {"ff80 0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoreGraphics::colorFromHex(c.digits), c.color) << c.digits;
}
