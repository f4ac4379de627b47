#include "toolkit/categories/UIViewFrameManipulations.h"

namespace {

// The frame with `change` applied to its values as 32-bit floats, set again.
template <class Change> void editFrame(UIKit::View& view, Change change)
{
    CoreGraphics::Rect frame = view.frame();
    float x = float(frame.origin.x), y = float(frame.origin.y);
    float width = float(frame.size.width), height = float(frame.size.height);
    change(x, y, width, height);
    view.setFrame({x, y, width, height});
}

} // namespace

void UIViewFrameManipulations::offsetXBy(UIKit::View& view, float dx)
{
    editFrame(view, [&](float& x, float&, float&, float&) { x += dx; });
}

void UIViewFrameManipulations::offsetYBy(UIKit::View& view, float dy)
{
    editFrame(view, [&](float&, float& y, float&, float&) { y += dy; });
}

void UIViewFrameManipulations::offsetXBy(UIKit::View& view, float dx, float dy)
{
    editFrame(view, [&](float& x, float& y, float&, float&) {
        x += dx;
        y += dy;
    });
}

void UIViewFrameManipulations::changeHeightTo(UIKit::View& view, float height)
{
    editFrame(view, [&](float&, float&, float&, float& h) { h = height; });
}

void UIViewFrameManipulations::changeWidthTo(UIKit::View& view, float width)
{
    editFrame(view, [&](float&, float&, float& w, float&) { w = width; });
}

void UIViewFrameManipulations::growHeightBy(UIKit::View& view, float dh)
{
    changeHeightTo(view, float(view.frame().size.height) + dh);
}

void UIViewFrameManipulations::setOriginYTo(UIKit::View& view, float y)
{
    editFrame(view, [&](float&, float& oy, float&, float&) { oy = y; });
}

void UIViewFrameManipulations::setOriginXTo(UIKit::View& view, float x)
{
    editFrame(view, [&](float& ox, float&, float&, float&) { ox = x; });
}
