// Boxes taken out of the flow, and relative offsets. An absolute box is placed in its
// containing block (the padding box of the nearest positioned or transformed ancestor, else the
// viewport) once that block is laid out, with its offsets, margins and size solved as CSS solves them: an
// auto width shrinks to the content, auto margins between given offsets and a size centre it, an offset left
// auto keeps the place the box would have had in the flow. A fixed box is placed in the viewport as it stands
// at the top of the page, or in a transformed ancestor as an absolute one. A relatively positioned box moves
// with all it holds. A positioned inline element is the containing block of the absolute boxes inside it too:
// its padding box, known only once every line is laid out, so they are placed last.
#pragma once

#include "platform/webkit/detail/ContentWidth.h"
#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/LayoutContext.h"
#include "platform/webkit/detail/ReplacedContent.h"

#include <memory>
#include <vector>

namespace WebKit::detail {

class BlockFlow;

class PositionedLayout {
public:
    using Float = CoreGraphics::Float;
    using Rect = CoreGraphics::Rect;

    PositionedLayout(LayoutContext& context, ReplacedContent& replaced, ContentWidth& widths)
        : m_context(context), m_replaced(replaced), m_widths(widths)
    {
    }

    // A relatively positioned box's offset: left over right, top over bottom.
    static CoreGraphics::Point relativeOffset(const BoxStyle& style, Float containingWidth,
                                              std::optional<Float> containingHeight);

    // The positioned box `box` (-1: the viewport) starts: the absolute boxes met until it ends
    // are placed in it, and the fixed ones too when it is transformed.
    void enter(int box, bool transformed = false) { m_containers.push_back({box, transformed, {}}); }
    // It ends, its padding box now known: its absolute boxes are laid out there with `blocks`.
    void leave(const Rect& paddingBox, BlockFlow& blocks);
    // A positioned inline element's end: its absolute boxes wait for its box to be known.
    void leaveInline();
    // Once the inline boxes are known: places the absolute boxes of positioned inline elements
    // in their padding boxes. Whether it placed any (they may hold more inline containers).
    bool placeInInlines(BlockFlow& blocks);
    // A positioned block's end: its absolute boxes are placed in its padding box, then it moves
    // with everything laid out since `range` by its relative offset.
    void leaveBlock(int box, const BoxStyle& style, const Flow& flow, const LaidOut::Range& range,
                    BlockFlow& blocks);
    // An absolute or fixed box met in `flow`: placed once its containing block is laid out; it
    // remembers where it would have stood in the flow, for the offsets it leaves auto.
    void defer(const Flow& flow, const Element& element, int box, const BoxStyle& style,
               std::unique_ptr<ComputedStyle> computed, Display display, int nesting);
    // The fixed boxes met so far, once the whole document is laid out.
    void placeFixed(const Rect& viewport, BlockFlow& blocks);

private:
    struct Deferred {
        const Element* element;
        int box;
        BoxStyle style;
        std::unique_ptr<ComputedStyle> computed; // held for it (`style` may point to a shared one)
        CoreGraphics::Point staticPosition;
        int nesting;
        Display display;
    };
    struct Container {
        int box; // -1: the viewport
        bool transformed;
        std::vector<Deferred> absolutes;
    };
    // What solving one axis gives: the margin-box start, the content size (none: from the content).
    struct Axis {
        Float position;
        std::optional<Float> content;
        Edges margin;
    };

    void place(Deferred& deferred, const Rect& block, BlockFlow& blocks);
    Axis horizontal(Deferred& deferred, const Rect& block, const Edges& edges,
                    std::optional<CoreGraphics::Size> natural);
    Axis vertical(const Deferred& deferred, const Rect& block, const Edges& edges, Edges margin,
                  std::optional<CoreGraphics::Size> natural);

    LayoutContext& m_context;
    ReplacedContent& m_replaced;
    ContentWidth& m_widths;
    std::vector<Container> m_containers;       // the positioned boxes being laid out, innermost last
    std::vector<Container> m_inlineContainers; // ended, their boxes not yet known
    std::vector<Deferred> m_fixed;
};

} // namespace WebKit::detail
