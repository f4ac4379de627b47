// What the layout reads of computed styles: the pinned family a font list maps onto, and the
// line height, white-space handling, decorations and positioning of an element.
#include "platform/graphics/TextLayout.h"
#include "platform/webkit/detail/BoxStyle.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace WebKit;
using namespace WebKit::detail;

namespace {

// The element's box style, its ancestors' resolved on the way as the layout resolves them.
struct ResolvedStyle {
    std::vector<std::unique_ptr<ComputedStyle>> computed; // the chain's, which the styles point to
    BoxStyle style;
};

ResolvedStyle boxStyle(const Document& document, const char* id)
{
    const StyleResolver resolver({320, 480});
    StyleResolver::Ancestors ancestors;
    std::vector<const Element*> chain;
    for (const Element* at = document.elementById(id); at; at = at->parentElement())
        chain.insert(chain.begin(), at);
    ResolvedStyle resolved;
    for (const Element* element : chain) {
        resolved.computed.push_back(std::make_unique<ComputedStyle>());
        resolved.style = resolveBoxStyle(*element, resolved.style, resolver, *resolved.computed.back(),
                                         FontCache::forLayout(), ancestors);
    }
    return resolved;
}

} // namespace

TEST(BoxStyle, FontListsMapOntoThePinnedFamilies)
{
    using CoreGraphics::FontFamily;
    const std::pair<const char*, FontFamily> cases[] = {
        {"", FontFamily::Sans},
        {"Georgia, serif", FontFamily::Serif},
        {"\"Times New Roman\", Times", FontFamily::Serif},
        {"'Courier New', monospace", FontFamily::Monospace},
        {"Menlo, Consolas, \"DejaVu Sans Mono\"", FontFamily::Monospace},
        {"\"Helvetica Neue\", Arial, sans-serif", FontFamily::Sans},
        {"UnknownFace, serif", FontFamily::Serif}, // the first family that names a kind decides
        {"Arial, serif", FontFamily::Sans},
        {"Fantasy", FontFamily::Sans},
    };
    // Forwards, backwards, forwards again: the lists read last are remembered, the earlier ones
    // read again, and none answers for another.
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto& [list, family] = cases[pass == 1 ? std::size(cases) - 1 - i : i];
            EXPECT_EQ(familyOf(list), family) << list;
        }
}

TEST(BoxStyle, LineHeightWhiteSpaceDecorationAndPositionReadFromTheCascade)
{
    auto document = LayoutTesting::page(R"(<body style="font-size: 20px">
        <p id=number style="line-height: 1.5">x</p><p id=pixels style="line-height: 24px">x</p>
        <p id=percent style="line-height: 150%">x</p>
        <pre id=pre>x</pre><p id=nowrap style="white-space: nowrap">x</p>
        <p style="text-decoration: underline"><span id=under style="position: relative">x</span></p>
        <a href=x><b id=linked style="position: absolute">x</b></a>)");
    struct Case {
        const char* id;
        std::optional<CoreGraphics::Float> lineHeight;
        bool nowrap, keepsBreaks, underline;
        Position position;
    } cases[] = {
        {"number", 30, false, false, false, Position::Static},
        {"pixels", 24, false, false, false, Position::Static},
        {"percent", 30, false, false, false, Position::Static},
        {"pre", std::nullopt, true, true, false, Position::Static},
        {"nowrap", std::nullopt, true, false, false, Position::Static},
        {"under", std::nullopt, false, false, true, Position::Relative},
        {"linked", std::nullopt, false, false, true, Position::Absolute},
    };
    for (const Case& c : cases) {
        ResolvedStyle resolved = boxStyle(*document, c.id);
        const BoxStyle& style = resolved.style;
        EXPECT_EQ(style.lineHeight, c.lineHeight) << c.id;
        EXPECT_EQ(style.nowrap, c.nowrap) << c.id;
        EXPECT_EQ(style.keepsBreaks, c.keepsBreaks) << c.id;
        EXPECT_EQ(style.underline, c.underline) << c.id;
        EXPECT_EQ(style.position, c.position) << c.id;
    }
}

// A line is laid out by the face's ascent and descent each rounded to whole pixels (DejaVu Sans
// at 16 px: 14.85 and 3.77 make 15 and 4), the leading of a given line height shared with its
// upper half rounded down, as browsers place lines.
TEST(BoxStyle, LinesAreLaidOutByWholePixelAscentsAndDescents)
{
    struct Case {
        CoreGraphics::Float fontSize;
        std::optional<CoreGraphics::Float> lineHeight;
        CoreGraphics::Float above, below;
    } cases[] = {
        {16, std::nullopt, 15, 4},
        {10, std::nullopt, 9, 2},
        {30, std::nullopt, 28, 7},
        {16, 20, 15, 5},
        {16, 24, 17, 7},
        {13, 20, 14, 6},
        // A negative leading: half of -9 is -4.5, rounded down to -5 above.
        {16, 10, 10, 0},
    };
    for (const Case& c : cases) {
        BoxStyle style;
        style.fontSize = c.fontSize;
        style.face = &FontCache::forLayout().face(CoreGraphics::FontFamily::Sans, false, false, c.fontSize);
        style.lineHeight = c.lineHeight;
        auto [above, below] = style.lineExtent();
        EXPECT_EQ(above, c.above) << c.fontSize << "/" << c.lineHeight.value_or(0);
        EXPECT_EQ(below, c.below) << c.fontSize << "/" << c.lineHeight.value_or(0);
    }
}

TEST(BoxStyle, ASpaceIsAsWideAsInTheFaceItIsAskedIn)
{
    // Asked in turn for faces of other sizes and families, each answer is its own face's.
    using CoreGraphics::FontFamily;
    FontCache& fonts = FontCache::forLayout();
    const FontFace* faces[] = {&fonts.face(FontFamily::Sans, false, false, 12),
                               &fonts.face(FontFamily::Sans, false, false, 24),
                               &fonts.face(FontFamily::Monospace, true, false, 12)};
    for (int round = 0; round < 2; ++round)
        for (const FontFace* face : faces)
            EXPECT_EQ(fonts.spaceWidth(*face), CoreGraphics::TextLayout::measure(" ", face->font, {}).width)
                << face->font.pointSize();
    EXPECT_GT(fonts.spaceWidth(*faces[1]), fonts.spaceWidth(*faces[0]));
}
