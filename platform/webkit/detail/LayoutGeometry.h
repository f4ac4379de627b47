// The sides of a box the layout adds up: margins, borders and paddings in pixels, top, right,
// bottom and left, as CSS writes them.
#pragma once

#include "platform/graphics/Geometry.h"

#include <algorithm>

namespace WebKit::detail {

struct Edges {
    CoreGraphics::Float top = 0, right = 0, bottom = 0, left = 0;
    CoreGraphics::Float horizontal() const { return left + right; }
    CoreGraphics::Float vertical() const { return top + bottom; }
};

inline Edges operator+(const Edges& a, const Edges& b)
{
    return {a.top + b.top, a.right + b.right, a.bottom + b.bottom, a.left + b.left};
}

// The rectangle inside the edges (never of negative size): a border box less its border is
// its padding box.
inline CoreGraphics::Rect inset(const CoreGraphics::Rect& rect, const Edges& edges)
{
    return CoreGraphics::Rect(rect.minX() + edges.left, rect.minY() + edges.top,
                              std::max<CoreGraphics::Float>(0, rect.width() - edges.horizontal()),
                              std::max<CoreGraphics::Float>(0, rect.height() - edges.vertical()));
}

} // namespace WebKit::detail
