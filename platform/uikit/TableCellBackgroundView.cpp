#include "platform/uikit/detail/TableCellBackgroundView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

namespace UIKit::detail {

namespace {

constexpr CoreGraphics::Float GroupCornerRadius = 8;

} // namespace

TableCellBackgroundView::TableCellBackgroundView(Fill fill) : m_fill(fill)
{
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void TableCellBackgroundView::setFill(Fill fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    setNeedsDisplay();
}

void TableCellBackgroundView::setGroupPiece(bool grouped, bool first, bool last, const Color& border)
{
    if (grouped == m_grouped && first == m_first && last == m_last && border == m_border)
        return;
    m_grouped = grouped;
    m_first = first;
    m_last = last;
    m_border = border;
    setNeedsDisplay();
}

void TableCellBackgroundView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect box = bounds();
    CoreGraphics::Path shape;
    if (m_grouped) {
        unsigned corners =
            (m_first ? CoreGraphics::RectCornerTopLeft | CoreGraphics::RectCornerTopRight : 0u) |
            (m_last ? CoreGraphics::RectCornerBottomLeft | CoreGraphics::RectCornerBottomRight : 0u);
        // Half a point in, so the border's line lies inside the piece.
        shape.addRoundedRect(box.insetBy(0.5, 0.5), GroupCornerRadius, GroupCornerRadius, {}, corners);
    } else {
        shape.addRect(box);
    }
    context.saveGState();
    context.addPath(shape);
    context.clip();
    switch (m_fill) {
    case Fill::White:
        context.setFillColor({1, 1, 1, 1});
        context.fillRect(box);
        break;
    case Fill::BlueGradient:
        context.drawLinearGradient(CoreGraphics::Gradient({Color::colorWithBytes(5, 140, 245).cgColor(),
                                                           Color::colorWithBytes(1, 93, 230).cgColor()}),
                                   {0, box.minY()}, {0, box.maxY()}, 0);
        break;
    case Fill::GrayGradient:
        context.drawLinearGradient(CoreGraphics::Gradient({Color::colorWithBytes(217, 217, 217).cgColor(),
                                                           Color::colorWithBytes(184, 184, 184).cgColor()}),
                                   {0, box.minY()}, {0, box.maxY()}, 0);
        break;
    }
    context.restoreGState();
    if (!m_grouped || m_border.alpha() <= 0)
        return;
    context.setStrokeColor(m_border.cgColor());
    context.setLineWidth(1);
    context.addPath(shape);
    context.strokePath();
    // The line between this row and the next lies at the bottom of this piece.
    if (!m_last) {
        context.setFillColor(m_border.cgColor());
        context.fillRect({box.minX(), box.maxY() - 1, box.width(), 1});
    }
}

} // namespace UIKit::detail
