// A view that bounds the popovers shown from it: the area, in its own coordinates, a popover
// anchored in it must keep to (otherwise the screen's application frame).
#pragma once

#include "platform/graphics/Geometry.h"

class APPopoverParentView {
public:
    virtual ~APPopoverParentView() = default;
    virtual CoreGraphics::Rect displayAreaForPopover() const = 0;
};
