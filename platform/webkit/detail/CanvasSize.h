// The size a canvas element's width and height attributes give its bitmap, as the layout and the
// canvas's bindings read it: 300 x 150 for an attribute that is missing or not a non-negative
// integer (past 2^31 - 1 included).
#pragma once

namespace WebKit {

class Element;

struct CanvasSize {
    int width = 300;
    int height = 150;
};
CanvasSize canvasSizeOf(const Element& canvas);

} // namespace WebKit
