// An inline <svg> element written as the SVG document librsvg reads: XML with the SVG and XLink
// namespaces declared on the root, element and attribute names in the case SVG spells them (an
// HTML document keeps them in lower case: "lineargradient" is written "linearGradient", "viewbox"
// "viewBox"), text and attribute values escaped. What librsvg would never draw and cannot be
// written as XML is left out: scripts, foreign objects, comments, and names that are no XML
// names. The walk keeps its own stack (a subtree built by script may be deep) and stops at a
// bound of bytes.
#pragma once

#include "platform/graphics/Color.h"

#include <cstddef>
#include <string>

namespace WebKit {
class Element;
}

namespace WebKit::detail {

class SvgSerializer {
public:
    struct Serialised {
        std::string text;
        bool complete = true; // false: it grew past the bound, and the text stops there
    };
    // `color`: the root's colour (what currentColor is), in place of its own color attribute.
    static Serialised document(const Element& svg, size_t maxBytes, const CoreGraphics::Color& color);
};

} // namespace WebKit::detail
