// What the tablet's sort list tells the screen that shows it: the sort the user chose. The
// callback is optional: a delegate that keeps the default hears nothing, and the list only
// moves its check mark.
#pragma once

#include <string>

class SortPopoverDelegate {
public:
    virtual ~SortPopoverDelegate() = default;

    // didSelectedSortFilter:, also when the row already carried the check mark; the delegate
    // dismisses the popover if it wants it gone.
    virtual void didSelectedSortFilter(const std::string& sort) {}
};
