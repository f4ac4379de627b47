// Inline content in lines: words of text, the starts and ends of inline elements (their
// margins, borders and paddings take room in the line), breaks, and atomic pieces (pictures,
// controls, inline-blocks) that others make. A piece goes on the line after a space when one
// came before it, else on a new line when it does not fit (unless white-space says nowrap).
// A finished line puts its pieces on one baseline (or by their vertical-align), moves them by
// the text alignment and is as tall as its pieces' room; an inline element's box is what
// encloses its pieces, found once the whole document is laid out.
#pragma once

#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/LayoutContext.h"

#include <string_view>
#include <vector>

namespace WebKit {
class Node;
}

namespace WebKit::detail {

class InlineFlow {
public:
    using Float = CoreGraphics::Float;

    explicit InlineFlow(LayoutContext& context) : m_context(context) {}

    // A text node's words, in its parent's style, owned by the box `owner`.
    void addText(Flow& flow, const Node& node, const BoxStyle& style, int owner);
    // A list item's marker inside its first line, as a word of the item (`source`) and a space.
    void addMarker(Flow& flow, std::string_view text, const Node& source, const BoxStyle& style, int owner);
    // An inline element's start and end: its margin, border and padding on that side.
    void beginInline(Flow& flow, int box, const BoxStyle& style);
    void endInline(Flow& flow, int box, const BoxStyle& style);
    // Makes room for an inline piece `width` wide (a word, a box) of the box `owner`: on this
    // line after a space when one came before it, else on a new line. The piece then goes at
    // the line's width; the space it took before the piece is answered.
    Float placeBox(Flow& flow, Float width, const BoxStyle& style, int owner);
    // Puts an atomic piece on the line where placeBox made room for it.
    void addPiece(Flow& flow, LinePiece piece);
    // The inline element `owner` (of `style`) holds the line's last piece (an inline-block):
    // its box spans the piece, as tall as its own text is on the line.
    void coverLastPiece(Flow& flow, int owner, const BoxStyle& style);
    // A <br>, or a kept newline: ends the line (an empty one is as tall as the block's line).
    void breakLine(Flow& flow);
    // A float met in the flow: placed where the line stands when nothing is on it yet or it fits
    // beside what is, else below the line.
    void addFloat(Flow& flow, const FloatPiece& piece);
    // Places a float in the flow's formatting context, at `top` or below, with what it holds
    // (`pending`: until the margins its block waits for are known).
    void placeFloat(Flow& flow, const FloatPiece& piece, Float top, bool pending = false);
    // Places the pending pieces of a line, then moves below the line (and the floats that waited
    // for it below it).
    void finishLine(Flow& flow);
    // Once everything is laid out: each inline element's box (of the boxes from `from` on)
    // encloses its pieces and its inline children's boxes, with its padding and border above
    // and below.
    void finishInlineBoxes(size_t from);

private:
    void addWord(Flow& flow, std::string_view word, const Node& source, const BoxStyle& style, int owner);
    void pushMarker(Flow& flow, int box, const BoxStyle& style, Float x, Float width);
    // Puts a piece on the flow's line: a line starts in the room a finished line left.
    void pushPiece(Flow& flow, LinePiece&& piece);
    // A space met in the text of `owner`, unless one waits already (the first of a run stays).
    void noteSpace(Flow& flow, const BoxStyle& style, int owner);
    // Puts the waiting space `width` wide on the line before a piece of `owner`.
    void placeSpace(Flow& flow, Float width, int owner);
    // A new line's room between the floats beside it, moved down past them until a piece
    // `width` wide fits (or no float is left beside it).
    void fitLine(Flow& flow, Float width);
    struct LineMetrics {
        Float ascent, descent, middle;
    };
    LineMetrics measureLine(const Flow& flow) const;
    void placePiece(LinePiece& piece, const LineMetrics& line, Float lineTop, Float dx);

    LayoutContext& m_context;
    // The emptied lists of finished lines: a page has a flow for every block that holds text, and
    // a piece is large, so each new line takes one of these rather than growing its own.
    std::vector<std::vector<LinePiece>> m_spareLines;
};

} // namespace WebKit::detail
