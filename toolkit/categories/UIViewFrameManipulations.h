// Frame edits on views that change one or two of the frame's four values and keep the rest
// (the category FrameManipulations of views). Each reads the current frame, changes it and sets
// it again, so a view that lays out or resizes its subviews on a new frame does so. Geometry is
// in 32-bit floats, as the screens compute it.
//
//     UIViewFrameManipulations::offsetYBy(*banner, -banner->frame().size.height);
#pragma once

#include "platform/uikit/View.h"

class UIViewFrameManipulations {
public:
    // x += dx.
    static void offsetXBy(UIKit::View& view, float dx);
    // y += dy.
    static void offsetYBy(UIKit::View& view, float dy);
    // x += dx, y += dy.
    static void offsetXBy(UIKit::View& view, float dx, float dy);
    static void changeHeightTo(UIKit::View& view, float height);
    static void changeWidthTo(UIKit::View& view, float width);
    // changeHeightTo with the height plus `dh` (a negative value shrinks the view).
    static void growHeightBy(UIKit::View& view, float dh);
    static void setOriginYTo(UIKit::View& view, float y);
    static void setOriginXTo(UIKit::View& view, float x);
};
