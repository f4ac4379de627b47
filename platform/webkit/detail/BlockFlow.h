// Blocks in flow: each block-level child stacks below the one before, as wide as its
// container less its margins unless its width says otherwise (auto margins around a narrower
// block centre it), as tall as its content unless its height says otherwise, within its min
// and max sizes. Adjacent margins collapse: a block's with its neighbours' and, where no
// border, padding or clip separates them, with its first and last children's; an empty
// block's margins collapse through it. Inline content between blocks goes to the inline flow,
// inline-blocks are laid out here as blocks of their own and placed as pieces of a line, and
// absolute boxes are handed to the positioned layout (a positioned inline element holds those
// inside it, as a positioned block does). A list item shows its marker outside its box, left
// of its first line, or inside, as the first word of that line. Blocks recurse (to a bounded depth);
// inline elements are walked with a stack of their own, as script can nest them without bound.
#pragma once

#include "platform/webkit/detail/ContentWidth.h"
#include "platform/webkit/detail/FlexLayout.h"
#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/InlineFlow.h"
#include "platform/webkit/detail/LayoutContext.h"
#include "platform/webkit/detail/ListMarkers.h"
#include "platform/webkit/detail/PositionedLayout.h"
#include "platform/webkit/detail/ReplacedContent.h"
#include "platform/webkit/detail/TableLayout.h"

#include <deque>

namespace WebKit::detail {

class BlockFlow {
public:
    using Float = CoreGraphics::Float;
    using Rect = CoreGraphics::Rect;

    BlockFlow(LayoutContext& context, InlineFlow& inlines, ReplacedContent& replaced, ContentWidth& widths,
              PositionedLayout& positioned)
        : m_context(context), m_inlines(inlines), m_replaced(replaced), m_widths(widths),
          m_positioned(positioned)
    {
    }

    // Lays out the children of a box that starts a layout of its own (the root, an inline-block,
    // an absolute box, a float, a flex item, a table cell): margins inside it stay inside, and it
    // holds its floats. `frame` is its border box (height unused).
    Flow::Result layoutFormattingRoot(int box, const Element& element, const BoxStyle& style,
                                      const Rect& frame, std::optional<Float> height, int nesting);
    // What a box holds, in its flow: its children in lines and blocks, or its flexible box's
    // items, or its table.
    void layoutContent(Flow& flow, int box, const Element& element, const BoxStyle& style, int nesting);

private:
    // One level of the walk over a block's inline content.
    struct Level {
        LaidOutChildren children;
        size_t next;
        BoxStyle style;
        int box;
        int depth;
        std::unique_ptr<ComputedStyle> computed; // held for inline levels (`style` may point to a shared one)
        bool styled = true;                      // false past the styled depth
        bool positioned = false;                 // a positioned inline: the absolute boxes' container
    };

    // The children of a block container, in its flow.
    void layoutChildren(Flow& flow, int box, const Element& element, const BoxStyle& style, int nesting);
    // What a child met in the walk takes from the level it is met at. The style is the level's
    // own, read in place: it is valid until the child pushes a level of its own on the walk's
    // stack, the last thing a child does.
    struct Parent {
        const BoxStyle& style;
        int box;
        int depth; // the child's
    };
    // One element child met in the walk: laid out by what it is; an inline one with children is
    // pushed on the walk's stack.
    void layoutChild(Flow& flow, std::vector<Level>& stack, const Element& child, const Parent& parent,
                     int nesting);
    // An element past the styled depth: its parent's style, inline.
    void layoutUnstyledChild(Flow& flow, std::vector<Level>& stack, const Element& child,
                             const Parent& parent);

    // The box's content width and horizontal margins in a containing block `available` wide:
    // auto widths fill it (or take `autoWidth`, for pictures and shrink-to-fit boxes), auto
    // margins around a narrower box centre it.
    struct Horizontal {
        Float marginLeft, marginRight, content;
    };
    Horizontal horizontalOf(const BoxStyle& style, Float available, const Edges& edges,
                            std::optional<Float> autoWidth);

    // A block-level child in flow.
    void layoutChildBlock(Flow& flow, int box, const Element& child, const BoxStyle& style, Display display,
                          int nesting);
    // The block's height once its content is laid out, and the margins below it. `waitingAt`: the
    // box's place in the list of boxes waiting for their margins (SIZE_MAX when it did not wait).
    void finishChildBlock(Flow& flow, Flow& inner, int box, size_t waitingAt, const BoxStyle& style,
                          std::optional<Float> given, bool collapseBottom);
    // A list item's marker text (none for another block, or a list item without one), and the
    // marker drawn outside the item, left of its first line.
    std::string markerOf(const Element& element, const BoxStyle& style);
    void placeOutsideMarker(const Flow& inner, int box, const BoxStyle& style, const std::string& marker);
    // An inline-block: laid out at the origin as a block of its own, as wide as its content when
    // its width is auto, then placed in the line as one piece.
    void addInlineBlock(Flow& flow, int box, const Element& element, const BoxStyle& style, int nesting);
    // A box of its own laid out at the origin in a containing block of that size: as wide as its
    // content when its width is auto (never wider than the room). Its margins, border box size
    // and last baseline.
    struct Atomic {
        Edges margin;
        CoreGraphics::Size size;
        std::optional<Float> baseline;
    };
    Atomic layoutAtOrigin(int box, const Element& element, const BoxStyle& style, Float containingWidth,
                          std::optional<Float> containingHeight, int nesting);
    // A float: laid out as a box of its own, then placed among its formatting context's floats.
    void layoutFloat(Flow& flow, int box, const Element& element, const BoxStyle& style, Display display,
                     int nesting);
    // Where clear moves a box to (below the floats on its sides), if it moves it.
    static std::optional<Float> clearanceOf(const BoxStyle& style, const Flow& flow);

    LayoutContext& m_context;
    InlineFlow& m_inlines;
    ReplacedContent& m_replaced;
    ContentWidth& m_widths;
    PositionedLayout& m_positioned;
    ListMarkers m_markers;
    FlexLayout m_flex{m_context, m_widths, m_inlines, m_replaced, m_positioned};
    TableLayout m_tables{m_context, m_widths};
    // The walks' stacks, one a nesting of layoutChildren, kept for the layout: a page lays out
    // hundreds of blocks, each of which would otherwise take a stack from the heap. A deque, so
    // that a deeper walk adding one leaves the outer ones where they are.
    std::deque<std::vector<Level>> m_stacks;
    size_t m_stacksInUse = 0;
};

} // namespace WebKit::detail
