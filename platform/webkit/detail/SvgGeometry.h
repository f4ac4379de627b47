// The geometry of inline SVG's elements as script reads it (getBBox): each shape's box in its own
// user space (rect, circle, ellipse, line, polyline, polygon, path, with its curves and arcs as far
// as they reach), and a container's (svg, g, a, switch) as the union of its children's, each
// through its own transform attribute; the element's own transform is not part of its box. Lengths
// are read as user units. The walk of a container keeps its own stack: a tree script built may be
// deeper than recursion could go.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"

#include <optional>
#include <string_view>

namespace WebKit {
class Element;
}

namespace WebKit::detail::SvgGeometry {

// The element's box; none for an element that draws nothing (text and what is not a shape count
// as nothing here), or a container with nothing drawn inside it.
std::optional<CoreGraphics::Rect> boxOf(const Element& element);
// A transform attribute's list as one transform: identity for none, and for a list that does not
// read as one (browsers drop such a list whole).
CoreGraphics::AffineTransform transformOf(std::string_view list);
// Path data (a d attribute) as a path, up to the first thing that does not read, as browsers draw
// what comes before an error.
CoreGraphics::Path pathOf(std::string_view data);

} // namespace WebKit::detail::SvgGeometry
