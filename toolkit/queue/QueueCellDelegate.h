// What a row of the download queue asks of the screen that shows it: whether to remove the
// download. The screen asks the user and removes through the download queue; the row itself
// removes nothing. The one method is optional: the default does nothing.
#pragma once

#include "platform/foundation/Dictionary.h"

#include <string>

class QueueCellDelegate {
public:
    virtual ~QueueCellDelegate() = default;

    // The row's download key {"type", "id"} and the title it shows.
    virtual void askRemoveWithInfo(const Foundation::Dictionary& downloadInfo,
                                   const std::string& downloadTitle)
    {
    }
};
