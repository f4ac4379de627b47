// Where a bar button sits, for anchoring a popover to it (the category APPopover of bar
// button items): the navigation bar that shows the item, found among the application's
// windows, answers the frame of the item's view itself.
//
//     CoreGraphics::Rect anchor = UIBarButtonItemAPPopover::frameInView(*item, keyView);
#pragma once

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"

#include <memory>

class UIBarButtonItemAPPopover {
public:
    // The item's frame in `view`'s coordinates; the zero rectangle when no bar shows the item.
    static CoreGraphics::Rect frameInView(const std::shared_ptr<UIKit::BarButtonItem>& item,
                                          const std::shared_ptr<UIKit::View>& view);
    // The bar showing the item; nothing when none does.
    static std::shared_ptr<UIKit::View> superview(const std::shared_ptr<UIKit::BarButtonItem>& item);
};
