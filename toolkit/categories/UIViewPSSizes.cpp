#include "toolkit/categories/UIViewPSSizes.h"

using UIKit::View;

float UIViewPSSizes::left(const View& view)
{
    return float(view.frame().origin.x);
}

void UIViewPSSizes::setLeft(View& view, float x)
{
    UIViewFrameManipulations::setOriginXTo(view, x);
}

float UIViewPSSizes::top(const View& view)
{
    return float(view.frame().origin.y);
}

void UIViewPSSizes::setTop(View& view, float y)
{
    UIViewFrameManipulations::setOriginYTo(view, y);
}

float UIViewPSSizes::right(const View& view)
{
    return left(view) + width(view);
}

void UIViewPSSizes::setRight(View& view, float right)
{
    setLeft(view, right - width(view));
}

float UIViewPSSizes::bottom(const View& view)
{
    return top(view) + height(view);
}

void UIViewPSSizes::setBottom(View& view, float bottom)
{
    setTop(view, bottom - height(view));
}

float UIViewPSSizes::width(const View& view)
{
    return float(view.frame().size.width);
}

void UIViewPSSizes::setWidth(View& view, float width)
{
    UIViewFrameManipulations::changeWidthTo(view, width);
}

float UIViewPSSizes::height(const View& view)
{
    return float(view.frame().size.height);
}

void UIViewPSSizes::setHeight(View& view, float height)
{
    UIViewFrameManipulations::changeHeightTo(view, height);
}

CoreGraphics::Point UIViewPSSizes::origin(const View& view)
{
    return {left(view), top(view)};
}

void UIViewPSSizes::setOrigin(View& view, CoreGraphics::Point origin)
{
    view.setFrame({{float(origin.x), float(origin.y)}, size(view)});
}

CoreGraphics::Size UIViewPSSizes::size(const View& view)
{
    return {width(view), height(view)};
}

void UIViewPSSizes::setSize(View& view, CoreGraphics::Size size)
{
    view.setFrame({origin(view), {float(size.width), float(size.height)}});
}
