// The accessory a table cell's accessory type draws at the right of the row: a grey chevron
// (disclosure indicator), a round blue button with a white chevron (detail disclosure) or a
// blue check mark, each white while the cell is highlighted (the button keeps its look).
#pragma once

#include "platform/uikit/TableViewCell.h"

namespace UIKit::detail {

class TableCellAccessoryView
    : public Foundation::Named<TableCellAccessoryView, "UITableViewCellAccessory", View> {
public:
    explicit TableCellAccessoryView(TableViewCellAccessoryType type);

    TableViewCellAccessoryType type() const { return m_type; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;

private:
    TableViewCellAccessoryType m_type;
    bool m_highlighted = false;
};

} // namespace UIKit::detail
