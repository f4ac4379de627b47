#include "platform/uikit/detail/TableSectionTitleView.h"

#include "platform/graphics/Context.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"

#include <cmath>

namespace UIKit::detail {

using CoreGraphics::Float;

namespace {

// Grouped captions sit this far inside the group's edges.
constexpr Float CaptionInset = 9;
// Above a grouped header's caption, and below it before the group.
constexpr Float HeaderGapAbove = 10;
constexpr Float HeaderGapBelow = 15;
// A grouped footer's caption starts this far below the group and leaves this much after it.
constexpr Float FooterGapAbove = 6;
constexpr Float FooterGapBelow = 12;
constexpr Float PlainTitleInset = 12;

constexpr CoreGraphics::Color CaptionColor{76 / 255.0, 86 / 255.0, 108 / 255.0, 1};

std::shared_ptr<Font> titleFont(TableSectionTitleView::Kind kind, bool grouped)
{
    if (!grouped)
        return Font::boldSystemFontOfSize(18);
    return kind == TableSectionTitleView::Kind::Header ? Font::boldSystemFontOfSize(17)
                                                       : Font::systemFontOfSize(15);
}

Float captionWidth(Float tableWidth, Float margin)
{
    return std::max<Float>(0, tableWidth - 2 * (margin + CaptionInset));
}

} // namespace

TableSectionTitleView::TableSectionTitleView(std::string title, Kind kind, bool grouped, Float margin)
    : m_title(std::move(title)), m_kind(kind), m_grouped(grouped), m_margin(margin)
{
    setOpaque(false);
}

Float TableSectionTitleView::groupedHeight(const std::string& title, Kind kind, Float tableWidth,
                                           Float margin)
{
    Float text = sizeWithFont(title, *titleFont(kind, true), {captionWidth(tableWidth, margin), 1e6}).height;
    return kind == Kind::Header ? HeaderGapAbove + text + HeaderGapBelow
                                : FooterGapAbove + text + FooterGapBelow;
}

TableSectionTitleView::Rect TableSectionTitleView::captionRect() const
{
    Rect box = bounds();
    auto font = titleFont(m_kind, m_grouped);
    if (!m_grouped) {
        Float lineHeight = std::ceil(font->lineHeight());
        return {PlainTitleInset, box.midY() - lineHeight / 2, box.width() - 2 * PlainTitleInset, lineHeight};
    }
    Float width = captionWidth(box.width(), m_margin);
    Float height = sizeWithFont(m_title, *font, {width, 1e6}).height;
    Float top = FooterGapAbove;
    if (m_kind == Kind::Header) {
        // Above the gap before the group; in a header too short for both gaps, centred.
        top = box.maxY() - HeaderGapBelow - height;
        if (top < box.minY() + HeaderGapAbove)
            top = box.minY() + std::max<Float>(0, std::min(HeaderGapAbove, (box.height() - height) / 2));
    }
    return {m_margin + CaptionInset, top, width, height};
}

void TableSectionTitleView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("text", m_title);
    Rect caption = captionRect();
    facts.set("textFrame",
              Foundation::Array{caption.minX(), caption.minY(), caption.width(), caption.height()});
}

void TableSectionTitleView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect box = bounds();
    Rect caption = captionRect();
    auto font = titleFont(m_kind, m_grouped);
    if (!m_grouped) {
        context.drawLinearGradient(CoreGraphics::Gradient({{0.56, 0.62, 0.67, 0.9}, {0.72, 0.76, 0.78, 0.9}}),
                                   {0, box.minY()}, {0, box.maxY()}, 0);
        context.setFillColor({1, 1, 1, 1});
        context.setShadowWithColor({0, 1}, 0, CoreGraphics::Color{0.27, 0.31, 0.36, 1});
        drawInRect(m_title, caption, *font, LineBreakMode::TruncateTail);
        return;
    }
    context.setFillColor(CaptionColor);
    context.setShadowWithColor({0, 1}, 0, CoreGraphics::Color{1, 1, 1, 1});
    drawInRect(m_title, caption, *font, LineBreakMode::WordWrap,
               m_kind == Kind::Header ? TextAlignment::Left : TextAlignment::Center);
}

} // namespace UIKit::detail
