// Flexible boxes: the items of a `display: flex` container (and of the phone's older
// `display: -webkit-box`, whose -webkit-box-orient, -webkit-box-direction, -webkit-box-pack,
// -webkit-box-align and -webkit-box-flex say the same things) laid out along a row or a column,
// in one line or wrapped into several: each item starts at its basis (its flex-basis, its width
// or height, or its content), grows into the free room by its grow factor or shrinks by its
// shrink factor weighed by its basis, within its min and max sizes (an auto min-width is its
// content's narrowest); lines are as tall as their tallest item, items are placed along the line
// by justify-content (auto margins first) and across it by align-items or align-self (stretch,
// start, end, center, baseline); the lines of a wrapping box share its cross size by
// align-content (stretch, start, end, center, space-between, space-around, space-evenly). Every
// item is laid out once, as a box of its own; a run of text among the items is an item of its
// own. Absolute children are placed as in any block.
#pragma once

#include "platform/webkit/detail/ContentWidth.h"
#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/InlineFlow.h"
#include "platform/webkit/detail/LayoutContext.h"
#include "platform/webkit/detail/ReplacedContent.h"

#include <memory>
#include <optional>
#include <vector>

namespace WebKit::detail {

class BlockFlow;
enum class LinePacking : unsigned char;
class PositionedLayout;

class FlexLayout {
public:
    using Float = CoreGraphics::Float;

    FlexLayout(LayoutContext& context, ContentWidth& widths, InlineFlow& inlines, ReplacedContent& replaced,
               PositionedLayout& positioned)
        : m_context(context), m_widths(widths), m_inlines(inlines), m_replaced(replaced),
          m_positioned(positioned)
    {
    }

    // Lays out the container's items in its content box (`flow`: its left, width, top and
    // definite height), then moves the flow below them; its baseline is its first line's.
    void layout(Flow& flow, int box, const Element& container, const BoxStyle& style, int nesting,
                BlockFlow& blocks);

private:
    struct Item;
    struct Line;
    struct Setup;

    // The items in their order (order, then the document's), each with its style and box.
    std::vector<Item> collectItems(Flow& flow, int box, const Element& container, const BoxStyle& style,
                                   const Setup& setup, int nesting);
    // Its flex base size and its min and max main sizes; a column item is laid out here (its
    // height is its content's at its width).
    void measure(Item& item, const Setup& setup, BlockFlow& blocks);
    static void resolveLine(Line& line, Float room, bool row);
    static void packLines(std::vector<Line>& lines, Float room, LinePacking packing);
    // How the container lays out: its axis, wrapping, justifying and aligning.
    static Setup setupOf(const ComputedStyle& computed);
    // The measured items broken into lines (when wrapping), flexed into their room, and each
    // line's cross size.
    std::vector<Line> makeLines(std::vector<Item>& items, const Setup& setup, BlockFlow& blocks);
    // Moves a line's items to their places, the line `crossAt` across the content box.
    void placeLine(Line& line, const Setup& setup, const Flow& flow, Float crossAt, Float& contentMain,
                   std::optional<Float>& firstBaseline);
    // Lays out a row item at its main size, its cross size from its content.
    void layoutItem(Item& item, Float width, const Setup& setup, BlockFlow& blocks);
    // A run of text among the items: its lines laid out at the origin `width` wide.
    Float layoutText(Item& item, Float width);

    LayoutContext& m_context;
    ContentWidth& m_widths;
    InlineFlow& m_inlines;
    ReplacedContent& m_replaced;
    PositionedLayout& m_positioned;
};

} // namespace WebKit::detail
