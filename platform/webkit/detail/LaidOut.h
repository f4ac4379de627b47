// What a layout found: the boxes of the elements that take room, their backgrounds and borders,
// the pieces of text and the replaced boxes (pictures, frames, controls), the clips, the
// transformed boxes, the order everything paints in, and the page's size. The layout's rooms
// write it; painting and hit testing only read it (but for the transforms and opacities that
// animations move between layouts). Every box, piece and clip is laid out in the page's
// coordinates; a transformed box and everything drawn within it are drawn through its
// transform (and those of the transformed boxes around it): their space.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/FormControlLook.h"
#include "platform/webkit/detail/LayoutGeometry.h"
#include "platform/webkit/detail/PaintValues.h"
#include "platform/webkit/detail/Transforms.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace WebKit {
class Element;
class Picture;
} // namespace WebKit

namespace WebKit::detail {

struct LaidOut {
    using Float = CoreGraphics::Float;
    using Rect = CoreGraphics::Rect;

    struct Box {
        const Element* element;
        int parent;             // -1 for the root
        int depth;              // levels below the root element
        bool block;             // a block's box is its own; an inline element's encloses its pieces
        bool atomic = false;    // a picture, frame or control in a line: its one piece is its box
        bool outOfFlow = false; // absolute or fixed: no part of an inline parent's box
        bool floating = false;  // a float: paints after the blocks around it, before their lines
        // A block inside an inline element widens that element's box to the block's line: this
        // far left of the block's own box and this wide (none when 0).
        Float lineLeft = 0, lineWidth = 0;
        std::optional<Rect> rect = std::nullopt;
        CoreGraphics::Point start{}; // where an inline element began, for one that has no pieces
        int look = -1;               // what it paints, in `looks`: most boxes paint nothing of their own
        int transform = -1;          // its own, in `transforms`
        Float extentAbove = 0, extentBelow = 0; // an inline box's padding and border around its text
        bool visible = true;
        bool clips = false;   // overflow:hidden clips what it holds to its padding box
        int clipParent = -1;  // the box whose clip this one is under (its containing block's)
        int clip = -1;        // of its own box, in `clips`
        int contentClip = -1; // of what it holds
        // Its place in the stacking order.
        bool layerRoot = false;
        bool animatedOpacity = false; // its opacity may change without a layout: it paints as a group
        int z = 0;
        float opacity = 1;
        int layer = 0;
        int space = -1; // the transformed box it is drawn through (in `transforms`), -1 for none
    };
    // A transformed box: its functions and origin as its style gives them, and what they make of
    // its border box.
    struct Transformed {
        int box;
        TransformList list;
        TransformOrigin origin;
        CoreGraphics::AffineTransform own{};    // in the page's coordinates, about its origin
        CoreGraphics::AffineTransform toPage{}; // own, then the transforms it is drawn within
        CoreGraphics::AffineTransform fromPage{};
        int outer = -1;        // the transformed box whose space it is in (in `transforms`)
        bool drawn = true;     // false: it flattens to nothing, or is enlarged past the bound
        bool enlarged = false; // past the bound (Layout::MaxTransformScale)
    };
    // A box's background, shadows and border.
    struct Look {
        std::optional<CoreGraphics::Color> background;
        // The background's images, the first on top: each layer with the picture its url names
        // (null while there is none, and for a gradient).
        struct Layer {
            BackgroundLayer value;
            std::shared_ptr<Picture> picture;
        };
        std::vector<Layer> layers;
        std::vector<CssShadow> shadows; // the first on top
        Edges border;
        std::array<CoreGraphics::Color, 4> borderColor{}; // top, right, bottom, left
        Float radius = 0;
        // A table's collapsed borders, painted over the backgrounds of its cells: they are held
        // by its last cell, from that cell's border box's origin (so they move with the table).
        struct Strip {
            Rect rect;
            CoreGraphics::Color color;
        };
        std::vector<Strip> tableBorders;
    };
    // A list item's bullet, drawn as a shape in its rectangle rather than as a glyph.
    enum class Bullet : unsigned char { None, Disc, Circle, Square };
    struct TextRun {
        Rect rect;
        std::string text;
        CoreGraphics::Font font;
        CoreGraphics::Color color;
        bool underline, lineThrough;
        Float baseline;
        int owner;
        Bullet bullet = Bullet::None;
        std::shared_ptr<const std::vector<CssShadow>> shadows = {}; // the first on top
    };
    struct Replaced {
        Rect rect; // the content box
        int owner;
        std::shared_ptr<Picture> picture;
        bool frame;
        std::optional<ControlLook> control;
    };
    struct PaintItem {
        enum class Kind : unsigned char { Box, Text, Replaced, BeginGroup, EndGroup } kind;
        int index;
    };

    CoreGraphics::Size content;
    bool complete = true;
    std::optional<CoreGraphics::Color> canvas;
    int canvasBox = -1; // the element whose background (colour and images) became the canvas's
    std::vector<Box> boxes;
    std::vector<Look> looks;
    std::vector<Rect> clips;
    std::vector<int> clipSpaces; // each clip's space (the Box::space of the box it clips)
    std::vector<Transformed> transforms;
    std::vector<TextRun> texts;
    std::vector<Replaced> replaced;
    std::vector<PaintItem> order;

    // Where the lists end now: what is laid out after it is a subtree that can be moved whole.
    struct Range {
        size_t boxes, texts, replaced;
    };
    Range mark() const { return {boxes.size(), texts.size(), replaced.size()}; }
    // Moves what was laid out since `from` (until `to`, when given), and the box `box` (none:
    // -1), by (dx, dy).
    void shift(int box, const Range& from, Float dx, Float dy) { shift(box, from, mark(), dx, dy); }
    void shift(int box, const Range& from, const Range& to, Float dx, Float dy);

    // The element's box, or -1.
    int boxOf(const Element* element) const;
    // About the memory the tree holds: its lists, its lines' texts and its index of boxes.
    size_t memoryBytes() const;
    const Look* lookOf(const Box& box) const { return box.look < 0 ? nullptr : &looks[size_t(box.look)]; }
    Edges borderOf(const Box& box) const { return box.look < 0 ? Edges{} : looks[size_t(box.look)].border; }
    const Rect* clipOf(const Box& box, bool content) const
    {
        int clip = content ? box.contentClip : box.clip;
        return clip < 0 ? nullptr : &clips[size_t(clip)];
    }
    // Whether the box paints as a group of its own: translucent, transformed, or with an opacity
    // that animations move.
    bool isGroup(const Box& box) const
    {
        return box.opacity < 1 || box.transform >= 0 || box.animatedOpacity;
    }

    // The transforms' matrices from their boxes as laid out, and the space each box is drawn in.
    void placeTransforms();
    // The transforms' matrices again, after animations changed their functions.
    void updateTransforms();
    // The box's border box as it shows in the page: through its space, the bounding box of its
    // four corners.
    Rect shownRect(const Box& box) const;
    // Whether the space is drawn (it and the spaces it is in are), and a page point in it.
    bool isDrawn(int space) const { return space < 0 || transforms[size_t(space)].drawn; }
    CoreGraphics::Point inSpace(int space, CoreGraphics::Point point) const
    {
        return space < 0 ? point : transforms[size_t(space)].fromPage.apply(point);
    }

private:
    // Each element's box, sorted by element when first asked for (most layouts are only painted).
    mutable std::vector<std::pair<const Element*, int>> m_index;
    mutable bool m_indexed = false;
};

} // namespace WebKit::detail
