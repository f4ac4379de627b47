// The state of one block container's content while it is laid out: where its next line or
// block child goes, the margins met and not yet added (adjacent margins collapse into one), the
// boxes waiting for those margins to know their top, and the pieces of the line being filled.
// The block flow and the inline flow both write it: blocks stack in it, inline content fills
// its lines.
#pragma once

#include "platform/webkit/detail/BoxStyle.h"
#include "platform/webkit/detail/FloatArea.h"
#include "platform/webkit/detail/FormControlLook.h"
#include "platform/webkit/detail/LaidOut.h"

#include <optional>
#include <string>
#include <vector>

namespace WebKit {
class Node;
}

namespace WebKit::detail {

// Blocks nested deeper than this flow as inline content of the deepest block: the block
// pass recurses once per level, and script can nest without bound.
constexpr int kMaximumBlockNesting = 64;
// Elements nested deeper than this (inline, as deeper blocks are) are not styled: each level
// holds its computed style while its children are laid out, and script can nest without bound.
constexpr size_t kMaximumStyledNesting = 256;

// The white space that separates words and collapses into one space between them.
inline bool isCollapsibleSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Margins that do not add up but overlap: the largest positive one and the most negative one.
struct MarginStrut {
    CoreGraphics::Float positive = 0, negative = 0;
    void add(CoreGraphics::Float margin)
    {
        if (margin > 0)
            positive = std::max(positive, margin);
        else
            negative = std::min(negative, margin);
    }
    void add(const MarginStrut& other)
    {
        add(other.positive);
        add(other.negative);
    }
    CoreGraphics::Float value() const { return positive + negative; }
};

// A piece of a line waiting for the line to be finished: a run of words, an inline box's start
// or end, a picture, a control or an inline-block.
struct LinePiece {
    using Float = CoreGraphics::Float;
    Float x = 0, width = 0;
    Float ascent = 0, descent = 0;         // of what is drawn, from the baseline
    Float lineAscent = 0, lineDescent = 0; // of the room it takes in the line
    int owner = -1;
    const Node* source = nullptr; // the text node of a run
    std::string text;
    BoxStyle style;
    std::shared_ptr<Picture> picture;
    bool frame = false;
    bool marker = false; // an inline box's start or end: its padding and border only
    std::optional<ControlLook> control;
    VerticalAlign valign = VerticalAlign::Baseline;
    Edges margin, inset;                   // an atomic piece's margins, and its padding and border
    std::optional<LaidOut::Range> subtree; // an inline-block laid out at the origin, moved when placed
    CoreGraphics::Point offset;            // and its relative position

    // A piece at `x`, as tall as it takes room.
    static LinePiece atomic(Float x, Float width, Float ascent, Float descent, int owner)
    {
        LinePiece piece;
        piece.x = x;
        piece.width = width;
        piece.ascent = piece.lineAscent = ascent;
        piece.descent = piece.lineDescent = descent;
        piece.owner = owner;
        return piece;
    }
};

// A float laid out and waiting for its place: its box and what it holds (laid out at the
// origin), its margin box's size and its margins.
struct FloatPiece {
    int box;
    LaidOut::Range content, contentEnd;
    CoreGraphics::Size size;
    Edges margin;
    bool right;
    std::optional<CoreGraphics::Float> clearTo; // the top its clear moves it to, if any
    CoreGraphics::Point offset{};               // its relative position: drawn there, placed without it
};

struct Flow {
    using Float = CoreGraphics::Float;
    Float left = 0, width = 0;
    Float y = 0;
    FloatArea* floats = nullptr; // of its block formatting context
    BoxStyle style{};            // the block's own: every line is at least as tall as its font's line
    std::optional<Float> height = std::nullopt; // the definite height children's percentages refer to
    MarginStrut strut{};                        // margins met and not yet added
    // A box whose top is where those margins end, and where what it holds starts in the lists:
    // it and what it holds (absolute boxes placed against it among them) move there.
    struct Waiting {
        int box;
        LaidOut::Range content;
    };
    std::vector<Waiting> waiting{};
    bool space = false; // a collapsible space waits to go before the next piece on the line
    // The space's own font and line room (a space is as wide as its own text's font makes it,
    // whatever font follows it) and the box whose text it is, which it widens.
    struct PendingSpace {
        const FontFace* face = nullptr; // none at font size 0: it takes no room
        Float lineAscent = 0, lineDescent = 0;
        int owner = -1;
    } pendingSpace{};
    Float lineWidth = 0;
    // The line being filled starts this far right of `left` and may be this wide: floats beside
    // it narrow it (none: the flow's width, until its first piece asks).
    Float lineLeft = 0;
    std::optional<Float> lineRoom = std::nullopt;
    std::vector<LinePiece> line{};
    std::vector<FloatPiece> floatsBelowLine{}; // met on a line too full for them: placed below it
    std::optional<Float> firstBaseline = std::nullopt, lastBaseline = std::nullopt;

    // Where the next piece of the line goes, and how wide the line may be.
    Float cursor() const { return left + lineLeft + lineWidth; }
    Float room() const { return lineRoom.value_or(width); }

    // The height its content took and the baseline of its last line.
    struct Result {
        Float height;
        std::optional<Float> baseline; // of its last line
        std::optional<Float> firstBaseline = std::nullopt;
    };

    // Adds the margins met so far: the boxes waiting for them start where they end.
    void resolveMargins(LaidOut& tree)
    {
        y += strut.value();
        strut = {};
        placeWaiting(tree, y);
    }
    // The waiting boxes start at `top`, with what they hold (the floats placed while they waited
    // among it).
    void placeWaiting(LaidOut& tree, Float top)
    {
        if (floats && !waiting.empty())
            floats->settle(top - tree.boxes[size_t(waiting.front().box)].rect->minY());
        for (const Waiting& entry : waiting)
            tree.shift(entry.box, entry.content, 0, top - tree.boxes[size_t(entry.box)].rect->minY());
        waiting.clear();
    }
};

} // namespace WebKit::detail
