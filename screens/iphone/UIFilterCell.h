// The phone filter screen's filter row: a plain table cell with a value label on its right
// showing the current choice in blue (the chosen genre, say), beside the row's own text.
//
//     auto cell = UIFilterCell::create(UIKit::TableViewCellStyle::Default, "");
//     cell->textLabel()->setText("Жанр");
//     cell->selectionLabel()->setText(genre);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class UIFilterCell : public Foundation::Named<UIFilterCell, "UIFilterCell", UIKit::TableViewCell> {
public:
    static constexpr CoreGraphics::Rect SelectionLabelFrame{80, 0, 200, 44};

    // initWithStyle:reuseIdentifier:: the cell with its value label ("HelveticaNeue" 17,
    // "00a8e7", right-aligned, clear) on the cell itself.
    static std::shared_ptr<UIFilterCell> create(UIKit::TableViewCellStyle style, std::string reuseIdentifier);

    UIFilterCell(UIKit::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<UIKit::Label>& selectionLabel() const { return m_selectionLabel; }
    void setSelectionLabel(std::shared_ptr<UIKit::Label> label) { m_selectionLabel = std::move(label); }

private:
    std::shared_ptr<UIKit::Label> m_selectionLabel;
};
