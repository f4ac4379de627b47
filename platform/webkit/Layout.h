// The page's picture: a box layout of a document in a viewport, as a browser's CSS layout does it
// for the pages an ad or a small site is made of. Every element's computed style decides its box:
// block boxes stack with their margins (adjacent margins collapse, auto margins centre a block of
// given width), padding and borders around a content box of the given or the available width
// (either box-sizing), heights from the content or as given, in px, % or em, within min-* and
// max-*; inline content flows in lines that wrap at the width (unless white-space says nowrap),
// on a common baseline, each line as tall as its line-height asks and aligned by text-align;
// inline-blocks are atomic pieces of a line, as wide as their content when their width is auto,
// aligned by vertical-align (baseline, middle, top, bottom); relative positioning moves a box and
// what it holds, absolute boxes are placed in their containing block (the nearest positioned
// ancestor, else the viewport) by top, right, bottom and left, fixed ones in the viewport as it
// stands at the top of the page. Painting follows the stacking order: positioned boxes and those
// with opacity or a transform paint above the flow in z-index order, overflow:hidden clips what a
// box holds, visibility:hidden keeps the room but paints nothing. A transformed box (a block or
// an atomic piece of a line) is drawn, hit and measured by getBoundingClientRect through its
// transform about its transform-origin (Transforms.h: flat, as a renderer without 3D draws), with
// everything inside it; it holds the absolute and fixed boxes inside it as a positioned box does.
// Text uses the platform's pinned fonts (the generic families, bold and italic). Floats take their
// place beside the lines and the boxes of other formatting contexts, and clear moves below them;
// tables are laid out as a browser's automatic and fixed table layouts do (cells outside a table
// make one of their own); flexible boxes (flex and the older -webkit-box) grow, shrink, wrap and
// align their items; ::before and ::after make boxes of their content. Painting fills the canvas
// only when the page gives its root or body a background: elsewhere the web view's own background
// shows. A layout may be given a time limit and a memory limit: past either, what is still to be
// laid out is left out (the layout is then not complete), so a document of any size costs the main
// loop at most that long and that much.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CoreGraphics {
class Context;
class Image;
} // namespace CoreGraphics

namespace WebKit {

class Document;
class Element;
class Picture;
namespace detail {
class StyleResolver;
struct TransformFunction;
} // namespace detail

class Layout {
public:
    // The picture the page has for an <img> source or a background image's url (Picture.h), or
    // null while it has none.
    using PictureSource = std::function<std::shared_ptr<Picture>(const std::string& url)>;
    // What a canvas element shows at the time it is painted, or null for nothing.
    using CanvasSource = std::function<std::shared_ptr<const CoreGraphics::Image>(const Element& canvas)>;
    // The picture an element draws of itself (an inline <svg>, whose currentColor is `color`, its
    // computed colour), or null.
    using ElementPictureSource =
        std::function<std::shared_ptr<Picture>(const Element& element, const CoreGraphics::Color& color)>;

    // `viewport` is the web view's size: the width lines wrap at and the initial containing
    // block of absolute and fixed boxes. `styles` is the page's cascade; without it elements
    // have the built-in style and their style attributes only. Past `memoryLimit` bytes of
    // boxes and lines the rest is left out, as past the time limit. Without `elementPictures` an
    // inline <svg> is laid out at its size and shows nothing.
    Layout(const Document& document, CoreGraphics::Size viewport, PictureSource pictures = {},
           std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
           const detail::StyleResolver* styles = nullptr, size_t memoryLimit = SIZE_MAX,
           ElementPictureSource elementPictures = {});
    ~Layout();
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    // Whether the whole document was laid out (false when the time limit cut it short).
    bool isComplete() const;
    // The laid-out size of the whole document (at least the width it was laid out at).
    CoreGraphics::Size contentSize() const;
    // About the memory the layout holds (its boxes, texts and painting order).
    size_t memoryBytes() const;
    // An element's border box in document coordinates; none for an element that takes no
    // room (not connected, display:none, inside head).
    std::optional<CoreGraphics::Rect> frameOf(const Element& element) const;
    // Its padding box (the border box less its borders), what clientWidth and clientHeight
    // measure; none as well for an element laid out inline, as it has no box of its own (its
    // box only encloses its pieces), though a picture, frame or control in a line has one.
    std::optional<CoreGraphics::Rect> paddingBoxOf(const Element& element) const;
    // The border box as the page shows it, through the element's transform and those of the
    // boxes it is drawn within (the bounding box of its corners): what getBoundingClientRect
    // measures. None where frameOf has none.
    std::optional<CoreGraphics::Rect> shownBoxOf(const Element& element) const;
    // The topmost element painted at `point` (document coordinates), or null.
    Element* elementAt(CoreGraphics::Point point) const;

    // A box enlarged more than this many times by its transforms (with those it is drawn within)
    // is not drawn: nothing a creative shows needs a thousandfold zoom, and drawing text or a
    // picture that large would take the drawing's memory and time without bound (the page says it
    // once: hasEnlargedTransform).
    static constexpr double MaxTransformScale = 1000;
    // Whether a box's transform enlarges it past MaxTransformScale.
    bool hasEnlargedTransform() const;
    // What animations give a box between layouts: its transform's functions and its opacity,
    // each when it changed.
    struct AnimatedLook {
        const Element* element;
        const std::vector<detail::TransformFunction>* transform = nullptr;
        std::optional<float> opacity;
    };
    // Draws the boxes so from now on without laying them out again; false (and nothing changed)
    // when one of them was not laid out as a layer of its own for what changed (it must be laid
    // out again).
    bool setAnimatedLooks(const std::vector<AnimatedLook>& looks);
    // Draws the document at the context's origin in document coordinates; only what lies
    // within the context's clip is drawn. Canvas elements show what `canvases` gives for them
    // then (scaled to their content box as pictures are).
    void paint(CoreGraphics::Context& context, const CanvasSource& canvases = {}) const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};

} // namespace WebKit
