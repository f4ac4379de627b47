// A table that shows a centred grey text while it has no rows: the screen or section that
// owns it sets the text ("Movie collection empty" on the library grid). A nib makes it (the
// label comes with initWithCoder, as wide as the table and 200 points high, resizing with it);
// every reload shows the label when the table is empty and hides it otherwise.
//
//     table->emptyResultLabel()->setText(Foundation::localizedString("Movie collection empty"));
//     table->reloadData();
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"

#include <memory>

class UITableViewWithNoDataHandler
    : public Foundation::Named<UITableViewWithNoDataHandler, "UITableViewWithNoDataHandler",
                               UIKit::TableView> {
public:
    using Named::Named;

    // The label, in "HelveticaNeue-Bold" 15 on the phone and 18 on the tablet, added to the
    // table at once, without text.
    void initWithCoder() override;

    // Alpha 1 while the table is empty (no section, or one without rows), else 0. Nothing until
    // a nib made the table.
    const std::shared_ptr<UIKit::Label>& emptyResultLabel() const { return m_emptyResultLabel; }
    void setEmptyResultLabel(std::shared_ptr<UIKit::Label> label) { m_emptyResultLabel = std::move(label); }

    void reloadData() override;

private:
    std::shared_ptr<UIKit::Label> m_emptyResultLabel;
};
