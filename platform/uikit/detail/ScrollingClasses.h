// Makes the scroll view, the table and the table cell usable from nibs (UIKit's
// registerClasses calls it): the classes, the properties a nib sets on them by name (a scroll
// view's scrollEnabled and bounces; a table's style "plain" or "grouped", rowHeight and
// separatorStyle; a cell's reuseIdentifier, selectionStyle and accessoryType, with the
// constants' names in lower camel case) and the outlets a nib connects (a table's dataSource
// and delegate, a scroll view's delegate).
#pragma once

namespace UIKit::detail {

void registerScrollingClasses();

} // namespace UIKit::detail
