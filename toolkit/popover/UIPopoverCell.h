// The row of the short choice lists of both families (the tablet's season, genre, sort and
// year popovers, the phone's filter screens): a plain table cell with a small blue check mark
// at its right, which the list shows on the row of the current choice and hides on the others.
// A new cell shows its mark.
//
//     auto cell = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "PopoverCell");
//     cell->checkMarkImageView()->setHidden(row != chosenRow);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ImageView.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class UIPopoverCell : public Foundation::Named<UIPopoverCell, "UIPopoverCell", UIKit::TableViewCell> {
public:
    // initWithStyle:reuseIdentifier:: the cell with its check mark (13 x 14 at y 14; x 240 on
    // the tablet, 285 on the phone) on the cell itself, not on its content view.
    static std::shared_ptr<UIPopoverCell> create(UIKit::TableViewCellStyle style,
                                                 std::string reuseIdentifier);

    UIPopoverCell(UIKit::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<UIKit::ImageView>& checkMarkImageView() const { return m_checkMarkImageView; }
    void setCheckMarkImageView(std::shared_ptr<UIKit::ImageView> view)
    {
        m_checkMarkImageView = std::move(view);
    }

private:
    std::shared_ptr<UIKit::ImageView> m_checkMarkImageView;
};
