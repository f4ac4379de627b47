#include "platform/uikit/detail/TableCellAccessoryView.h"

#include "platform/graphics/Context.h"

namespace UIKit::detail {

namespace {

CoreGraphics::Size accessorySize(TableViewCellAccessoryType type)
{
    switch (type) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        return {10, 14};
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return {29, 31};
    case TableViewCellAccessoryType::Checkmark:
        return {14, 14};
    case TableViewCellAccessoryType::None:
        break;
    }
    return {};
}

constexpr CoreGraphics::Color AccessoryWhite{1, 1, 1, 1};

// A chevron pointing right, filling `box`.
void strokeChevron(CoreGraphics::Context& context, const CoreGraphics::Rect& box, CoreGraphics::Float width)
{
    context.setLineWidth(width);
    context.setLineCap(CoreGraphics::LineCap::Square);
    context.setLineJoin(CoreGraphics::LineJoin::Miter);
    context.beginPath();
    context.moveToPoint(box.minX(), box.minY());
    context.addLineToPoint(box.maxX(), box.midY());
    context.addLineToPoint(box.minX(), box.maxY());
    context.strokePath();
}

} // namespace

TableCellAccessoryView::TableCellAccessoryView(TableViewCellAccessoryType type)
    : Named(Rect{{0, 0}, accessorySize(type)}), m_type(type)
{
    setOpaque(false);
    // Only the detail button takes touches; the table hears of the others' rows.
    setUserInteractionEnabled(type == TableViewCellAccessoryType::DetailDisclosureButton);
}

void TableCellAccessoryView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void TableCellAccessoryView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect box = bounds();
    switch (m_type) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        context.setStrokeColor(m_highlighted ? AccessoryWhite : CoreGraphics::Color{0.5, 0.5, 0.5, 1});
        strokeChevron(context, box.insetBy(2, 2), 3);
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton: {
        Rect circle{box.midX() - 11, box.midY() - 11, 22, 22};
        context.setFillColor(AccessoryWhite);
        context.fillEllipseInRect(circle.insetBy(-1.5, -1.5));
        context.setFillColor({0.14, 0.44, 0.86, 1});
        context.fillEllipseInRect(circle);
        context.setStrokeColor(AccessoryWhite);
        strokeChevron(context, {circle.midX() - 2.5, circle.midY() - 5, 5, 10}, 2.5);
        break;
    }
    case TableViewCellAccessoryType::Checkmark:
        context.setStrokeColor(m_highlighted ? AccessoryWhite : CoreGraphics::Color{0.2, 0.31, 0.52, 1});
        context.setLineWidth(2.5);
        context.setLineCap(CoreGraphics::LineCap::Round);
        context.setLineJoin(CoreGraphics::LineJoin::Round);
        context.beginPath();
        context.moveToPoint(box.minX() + 1.5, box.midY());
        context.addLineToPoint(box.minX() + box.width() * 0.4, box.maxY() - 2);
        context.addLineToPoint(box.maxX() - 1.5, box.minY() + 1.5);
        context.strokePath();
        break;
    case TableViewCellAccessoryType::None:
        break;
    }
}

} // namespace UIKit::detail
