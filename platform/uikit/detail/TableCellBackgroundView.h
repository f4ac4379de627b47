// What a table cell shows behind its content when nobody set a view of their own: the
// selection's gradient (blue or grey) and, in a grouped table, the row's piece of its group,
// a white rounded rectangle cut at the rows between (rounded at the top for a section's first
// row, at the bottom for its last) with a border and the line between rows in the separator
// colour. The view's bounds are the piece.
#pragma once

#include "platform/uikit/View.h"

namespace UIKit::detail {

class TableCellBackgroundView
    : public Foundation::Named<TableCellBackgroundView, "UITableViewCellBackground", View> {
public:
    enum class Fill { White, BlueGradient, GrayGradient };

    explicit TableCellBackgroundView(Fill fill);

    Fill fill() const { return m_fill; }
    void setFill(Fill fill);
    // Not a group piece: a plain rectangle without a border.
    void setGroupPiece(bool grouped, bool first, bool last, const Color& border);

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;

private:
    Fill m_fill;
    Color m_border;
    bool m_grouped = false;
    bool m_first = false;
    bool m_last = false;
};

} // namespace UIKit::detail
