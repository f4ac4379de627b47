// Registers the scroll view, the table and the table cell with the run time (UIKit's
// registerClasses calls it): their factories, so nibs can make them, the properties nibs set
// on them by name (a table's style, row height and separator style; a cell's reuse
// identifier, selection style and accessory type) and the outlets nibs connect (a table's
// data source and delegate, a scroll view's delegate).
#pragma once

namespace UIKit::detail {

void registerScrollingClasses();

} // namespace UIKit::detail
