// Frame accessors on views by edge and dimension (the category PSSizes of views): each setter
// changes one value of the frame and keeps the others, so `setRight` and `setBottom` move the
// view and keep its size. `offsetXBy` and `offsetYBy` are the frame manipulations' own.
//
//     UIViewPSSizes::setRight(*closeButton, UIViewPSSizes::width(*header) - 10);
#pragma once

#include "platform/uikit/View.h"
#include "toolkit/categories/UIViewFrameManipulations.h"

class UIViewPSSizes {
public:
    static float left(const UIKit::View& view);
    static void setLeft(UIKit::View& view, float x);
    static float top(const UIKit::View& view);
    static void setTop(UIKit::View& view, float y);
    // x + width.
    static float right(const UIKit::View& view);
    // x = right - width.
    static void setRight(UIKit::View& view, float right);
    // y + height.
    static float bottom(const UIKit::View& view);
    // y = bottom - height.
    static void setBottom(UIKit::View& view, float bottom);
    static float width(const UIKit::View& view);
    static void setWidth(UIKit::View& view, float width);
    static float height(const UIKit::View& view);
    static void setHeight(UIKit::View& view, float height);
    static CoreGraphics::Point origin(const UIKit::View& view);
    static void setOrigin(UIKit::View& view, CoreGraphics::Point origin);
    static CoreGraphics::Size size(const UIKit::View& view);
    static void setSize(UIKit::View& view, CoreGraphics::Size size);

    static void offsetXBy(UIKit::View& view, float dx) { UIViewFrameManipulations::offsetXBy(view, dx); }
    static void offsetYBy(UIKit::View& view, float dy) { UIViewFrameManipulations::offsetYBy(view, dy); }
};
