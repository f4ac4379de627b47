// A view a container holds in a named place (a table's header view, a cell's accessory view):
// putting another view there takes the one held before out of its superview.
#pragma once

#include "platform/uikit/View.h"

#include <memory>

namespace UIKit::detail {

inline void replaceView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (slot && slot != view)
        slot->removeFromSuperview();
    slot = std::move(view);
}

} // namespace UIKit::detail
