#include "platform/uikit/Label.h"

#include "platform/uikit/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

const std::string kLong = "Сезон 3, серия 12: очень длинное название серии, которое не помещается в строку";

std::shared_ptr<Label> labelWith(const std::string& text, Float fontSize = 17)
{
    auto label = std::make_shared<Label>(Rect{0, 0, 120, 200});
    label->setText(text);
    label->setFont(Font::systemFontOfSize(fontSize));
    return label;
}

// The label as its paint pass draws it.
auto picture(Label& label)
{
    auto context = CoreGraphics::Context::create(label.bounds().size, 1);
    GraphicsPushContext(context);
    label.drawRect(*context, label.bounds());
    GraphicsPopContext();
    return context->pngData();
}

Float lines(const Label& label, Float height)
{
    return std::round(height / std::ceil(label.font()->lineHeight()));
}

} // namespace

TEST(Label, SizeThatFitsTakesOneLineWholeAndWrapsSeveral)
{
    auto label = labelWith(kLong);
    Float lineHeight = std::ceil(label->font()->lineHeight());

    // One line: the whole text, whatever width is offered.
    Size one = label->sizeThatFits({120, 200});
    EXPECT_GT(one.width, 400);
    EXPECT_EQ(one.height, lineHeight);

    // Two lines at most: the text wraps in the width and stops after the second line.
    label->setNumberOfLines(2);
    Size two = label->sizeThatFits({120, 0});
    EXPECT_LE(two.width, 120);
    EXPECT_EQ(lines(*label, two.height), 2);

    // Any number of lines: all of them.
    label->setNumberOfLines(0);
    Size all = label->sizeThatFits({120, 0});
    EXPECT_LE(all.width, 120);
    EXPECT_GT(lines(*label, all.height), 3);

    EXPECT_EQ(labelWith("")->sizeThatFits({120, 200}), (Size{0, 0}));
}

TEST(Label, TextRectStaysInTheBoundsAndTheLineLimit)
{
    auto label = labelWith(kLong);
    // One line truncated to the bounds.
    Rect one = label->textRectForBounds({5, 7, 120, 200}, 1);
    EXPECT_EQ(one.origin, (CoreGraphics::Point{5, 7}));
    EXPECT_LE(one.size.width, 120);
    EXPECT_EQ(lines(*label, one.size.height), 1);
    // Three lines asked for, but only two fit in the height.
    Float lineHeight = label->font()->lineHeight();
    Rect two = label->textRectForBounds({0, 0, 120, 2.5 * lineHeight}, 3);
    EXPECT_EQ(lines(*label, two.size.height), 2);
    // A short text is as wide as it is.
    auto word = labelWith("Рус");
    EXPECT_EQ(word->textRectForBounds({0, 0, 120, 40}, 1).size, word->sizeThatFits({}));
}

TEST(Label, SeveralLinesThatDoNotFitEndTheLastLineShownWithAnEllipsis)
{
    auto label = labelWith("Сезон 1\nСезон 2\nСезон 3");
    label->setFrame({0, 0, 120, 2 * std::ceil(label->font()->lineHeight())});
    auto shown = labelWith("Сезон 1\nСезон 2…");
    shown->setFrame(label->frame());
    shown->setNumberOfLines(0);
    // Two lines by the limit or by the bounds' height.
    for (int lines : {2, 0}) {
        SCOPED_TRACE(lines);
        label->setNumberOfLines(lines);
        EXPECT_TRUE(picture(*label) == picture(*shown));
        EXPECT_EQ(label->textRectForBounds(label->bounds(), lines),
                  shown->textRectForBounds(shown->bounds(), 0));
    }
    // Measuring keeps its heights: the lines the limit allows (as wide as the lines shown),
    // all of them without a limit.
    Float lineHeight = std::ceil(label->font()->lineHeight());
    label->setNumberOfLines(2);
    EXPECT_EQ(label->sizeThatFits({120, 0}), shown->sizeThatFits({120, 0}));
    EXPECT_EQ(label->sizeThatFits({120, 0}).height, 2 * lineHeight);
    label->setNumberOfLines(0);
    EXPECT_EQ(label->sizeThatFits({120, 0}).height, 3 * lineHeight);
}

TEST(Label, AdjustingTheFontShrinksItToFitButNotBelowTheMinimum)
{
    struct Case {
        const char* name;
        std::string text;
        Float minimumFontSize;
        Float minimumScaleFactor;
        int numberOfLines;
        Float expected; // 0: shrunk to the largest whole size that fits
    };
    const std::vector<Case> cases = {
        {"fits already", "123", 0, 0, 1, 20},
        {"shrinks to fit", "1234567890", 0, 0, 1, 0},
        {"stops at the minimum size", kLong, 12, 0, 1, 12},
        {"stops at the minimum scale", kLong, 0, 0.5, 1, 10},
        {"the scale wins over the size", kLong, 15, 0.25, 1, 5},
        {"several lines never shrink", kLong, 0, 0, 2, 20},
    };
    for (const auto& c : cases) {
        auto label = labelWith(c.text, 20);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(c.minimumFontSize);
        label->setMinimumScaleFactor(c.minimumScaleFactor);
        label->setNumberOfLines(c.numberOfLines);
        Float width = 80;
        auto font = label->fontForWidth(width);
        if (c.expected > 0) {
            EXPECT_EQ(font->pointSize(), c.expected) << c.name;
            continue;
        }
        EXPECT_LT(font->pointSize(), 20) << c.name;
        EXPECT_LE(sizeWithFont(c.text, *font).width, width) << c.name;
        EXPECT_GT(sizeWithFont(c.text, *font->fontWithSize(font->pointSize() + 1)).width, width) << c.name;
    }
}

TEST(Label, AShrinkingLabelDrawsItsWholeTextWhereAPlainOneTruncatesIt)
{
    const std::string title = "Моя библиотека";
    auto label = std::make_shared<Label>(Rect{0, 0, 80, 12});
    label->setFont(Font::fontWithName("HelveticaNeue-Bold", 10));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(title);
    auto picture = [&](const std::function<void()>& draw) {
        auto context = CoreGraphics::Context::create({80, 12}, 2);
        GraphicsPushContext(context);
        context->setFillColor({0, 0, 0, 1});
        draw();
        GraphicsPopContext();
        return context->pngData();
    };
    auto truncated = picture([&] { label->drawTextInRect(label->bounds()); });
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    auto font = label->fontForWidth(80);
    ASSERT_LT(font->pointSize(), 10);
    auto shrunk = picture([&] { label->drawTextInRect(label->bounds()); });
    // The whole title at the shrunk size, centred as the label centres it.
    Size size = sizeWithFont(title, *font);
    ASSERT_LE(size.width, 80);
    auto whole = picture([&] {
        drawInRect(title, {0, (12 - size.height) / 2, 80, size.height}, *font, LineBreakMode::WordWrap,
                   TextAlignment::Center);
    });
    EXPECT_TRUE(shrunk == whole);
    EXPECT_FALSE(truncated == whole);
}

TEST(Label, AMegabyteTitleDrawsAndMeasuresAsItsVisibleStartDoes)
{
    std::string huge;
    while (huge.size() < (1u << 20))
        huge += kLong + " ";
    const std::string start = huge.substr(0, huge.find(' ', 8192));
    // A title on one line, truncated at its tail, and a text of any number of lines, which
    // its height bounds.
    for (int lines : {1, 0}) {
        SCOPED_TRACE(lines);
        auto big = labelWith(huge);
        auto small = labelWith(start);
        for (const auto& label : {big, small}) {
            label->setFrame({0, 0, 200, lines ? 30.0 : 300.0});
            label->setNumberOfLines(lines);
        }
        EXPECT_TRUE(picture(*big) == picture(*small));
        EXPECT_EQ(big->textRectForBounds(big->bounds(), lines),
                  small->textRectForBounds(small->bounds(), lines));
        EXPECT_EQ(sizeWithFont(huge, *big->font(), Size{200, 300}),
                  sizeWithFont(start, *big->font(), Size{200, 300}));
        CoreGraphics::TextLayout shown(
            huge, big->font()->cgFont(),
            {.width = 200, .maximumLines = 1, .lineBreakMode = LineBreakMode::TruncateTail});
        EXPECT_TRUE(shown.isTruncated());
    }
}
