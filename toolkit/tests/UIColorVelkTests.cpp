// The hexadecimal colour parser every colour of the interface goes through.
#include "toolkit/categories/UIColorVelk.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A component as the parser makes it: a byte over 255, as a 32-bit float.
double byte(int value)
{
    return double(float(value / 255.0));
}

TEST(UIColorVelk, ReadsEveryFormWithOrWithoutHashes)
{
    struct Case {
        const char* text;
        int red, green, blue, alpha;
    };
    const Case cases[] = {
        {"#FFF", 255, 255, 255, 255},
        {"fff", 255, 255, 255, 255},
        {"F#F#F", 255, 255, 255, 255},
        {"abc", 170, 187, 204, 255},
        {"8000", 0, 0, 0, 136},
        {"#a5e3", 85, 238, 51, 170},
        {"00a5e3", 0, 165, 227, 255},
        {"#f4f5f5", 244, 245, 245, 255},
        {"##2D2E30", 45, 46, 48, 255},
        {"80FF0000", 255, 0, 0, 128},
        {"#0a1B2c3D", 27, 44, 61, 10},
        // A part that is no hexadecimal number reads as 0; the parse goes on.
        {"GG8000", 0, 128, 0, 255},
    };
    for (const Case& c : cases) {
        std::optional<UIKit::Color> color = UIColorVelk::colorWithHexString(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->red(), byte(c.red)) << c.text;
        EXPECT_EQ(color->green(), byte(c.green)) << c.text;
        EXPECT_EQ(color->blue(), byte(c.blue)) << c.text;
        EXPECT_EQ(color->alpha(), c.alpha == 255 ? 1.0 : byte(c.alpha)) << c.text;
    }
    EXPECT_FALSE(UIColorVelk::colorWithHexString(std::nullopt));
}

TEST(UIColorVelk, OtherLengthsRaiseQuotingTheTextAsGiven)
{
    for (std::string text : {"12345", "", "#", "#12345", "1234567", "#123456789", "A"}) {
        try {
            UIColorVelk::colorWithHexString(text);
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const Foundation::Exception& e) {
            EXPECT_EQ(e.name(), "Invalid color value");
            EXPECT_EQ(e.reason(), "Color value " + text +
                                      " is invalid.  It should be a hex value of the form #RBG, #ARGB, "
                                      "#RRGGBB, or #AARRGGBB");
        }
    }
}

TEST(UIColorVelk, ComponentsCountOneDigitTwice)
{
    EXPECT_EQ(UIColorVelk::colorComponentFrom("A", 0, 1), float(170 / 255.0));
    EXPECT_EQ(UIColorVelk::colorComponentFrom("12AB", 2, 2), float(171 / 255.0));
    EXPECT_EQ(UIColorVelk::colorComponentFrom("12AB", 1, 1), float(34 / 255.0));
    EXPECT_EQ(UIColorVelk::colorComponentFrom("ZZ", 0, 2), 0.0f);
}

} // namespace
