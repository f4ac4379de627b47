#include "platform/uikit/Label.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/detail/ViewFacts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UIKit {

namespace {

constexpr Float kDefaultFontSize = 17;
// Shrinking never goes below this, whatever the minimum says.
constexpr Float kSmallestFontSize = 1;
constexpr Float kNoLimit = std::numeric_limits<Float>::max();

} // namespace

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : Named(frame), m_font(Font::systemFontOfSize(kDefaultFontSize))
{
    View::setBackgroundColor(Color::whiteColor());
    View::setUserInteractionEnabled(false);
    setContentMode(ViewContentMode::Redraw);
}

void Label::changed()
{
    Foundation::checkMainThread();
    setNeedsDisplay();
}

void Label::setText(std::string text)
{
    m_text = std::move(text);
    changed();
}

void Label::setFont(std::shared_ptr<Font> font)
{
    m_font = font ? std::move(font) : Font::systemFontOfSize(kDefaultFontSize);
    changed();
}

void Label::setTextColor(Color color)
{
    m_textColor = color;
    changed();
}

void Label::setHighlightedTextColor(std::optional<Color> color)
{
    m_highlightedTextColor = color;
    changed();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    changed();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    changed();
}

void Label::setMinimumFontSize(Float size)
{
    m_minimumFontSize = size;
    changed();
}

void Label::setMinimumScaleFactor(Float factor)
{
    m_minimumScaleFactor = factor;
    changed();
}

void Label::setShadowColor(std::optional<Color> color)
{
    m_shadowColor = color;
    changed();
}

void Label::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    changed();
}

std::shared_ptr<Font> Label::fontForWidth(Float width) const
{
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1 || m_text.empty())
        return m_font;
    Float natural = sizeWithFont(m_text, *m_font).width;
    if (natural <= width)
        return m_font;
    Float pointSize = m_font->pointSize();
    Float minimum = m_minimumScaleFactor > 0 ? pointSize * m_minimumScaleFactor : m_minimumFontSize;
    minimum = std::clamp(minimum, kSmallestFontSize, pointSize);
    // Text widths grow about linearly with the size: start near the answer, then step down
    // in whole points until the text fits.
    Float size = std::min(std::floor(pointSize), std::floor(pointSize * std::max(Float(0), width) / natural));
    auto fits = [&](Float candidate) {
        return sizeWithFont(m_text, *m_font->fontWithSize(candidate)).width <= width;
    };
    while (size > minimum && !fits(size))
        size -= 1;
    return m_font->fontWithSize(std::max(size, minimum));
}

View::Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {};
    if (m_numberOfLines == 1)
        return sizeWithFont(m_text, *m_font);
    Float width = size.width > 0 ? size.width : kNoLimit;
    Float height = m_numberOfLines > 0 ? m_numberOfLines * m_font->lineHeight() : kNoLimit;
    return sizeWithFont(m_text, *m_font, Size{width, height}, m_lineBreakMode);
}

View::Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const
{
    Rect area = bounds.standardized();
    if (m_text.empty())
        return {area.origin, {}};
    auto font = fontForWidth(area.width());
    Float height = area.height();
    if (numberOfLines > 0)
        height = std::min(height, numberOfLines * font->lineHeight());
    Size size = sizeWithFont(m_text, *font, Size{area.width(), height}, m_lineBreakMode);
    return {area.origin, {std::min(size.width, area.width()), size.height}};
}

void Label::drawTextInRect(const Rect& rect)
{
    auto context = GraphicsGetCurrentContext();
    if (!context || m_text.empty())
        return;
    auto font = fontForWidth(rect.width());
    Rect text = textRectForBounds(rect, m_numberOfLines);
    Float top = rect.minY() + (rect.height() - text.height()) / 2;
    Color color = m_highlighted && m_highlightedTextColor ? *m_highlightedTextColor : m_textColor;
    context->saveGState();
    if (m_shadowColor)
        context->setShadowWithColor(m_shadowOffset, 0, m_shadowColor->cgColor());
    context->setFillColor(color.cgColor());
    drawInRect(m_text, Rect{rect.minX(), top, rect.width(), text.height()}, *font, m_lineBreakMode,
               m_textAlignment);
    context->restoreGState();
}

void Label::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("text", m_text);
    facts.set("font", ViewFacts::font(*m_font));
    facts.set("textColor", m_textColor.description());
}

void Label::drawRect(CoreGraphics::Context&, const Rect&)
{
    drawTextInRect(bounds());
}

} // namespace UIKit
