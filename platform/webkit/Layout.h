// The page's picture: a simple block-and-line flow of a document at a width — block
// elements stack, inline text and images flow in lines that wrap at the width, hidden
// elements (display:none, head, script, style) take no room; what it reads of an element
// (display, colour, background, font size and weight, underline, width, height, margins and
// paddings) comes from its computed style, and an image's size also from its attributes. It is good enough to
// show what a page says and to answer offsetWidth/offsetHeight and which element lies under a point; it is
// not a browser's layout. Text uses the platform's pinned fonts (16-point sans, headings larger and bold,
// links blue and underlined). Painting fills the canvas only when the page gives its root or body a
// background: elsewhere the web view's own background shows. A layout may be given a time limit: past it,
// what is still to be laid out is left out (the layout is then not complete), so a document of any size costs
// the main loop at most that long.
#pragma once

#include "platform/graphics/Geometry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CoreGraphics {
class Context;
class Image;
} // namespace CoreGraphics

namespace WebKit {

class Document;
class Element;
namespace detail {
class StyleResolver;
}

class Layout {
public:
    // The decoded image the page holds for an <img> source, or null while it has none.
    using ImageSource = std::function<std::shared_ptr<const CoreGraphics::Image>(const std::string& url)>;

    // `styles` is the page's cascade; without it elements have the built-in style and their
    // style attributes only.
    Layout(const Document& document, CoreGraphics::Float width, ImageSource images = {},
           std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
           const detail::StyleResolver* styles = nullptr);
    ~Layout();
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    // Whether the whole document was laid out (false when the time limit cut it short).
    bool isComplete() const;
    // The laid-out size of the whole document (at least the width it was laid out at).
    CoreGraphics::Size contentSize() const;
    // An element's border box in document coordinates; none for an element that takes no
    // room (not connected, display:none, inside head).
    std::optional<CoreGraphics::Rect> frameOf(const Element& element) const;
    // The innermost element whose box holds `point` (document coordinates), or null.
    Element* elementAt(CoreGraphics::Point point) const;
    // Draws the document at the context's origin in document coordinates; only what lies
    // within the context's clip is drawn.
    void paint(CoreGraphics::Context& context) const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};

} // namespace WebKit
