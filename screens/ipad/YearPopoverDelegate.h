// What the tablet's year list tells the screen that shows it: the year the user chose. The
// callback is optional: a delegate that keeps the default hears nothing, and the list only
// moves its check mark.
#pragma once

#include <string>

class YearPopoverDelegate {
public:
    virtual ~YearPopoverDelegate() = default;

    // didSelectedYearFilter:, also when the row already carried the check mark; the delegate
    // dismisses the popover if it wants it gone.
    virtual void didSelectedYearFilter(const std::string& year) {}
};
