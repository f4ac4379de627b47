#include "platform/uikit/Font.h"

#include <gtest/gtest.h>

using CoreGraphics::FontFamily;
using UIKit::Font;

TEST(Font, PlatformNamesMapOntoThePinnedFaces)
{
    struct Case {
        const char* name;
        const char* familyName;
        FontFamily face;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"HelveticaNeue", "Helvetica Neue", FontFamily::Sans, false, false},
        {"HelveticaNeue-Bold", "Helvetica Neue", FontFamily::Sans, true, false},
        {"HelveticaNeue-Medium", "Helvetica Neue", FontFamily::Sans, true, false},
        {"HelveticaNeue-Italic", "Helvetica Neue", FontFamily::Sans, false, true},
        {"HelveticaNeue-Light", "Helvetica Neue", FontFamily::Sans, false, false},
        {"Helvetica-Bold", "Helvetica", FontFamily::Sans, true, false},
        {"Helvetica-BoldOblique", "Helvetica", FontFamily::Sans, true, true},
        {"Arial", "Arial", FontFamily::Sans, false, false},
        {"ArialMT", "Arial", FontFamily::Sans, false, false},
        {"Arial-BoldMT", "Arial", FontFamily::Sans, true, false},
        {".HelveticaNeueUI", ".Helvetica NeueUI", FontFamily::Sans, false, false},
        {"Baskerville", "Baskerville", FontFamily::Serif, false, false},
        {"Baskerville-Bold", "Baskerville", FontFamily::Serif, true, false},
        {"Georgia-Italic", "Georgia", FontFamily::Serif, false, true},
        {"TimesNewRomanPSMT", "Times New Roman", FontFamily::Serif, false, false},
        {"Courier", "Courier", FontFamily::Monospace, false, false},
        {"Menlo-Bold", "Menlo", FontFamily::Monospace, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::fontWithName(c.name, 15);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->familyName(), c.familyName);
        EXPECT_EQ(font->pointSize(), 15);
        EXPECT_EQ(font->cgFont().family(), c.face);
        EXPECT_EQ(font->cgFont().isBold(), c.bold);
        EXPECT_EQ(font->cgFont().isItalic(), c.italic);
    }
    // Names the platform has no font for.
    for (const char* unknown : {"", "Comic Sans MS", "helveticaneue", "HelveticaNeue-", "HelveticaNeue-Wide",
                                "-Bold", "Papyrus-Bold"})
        EXPECT_FALSE(Font::fontWithName(unknown, 15)) << unknown;
}

TEST(Font, SystemFontsSizesAndEquality)
{
    auto system = Font::systemFontOfSize(14);
    auto bold = Font::boldSystemFontOfSize(18);
    auto italic = Font::italicSystemFontOfSize(12);
    EXPECT_EQ(system->fontName(), ".HelveticaNeueUI");
    EXPECT_FALSE(system->cgFont().isBold());
    EXPECT_TRUE(bold->cgFont().isBold());
    EXPECT_TRUE(italic->cgFont().isItalic());

    auto bigger = system->fontWithSize(20);
    EXPECT_EQ(bigger->fontName(), system->fontName());
    EXPECT_EQ(bigger->pointSize(), 20);
    EXPECT_NEAR(bigger->lineHeight() / system->lineHeight(), 20.0 / 14, 1e-6);
    EXPECT_TRUE(Font::systemFontOfSize(14)->isEqual(*system));
    EXPECT_FALSE(bigger->isEqual(*system));
    EXPECT_NEAR(system->lineHeight(), system->ascender() - system->descender(), 1e-9);
    EXPECT_LT(system->descender(), 0);
}
