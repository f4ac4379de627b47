// What the tablet's season list tells the show page that shows it: the season the user chose.
// The callback is optional: a delegate that keeps the default hears nothing.
#pragma once

#include "platform/foundation/Value.h"

class SeasonPopoverDelegate {
public:
    virtual ~SeasonPopoverDelegate() = default;

    // didSelectSeason:, with the season as a number (0 is the zero season), also when the row
    // already carried the check mark.
    virtual void didSelectSeason(const Foundation::Value& season) {}
};
