// The phone's news table: while it has no rows it shows "Обновлений пока нет..." across its
// top, above everything else in it, and no row separators. A nib makes it (the label comes
// with initWithCoder, as wide as the table and 200 points high); every reload puts the label
// on top when the table is empty and takes it away, with the separators back, otherwise.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"

#include <memory>

class UITableViewWithEmptyNews
    : public Foundation::Named<UITableViewWithEmptyNews, "UITableViewWithEmptyNews", UIKit::TableView> {
public:
    using Named::Named;

    // The label, in "HelveticaNeue-Bold" 18, not yet in the table.
    void initWithCoder() override;

    const std::shared_ptr<UIKit::Label>& emptyResultLabel() const { return m_emptyResultLabel; }
    void setEmptyResultLabel(std::shared_ptr<UIKit::Label> label) { m_emptyResultLabel = std::move(label); }

    void reloadData() override;

private:
    std::shared_ptr<UIKit::Label> m_emptyResultLabel;
};
