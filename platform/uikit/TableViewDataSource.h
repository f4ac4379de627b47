// Where a table's contents come from: how many sections and rows it has, the cell of each row
// it shows, and the titles of the section headers and footers. The table asks for the counts
// (and, through its delegate, the heights) of every row once per reload, and for a row's cell
// only when that row comes into view.
#pragma once

#include "platform/uikit/IndexPath.h"

#include <memory>
#include <string>

namespace UIKit {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
    // tableView:numberOfRowsInSection:
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // tableView:cellForRowAtIndexPath:; no cell leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;
    // An empty title is none: the section has no header (or footer) title.
    virtual std::string titleForHeaderInSection(TableView& tableView, int section) { return {}; }
    virtual std::string titleForFooterInSection(TableView& tableView, int section) { return {}; }
};

} // namespace UIKit
