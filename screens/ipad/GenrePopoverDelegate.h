// What the tablet's genre list tells the screen that shows it: the genre the user chose. The
// callback is optional: a delegate that keeps the default hears nothing, and the list only
// moves its check mark.
#pragma once

#include <string>

class GenrePopoverDelegate {
public:
    virtual ~GenrePopoverDelegate() = default;

    // didSelectedGenreFilter:, also when the row already carried the check mark; the delegate
    // dismisses the popover if it wants it gone.
    virtual void didSelectedGenreFilter(const std::string& genre) {}
};
