#include "platform/webkit/detail/InlineFlow.h"

#include "platform/webkit/Text.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Rect;

namespace {

// Longer words are cut into pieces of this many bytes, which may wrap apart: measuring a
// hostile page's megabyte-long word in one piece would take the text engine seconds.
constexpr size_t kLongestWordPiece = 256;

} // namespace

void InlineFlow::beginInline(Flow& flow, int box, const BoxStyle& style)
{
    Edges edges = paddingOf(style, flow.width) + borderOf(style);
    Edges margin = marginOf(style, flow.width);
    LaidOut::Box& own = m_context.tree().boxes[size_t(box)];
    own.extentAbove = edges.top;
    own.extentBelow = edges.bottom;
    Float start = margin.left + edges.left;
    if (start == 0) {
        own.start = {flow.cursor(), flow.y};
        return;
    }
    placeBox(flow, start, style, box);
    own.start = {flow.cursor() + margin.left, flow.y};
    pushMarker(flow, box, style, flow.cursor() + margin.left, edges.left);
    flow.lineWidth += start;
}

void InlineFlow::endInline(Flow& flow, int box, const BoxStyle& style)
{
    Edges edges = paddingOf(style, flow.width) + borderOf(style);
    Edges margin = marginOf(style, flow.width);
    Float end = margin.right + edges.right;
    if (end == 0)
        return;
    placeBox(flow, end, style, box);
    pushMarker(flow, box, style, flow.cursor(), edges.right);
    flow.lineWidth += end;
}

void InlineFlow::pushMarker(Flow& flow, int box, const BoxStyle& style, Float x, Float width)
{
    LinePiece marker = LinePiece::atomic(x, width, style.ascent(), style.descent(), box);
    marker.style = style;
    marker.marker = true;
    pushPiece(flow, std::move(marker));
}

void InlineFlow::addText(Flow& flow, const Node& node, const BoxStyle& style, int owner)
{
    const std::string& text = static_cast<const Text&>(node).data();
    size_t at = 0;
    while (at < text.size() && !m_context.cutShort()) {
        if (text[at] == '\n' && style.keepsBreaks) {
            breakLine(flow);
            ++at;
            continue;
        }
        if (isCollapsibleSpace(text[at])) {
            noteSpace(flow, style, owner);
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isCollapsibleSpace(text[end]))
            ++end;
        std::string_view word(text.data() + at, end - at);
        at = end;
        while (!word.empty()) {
            size_t cut = std::min(word.size(), kLongestWordPiece);
            while (cut < word.size() && cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                --cut;
            addWord(flow, word.substr(0, cut), node, style, owner);
            word.remove_prefix(cut);
        }
    }
}

// A word joins the run of its text node on the line when it follows it; else it starts a run.
void InlineFlow::addWord(Flow& flow, std::string_view word, const Node& source, const BoxStyle& style,
                         int owner)
{
    Float width = m_context.measure(word, style);
    Float space = placeBox(flow, width, style, owner);
    if (!flow.line.empty()) {
        LinePiece& last = flow.line.back();
        if (last.source == &source && last.owner == owner) {
            if (space > 0)
                last.text += ' ';
            last.text += word;
            last.width += space + width;
            flow.lineWidth += width;
            return;
        }
    }
    auto [lineAscent, lineDescent] = style.lineExtent();
    LinePiece piece = LinePiece::atomic(flow.cursor(), width, style.ascent(), style.descent(), owner);
    piece.lineAscent = lineAscent;
    piece.lineDescent = lineDescent;
    piece.source = &source;
    piece.text = word;
    piece.style = style;
    pushPiece(flow, std::move(piece));
    flow.lineWidth += width;
}

void InlineFlow::addMarker(Flow& flow, std::string_view text, const Node& source, const BoxStyle& style,
                           int owner)
{
    addWord(flow, text, source, style, owner);
    noteSpace(flow, style, owner);
}

void InlineFlow::noteSpace(Flow& flow, const BoxStyle& style, int owner)
{
    if (flow.space)
        return;
    flow.space = true;
    auto [lineAscent, lineDescent] = style.lineExtent();
    flow.pendingSpace = {style.fontSize > 0 ? style.face : nullptr, lineAscent, lineDescent, owner};
}

Float InlineFlow::placeBox(Flow& flow, Float width, const BoxStyle& style, int owner)
{
    const FontFace* face = flow.space && !flow.line.empty() ? flow.pendingSpace.face : nullptr;
    Float space = face ? m_context.measureSpace(*face) : 0;
    flow.space = false;
    if (!flow.line.empty() && !style.nowrap && flow.lineWidth + space + width > flow.room()) {
        finishLine(flow);
        space = 0;
    }
    if (flow.line.empty()) {
        flow.resolveMargins(m_context.tree());
        fitLine(flow, width);
    }
    if (space > 0)
        placeSpace(flow, space, owner);
    return space;
}

// A space between pieces of one inline element is inside its box already; one at its start or
// end (a trailing space in a span, a leading one) is a piece of its own that widens the box.
void InlineFlow::placeSpace(Flow& flow, Float width, int owner)
{
    const Flow::PendingSpace& space = flow.pendingSpace;
    bool inside = flow.line.back().owner == space.owner && owner == space.owner;
    if (!inside && !m_context.tree().boxes[size_t(space.owner)].block) {
        const FontFace& face = *space.face;
        LinePiece piece = LinePiece::atomic(flow.cursor(), width, face.ascender, face.descender, space.owner);
        piece.lineAscent = space.lineAscent;
        piece.lineDescent = space.lineDescent;
        piece.marker = true;
        pushPiece(flow, std::move(piece));
    }
    flow.lineWidth += width;
}

void InlineFlow::coverLastPiece(Flow& flow, int owner, const BoxStyle& style)
{
    const LinePiece& last = flow.line.back();
    LinePiece cover = LinePiece::atomic(last.x, last.width, style.ascent(), style.descent(), owner);
    std::tie(cover.lineAscent, cover.lineDescent) = style.lineExtent();
    cover.marker = true;
    pushPiece(flow, std::move(cover));
}

void InlineFlow::pushPiece(Flow& flow, LinePiece&& piece)
{
    if (flow.line.capacity() == 0 && !m_spareLines.empty()) {
        flow.line = std::move(m_spareLines.back());
        m_spareLines.pop_back();
    }
    flow.line.push_back(std::move(piece));
}

void InlineFlow::addPiece(Flow& flow, LinePiece piece)
{
    flow.lineWidth += piece.width;
    pushPiece(flow, std::move(piece));
}

void InlineFlow::breakLine(Flow& flow)
{
    if (flow.line.empty()) {
        flow.resolveMargins(m_context.tree());
        auto [ascent, descent] = flow.style.lineExtent();
        flow.y += ascent + descent;
    }
    finishLine(flow);
    flow.space = false;
}

// The line's room above and below its baseline: the block's own line, and each piece by its
// vertical-align (pieces aligned to the line's top or bottom only make it tall enough for them).
InlineFlow::LineMetrics InlineFlow::measureLine(const Flow& flow) const
{
    auto [ascent, descent] = flow.style.lineExtent();
    Float middle = flow.style.fontSize > 0 ? flow.style.face->xHeight / 2 : 0;
    Float tallest = 0; // of the pieces aligned to the line's top or bottom
    for (const auto& item : flow.line) {
        Float height = item.lineAscent + item.lineDescent;
        switch (item.valign) {
        case VerticalAlign::Middle: // its middle half the x-height above the baseline
            ascent = std::max(ascent, middle + height / 2);
            descent = std::max(descent, height / 2 - middle);
            break;
        case VerticalAlign::Baseline:
            ascent = std::max(ascent, item.lineAscent);
            descent = std::max(descent, item.lineDescent);
            break;
        default:
            tallest = std::max(tallest, height);
        }
    }
    descent = std::max(descent, tallest - ascent);
    return {ascent, descent, middle};
}

void InlineFlow::finishLine(Flow& flow)
{
    if (flow.line.empty())
        return;
    LineMetrics line = measureLine(flow);
    Float dx = 0;
    if (flow.style.align != Align::Left && flow.lineWidth < flow.room())
        dx = (flow.room() - flow.lineWidth) / (flow.style.align == Align::Center ? 2 : 1);
    for (auto& item : flow.line)
        placePiece(item, line, flow.y, dx);
    flow.lastBaseline = flow.y + line.ascent;
    if (!flow.firstBaseline)
        flow.firstBaseline = flow.lastBaseline;
    flow.y += line.ascent + line.descent;
    flow.line.clear();
    m_spareLines.push_back(std::exchange(flow.line, {}));
    flow.lineWidth = 0;
    flow.lineLeft = 0;
    flow.lineRoom.reset();
    for (const FloatPiece& piece : std::exchange(flow.floatsBelowLine, {}))
        placeFloat(flow, piece, flow.y);
}

void InlineFlow::fitLine(Flow& flow, Float width)
{
    flow.lineLeft = 0;
    flow.lineRoom.reset();
    if (!flow.floats || flow.floats->empty())
        return;
    auto [ascent, descent] = flow.style.lineExtent();
    while (true) {
        FloatArea::Room room =
            flow.floats->roomAt(flow.y, ascent + descent, flow.left, flow.left + flow.width);
        auto next = room.width() >= width ? std::nullopt : flow.floats->nextBottom(flow.y, ascent + descent);
        if (!next || *next <= flow.y) {
            flow.lineLeft = room.left - flow.left;
            flow.lineRoom = room.width();
            return;
        }
        flow.y = *next; // no room beside the floats: the line goes below them
    }
}

void InlineFlow::placeFloat(Flow& flow, const FloatPiece& piece, Float top, bool pending)
{
    if (!flow.floats)
        return;
    LaidOut& tree = m_context.tree();
    if (piece.clearTo)
        top = std::max(top, *piece.clearTo);
    CoreGraphics::Point at = flow.floats->place(piece.size.width, piece.size.height, piece.right, top,
                                                flow.left, flow.left + flow.width, pending);
    // The floats beside it make room for where it was placed; a relative offset only moves it.
    const Rect& laidOut = *tree.boxes[size_t(piece.box)].rect;
    tree.shift(piece.box, piece.content, piece.contentEnd,
               at.x + piece.margin.left + piece.offset.x - laidOut.minX(),
               at.y + piece.margin.top + piece.offset.y - laidOut.minY());
}

void InlineFlow::addFloat(Flow& flow, const FloatPiece& piece)
{
    if (flow.line.empty()) {
        // Margins met and not yet added leave the float where those met so far end; where a block
        // waits for them, it goes down with that block once they are all known.
        bool waits = !flow.waiting.empty();
        placeFloat(flow, piece, waits ? flow.y : flow.y + flow.strut.value(), waits);
        return;
    }
    // On a line begun, where it fits beside what the line holds: the line narrows (and what it
    // holds moves right of a left float); else below the line.
    if (flow.lineWidth + piece.size.width > flow.room() || piece.clearTo) {
        flow.floatsBelowLine.push_back(piece);
        return;
    }
    placeFloat(flow, piece, flow.y);
    auto [ascent, descent] = flow.style.lineExtent();
    FloatArea::Room room = flow.floats->roomAt(flow.y, ascent + descent, flow.left, flow.left + flow.width);
    Float dx = room.left - flow.left - flow.lineLeft;
    for (auto& item : flow.line)
        item.x += dx;
    flow.lineLeft = room.left - flow.left;
    flow.lineRoom = room.width();
}

// Puts one piece of a finished line in its place: an inline-block's subtree moves there, an
// inline element's box grows to hold it, a text run or a replaced box joins what paints.
void InlineFlow::placePiece(LinePiece& item, const LineMetrics& line, Float lineTop, Float dx)
{
    LaidOut& tree = m_context.tree();
    Float baseline = lineTop + line.ascent;
    Float height = item.lineAscent + item.lineDescent;
    // The top of the room the piece takes in the line, and its own baseline.
    Float top = item.valign == VerticalAlign::Top      ? lineTop
                : item.valign == VerticalAlign::Bottom ? lineTop + line.ascent + line.descent - height
                : item.valign == VerticalAlign::Middle ? baseline - line.middle - height / 2
                                                       : baseline - item.lineAscent;
    Float itemBaseline = top + item.lineAscent;
    Float x = item.x + dx;
    // What the piece shows: a text's glyphs, an atomic piece's border box.
    Rect rect(x + item.margin.left, itemBaseline - item.ascent + item.margin.top,
              std::max<Float>(0, item.width - item.margin.horizontal()),
              std::max<Float>(0, item.ascent + item.descent - item.margin.vertical()));
    if (item.subtree) {
        const Rect& laidOut = *tree.boxes[size_t(item.owner)].rect;
        tree.shift(item.owner, *item.subtree, rect.minX() - laidOut.minX() + item.offset.x,
                   rect.minY() - laidOut.minY() + item.offset.y);
        return;
    }
    if (auto& owner = tree.boxes[size_t(item.owner)]; !owner.block) // a block has its own box
        owner.rect = owner.rect ? owner.rect->unionWith(rect) : rect;
    if (item.marker)
        return;
    if (item.source) {
        // A text past the string's own room holds a block of its own.
        if (item.text.capacity() > std::string().capacity())
            m_context.countText(item.text.capacity() + 1);
        if (item.style.fontSize > 0)
            tree.texts.push_back({rect, std::move(item.text), item.style.face->font, item.style.color,
                                  item.style.underline, item.style.lineThrough, itemBaseline, item.owner,
                                  LaidOut::Bullet::None, item.style.textShadows});
    } else if (item.control) {
        tree.replaced.push_back({rect, item.owner, nullptr, false, std::move(item.control)});
    } else {
        tree.replaced.push_back(
            {inset(rect, item.inset), item.owner, std::move(item.picture), item.frame, std::nullopt});
    }
}

// Children come after their parents in the list, so one backward pass gathers them.
void InlineFlow::finishInlineBoxes(size_t from)
{
    auto& boxes = m_context.tree().boxes;
    for (size_t i = boxes.size(); i-- > from;) {
        auto& box = boxes[i];
        if (box.block) {
            // A block inside an inline element: the element's box spans the block's line.
            if (box.lineWidth > 0 && box.rect && !box.outOfFlow && box.parent >= 0 &&
                !boxes[size_t(box.parent)].block) {
                Rect line(box.rect->minX() - box.lineLeft, box.rect->minY(), box.lineWidth,
                          box.rect->height());
                auto& parent = boxes[size_t(box.parent)].rect;
                parent = parent ? parent->unionWith(line) : line;
            }
            continue;
        }
        if (!box.rect)
            box.rect = Rect(box.start, {0, 0});
        else if (box.extentAbove > 0 || box.extentBelow > 0)
            box.rect = Rect(box.rect->minX(), box.rect->minY() - box.extentAbove, box.rect->width(),
                            box.rect->height() + box.extentAbove + box.extentBelow);
        if (box.parent >= 0 && !boxes[size_t(box.parent)].block) {
            auto& parent = boxes[size_t(box.parent)].rect;
            parent = parent ? parent->unionWith(*box.rect) : *box.rect;
        }
    }
}

} // namespace WebKit::detail
