#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using CoreGraphics::Color;
using CoreGraphics::Context;
using CoreGraphics::Float;
using CoreGraphics::Font;
using CoreGraphics::FontFamily;
using CoreGraphics::Image;
using CoreGraphics::LineBreakMode;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;
using CoreGraphics::TextAlignment;
using CoreGraphics::TextLayout;

namespace {

const std::string kRussian = "Сериалы обновляются каждый день: новые серии, озвучки и субтитры появляются "
                             "в каталоге сразу после выхода.";

const Font kSans(FontFamily::Sans, false, false, 17);

// The box of the pixels that are not transparent; null when there are none.
Rect inkBox(const Image& image)
{
    Rect box = Rect::null();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).alpha > 0)
                box = box.unionWith(Rect{Float(x), Float(y), 1, 1});
    return box;
}

Image drawn(const TextLayout& layout, Size canvas, Point origin, Float scale = 1)
{
    auto context = Context::create(canvas, scale);
    context->setFillColor(Color{0, 0, 0, 1});
    context->drawText(layout, origin);
    return context->bitmapImage();
}

} // namespace

TEST(TextLayout, WrappedCyrillicFollowsTheLineHeightAndFewerLinesInAWiderWidth)
{
    const Float lineHeight = kSans.lineHeight();
    EXPECT_NEAR(lineHeight, kSans.ascender() - kSans.descender(), 1e-9);
    EXPECT_GT(lineHeight, 17);
    EXPECT_LT(lineHeight, 17 * 1.3);

    int previousLines = 1000;
    for (Float width : {120.0, 240.0, 480.0}) {
        SCOPED_TRACE(width);
        TextLayout layout(kRussian, kSans, {.width = width});
        Size size = layout.size();
        EXPECT_GT(layout.lineCount(), 1);
        EXPECT_LT(layout.lineCount(), previousLines);
        previousLines = layout.lineCount();
        EXPECT_NEAR(size.height, layout.lineCount() * lineHeight, 1e-3);
        EXPECT_LE(size.width, width);
        EXPECT_GT(size.width, width * 0.6);
        // Measuring without a layout answers the same, twice (the second from the cache).
        EXPECT_EQ(TextLayout::measure(kRussian, kSans, {.width = width}), size);
        EXPECT_EQ(TextLayout::measure(kRussian, kSans, {.width = width}), size);
    }
    Size oneLine = TextLayout::measure(kRussian, kSans, {});
    EXPECT_NEAR(oneLine.height, lineHeight, 1e-3);
    EXPECT_GT(oneLine.width, 480);
}

TEST(TextLayout, DrawingInksWithinTheMeasuredBoxAtAnyScale)
{
    TextLayout layout(kRussian, kSans, {.width = 200});
    Size size = layout.size();
    for (Float scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Image image = drawn(layout, Size{260, size.height + 40}, Point{20, 20}, scale);
        Rect ink = inkBox(image);
        ASSERT_FALSE(ink.isNull());
        // Glyphs may reach a pixel past the logical box (antialiasing, overhangs).
        Rect box = Rect{20 * scale, 20 * scale, size.width * scale, size.height * scale}.insetBy(-2 * scale,
                                                                                                 -2 * scale);
        EXPECT_TRUE(box.contains(ink));
        // Every line is drawn: ink reaches into the last line.
        EXPECT_GT(ink.maxY(), (20 + size.height - kSans.lineHeight()) * scale);
        EXPECT_GT(ink.width(), size.width * scale * 0.8);
    }
}

TEST(TextLayout, LineBreakModesDecideWhatHappensAtTheWidth)
{
    const std::string text = "Обновлений пока нет, зайдите позже";
    const Float natural = TextLayout::measure(text, kSans, {}).width;
    const Float width = natural / 2;
    const int wrapped = TextLayout(text, kSans, {.width = width}).lineCount();
    ASSERT_GE(wrapped, 2);
    struct Case {
        LineBreakMode mode;
        int maximumLines;
        int lines;       // 0: at least two, at most as many as word wrapping makes
        bool fillsWidth; // the widest line is (nearly) the whole width
    };
    const Case cases[] = {
        {LineBreakMode::WordWrap, 1, 1, false},       {LineBreakMode::CharacterWrap, 0, 0, true},
        {LineBreakMode::Clip, 0, wrapped, false},     {LineBreakMode::Clip, 1, 1, true},
        {LineBreakMode::TruncateTail, 1, 1, false},   {LineBreakMode::TruncateHead, 1, 1, false},
        {LineBreakMode::TruncateMiddle, 1, 1, false}, {LineBreakMode::TruncateTail, 0, wrapped, false},
        {LineBreakMode::TruncateTail, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.maximumLines);
        TextLayout layout(text, kSans,
                          {.width = width, .maximumLines = c.maximumLines, .lineBreakMode = c.mode});
        if (c.lines) {
            EXPECT_EQ(layout.lineCount(), c.lines);
        } else {
            EXPECT_GE(layout.lineCount(), 2);
            EXPECT_LE(layout.lineCount(), wrapped);
        }
        EXPECT_NEAR(layout.size().height, layout.lineCount() * kSans.lineHeight(), 1e-3);
        EXPECT_LE(layout.size().width, width + 1e-9);
        EXPECT_GT(layout.size().width, width * 0.5);
        if (c.fillsWidth) {
            EXPECT_GT(layout.size().width, width - kSans.pointSize());
        }
    }
    // The truncating modes end their line differently: the ellipsis at the end, start, middle.
    auto inkOf = [&](LineBreakMode mode) {
        TextLayout layout(text, kSans, {.width = width, .maximumLines = 1, .lineBreakMode = mode});
        return drawn(layout, Size{natural, 30}, Point{0, 5}).pngData();
    };
    EXPECT_NE(inkOf(LineBreakMode::TruncateTail), inkOf(LineBreakMode::TruncateHead));
    EXPECT_NE(inkOf(LineBreakMode::TruncateTail), inkOf(LineBreakMode::TruncateMiddle));
    // A clipped line draws nothing past the width.
    TextLayout clipped(text, kSans,
                       {.width = width, .maximumLines = 1, .lineBreakMode = LineBreakMode::Clip});
    EXPECT_LE(inkBox(drawn(clipped, Size{natural + 20, 30}, Point{10, 5})).maxX(), 10 + width + 1);
}

TEST(TextLayout, TailTruncationEndsTheLastLineShownWhateverParagraphsFollow)
{
    // Each case draws as its expected lines do, one under the other, each on one line
    // truncated at its tail within the width.
    const Float width = 150;
    const std::string paragraph = "Два длинный абзац, который идёт дальше строки";
    struct Case {
        const char* name;
        std::string text;
        int maximumLines;
        std::vector<std::string> lines;
        bool truncated;
    };
    const Case cases[] = {
        {"later paragraphs left out", "Один\nДва\nТри", 2, {"Один", "Два…"}, true},
        {"every kind of break", "Один\r\nДва\u2029Три\rЧетыре", 3, {"Один", "Два", "Три…"}, true},
        {"the last paragraph goes on", "Один\n" + paragraph + "\nТри", 2, {"Один", paragraph}, true},
        {"one line", "Один\u2029Два", 1, {"Один…"}, true},
        {"one paragraph goes on",
         "Один два три четыре пять шесть семь восемь",
         1,
         {"Один два три четыре пять шесть семь восемь"},
         true},
        {"only empty paragraphs follow", "Один\nДва\n\n", 2, {"Один", "Два"}, false},
        {"everything fits", "Один\nДва", 3, {"Один", "Два"}, false},
    };
    const Float lineHeight = kSans.lineHeight();
    for (const Case& c : cases) {
        // Centred lines too, as the tiles' titles are: the breaks that became line separators
        // take no room.
        for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Center}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << int(alignment));
            const TextLayout::Options options{.width = width,
                                              .maximumLines = c.maximumLines,
                                              .lineBreakMode = LineBreakMode::TruncateTail,
                                              .alignment = alignment};
            TextLayout layout(c.text, kSans, options);
            EXPECT_EQ(layout.isTruncated(), c.truncated);
            EXPECT_EQ(layout.lineCount(), int(c.lines.size()));
            EXPECT_NEAR(layout.size().height, Float(c.lines.size()) * lineHeight, 1e-3);
            EXPECT_LE(layout.size().width, width);
            EXPECT_EQ(TextLayout::measure(c.text, kSans, options), layout.size());
            const Size canvas{width + 10, lineHeight * Float(c.lines.size() + 1)};
            auto expected = Context::create(canvas, 2);
            expected->setFillColor(Color{0, 0, 0, 1});
            for (size_t line = 0; line < c.lines.size(); ++line)
                expected->drawText(TextLayout(c.lines[line], kSans,
                                              {.width = width,
                                               .maximumLines = 1,
                                               .lineBreakMode = LineBreakMode::TruncateTail,
                                               .alignment = alignment}),
                                   Point{5, 5 + Float(line) * lineHeight});
            EXPECT_TRUE(drawn(layout, canvas, Point{5, 5}, 2).pngData() == expected->bitmapImage().pngData());
        }
    }
}

TEST(TextLayout, AlignmentPlacesLinesWithinTheWidth)
{
    const Float width = 300;
    auto inkFor = [&](TextAlignment alignment) {
        TextLayout layout("Новости", kSans, {.width = width, .alignment = alignment});
        EXPECT_LT(layout.size().width, width / 2); // the text's own width, whatever the alignment
        return inkBox(drawn(layout, Size{width, 30}, Point{0, 5}));
    };
    Rect left = inkFor(TextAlignment::Left);
    Rect centre = inkFor(TextAlignment::Center);
    Rect right = inkFor(TextAlignment::Right);
    EXPECT_LT(left.minX(), 3);
    EXPECT_NEAR(centre.midX(), width / 2, 2);
    EXPECT_GT(right.maxX(), width - 4);
    EXPECT_EQ(inkFor(TextAlignment::Justified), left);
}

TEST(TextLayout, PinnedFacesDifferAsTheirFamiliesAndStylesDo)
{
    const std::string text = "Kelmora каталог";
    Float sans = TextLayout::measure(text, kSans, {}).width;
    Float bold = TextLayout::measure(text, Font(FontFamily::Sans, true, false, 17), {}).width;
    Float serif = TextLayout::measure(text, Font(FontFamily::Serif, false, false, 17), {}).width;
    EXPECT_GT(bold, sans);
    EXPECT_NE(serif, sans);
    // Monospaced: every character the same advance.
    Font mono(FontFamily::Monospace, false, false, 17);
    EXPECT_NEAR(TextLayout::measure("iiii", mono, {}).width, TextLayout::measure("WWWW", mono, {}).width,
                1e-6);
    // The oblique face is the upright one slanted: same advances, ink leaning right.
    Font oblique(FontFamily::Sans, false, true, 40);
    Font upright(FontFamily::Sans, false, false, 40);
    EXPECT_EQ(TextLayout::measure("l", oblique, {}), TextLayout::measure("l", upright, {}));
    Rect slanted = inkBox(drawn(TextLayout("l", oblique, {}), Size{60, 60}, Point{10, 5}));
    Rect straight = inkBox(drawn(TextLayout("l", upright, {}), Size{60, 60}, Point{10, 5}));
    EXPECT_GT(slanted.width(), straight.width() + 3);

    EXPECT_GT(kSans.capHeight(), kSans.xHeight());
    EXPECT_GT(kSans.xHeight(), 5);
    EXPECT_LT(kSans.capHeight(), kSans.ascender());
}

TEST(TextLayout, EmptyTextMeasuresNothingAndDrawsNothing)
{
    EXPECT_EQ(TextLayout::measure("", kSans, {.width = 100}), (Size{}));
    TextLayout empty("", kSans, {});
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_TRUE(inkBox(drawn(empty, Size{20, 20}, Point{})).isNull());
    // Invalid UTF-8 is measured, not refused.
    EXPECT_GT(TextLayout::measure("abc\xff\xfe", kSans, {}).width,
              TextLayout::measure("abc", kSans, {}).width);
}

namespace {

// About a megabyte of one paragraph of Russian words.
std::string megabyte()
{
    std::string text;
    while (text.size() < (1u << 20))
        text += kRussian + " ";
    return text;
}

} // namespace

TEST(TextLayout, AMegabyteLaysOutWhatItsBoxShowsAsAShorterTextDoes)
{
    const std::string huge = megabyte();
    // The same start and end (truncation at the head or middle shows the end), long enough to
    // overflow every box below, short enough to lay out whole.
    const size_t headEnd = huge.find(' ', 32 * 1024);
    const std::string shorterText =
        huge.substr(0, headEnd) + huge.substr(huge.rfind(' ', huge.size() - 32 * 1024));
    struct Case {
        std::optional<Float> width;
        int maximumLines;
        LineBreakMode mode;
        bool truncated;
    };
    const Case cases[] = {
        {200, 1, LineBreakMode::TruncateTail, true}, {200, 3, LineBreakMode::TruncateTail, true},
        {200, 2, LineBreakMode::TruncateHead, true}, {200, 2, LineBreakMode::TruncateMiddle, true},
        {200, 4, LineBreakMode::WordWrap, false},    {200, 4, LineBreakMode::CharacterWrap, false},
        {200, 1, LineBreakMode::Clip, false},        {std::nullopt, 1, LineBreakMode::TruncateTail, true},
        {300, 0, LineBreakMode::WordWrap, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width.value_or(-1) << " " << c.maximumLines << " " << int(c.mode));
        const TextLayout::Options options{
            .width = c.width, .maximumLines = c.maximumLines, .lineBreakMode = c.mode};
        TextLayout whole(huge, kSans, options);
        TextLayout shorter(shorterText, kSans, options);
        // Only what can show is laid out, and it is what the shorter text lays out.
        EXPECT_LE(whole.laidOutText().size(), 4 * TextLayout::MaximumCharacters);
        EXPECT_TRUE(whole.laidOutText() == shorter.laidOutText());
        EXPECT_EQ(whole.isTruncated(), c.truncated);
        EXPECT_EQ(whole.size(), shorter.size());
        EXPECT_EQ(whole.lineCount(), shorter.lineCount());
        EXPECT_EQ(TextLayout::measure(huge, kSans, options), whole.size());
        if (c.maximumLines > 0) {
            EXPECT_EQ(whole.lineCount(), c.maximumLines);
        }
        // Without a line limit the character limit cuts the text and says so.
        if (c.maximumLines == 0 || !c.width) {
            EXPECT_TRUE(whole.laidOutText().ends_with("…"));
        }
        Size canvas{std::min<Float>(whole.size().width + 20, 2000), whole.size().height + 10};
        if (c.maximumLines > 0) {
            EXPECT_TRUE(drawn(whole, canvas, Point{5, 5}).pngData() ==
                        drawn(shorter, canvas, Point{5, 5}).pngData());
        }
    }
}

TEST(TextLayout, TheCutNeverChangesTheLinesShown)
{
    // Against the whole text laid out without a line limit and clipped to the lines shown: the
    // cut keeps every line, at widths from one glyph to many, in the narrowest glyphs too.
    const std::string hair = "\u200A";
    std::string hairs;
    for (int i = 0; i < 3000; ++i)
        hairs += i % 7 == 6 ? std::string("и") : hair;
    for (const std::string& text : {kRussian + " " + kRussian + " " + kRussian + " " + kRussian, hairs}) {
        for (Float width : {9.0, 60.0, 200.0}) {
            for (int lines : {1, 2, 5}) {
                SCOPED_TRACE(testing::Message() << width << " " << lines << " " << text.size());
                TextLayout all(text, kSans, {.width = width});
                TextLayout cut(text, kSans, {.width = width, .maximumLines = lines});
                ASSERT_GT(all.lineCount(), lines);
                EXPECT_EQ(cut.lineCount(), lines);
                Size canvas{width + 10, lines * kSans.lineHeight()};
                EXPECT_TRUE(drawn(cut, canvas, Point{}).pngData() == drawn(all, canvas, Point{}).pngData());
            }
        }
    }
}

TEST(TextLayout, TextsThatFitAreLaidOutWhole)
{
    for (int lines : {0, 1, 3}) {
        TextLayout layout(kRussian, kSans, {.width = 2000, .maximumLines = lines});
        EXPECT_EQ(layout.laidOutText(), kRussian);
        EXPECT_FALSE(layout.isTruncated());
    }
    // Marks cost no width: a line of them is kept whole, but a megabyte of them is not.
    std::string accents = "е";
    for (int i = 0; i < 30; ++i)
        accents += "\u0301";
    TextLayout marked(accents + accents, kSans, {.width = 100, .maximumLines = 1});
    EXPECT_EQ(marked.laidOutText(), accents + accents);
    std::string zalgo = "е";
    while (zalgo.size() < (1u << 20))
        zalgo += "\u0301";
    EXPECT_LT(TextLayout(zalgo, kSans, {.width = 100, .maximumLines = 1}).laidOutText().size(), 4096u);
}
