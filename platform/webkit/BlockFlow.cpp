#include "platform/webkit/detail/BlockFlow.h"

#include "platform/webkit/Element.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using CoreGraphics::Size;

Flow::Result BlockFlow::layoutFormattingRoot(int box, const Element& element, const BoxStyle& style,
                                             const Rect& frame, std::optional<Float> height, int nesting)
{
    Edges edges = paddingOf(style, frame.width()) + borderOf(style);
    Flow flow{.left = frame.minX() + edges.left,
              .width = std::max<Float>(0, frame.width() - edges.horizontal()),
              .y = frame.minY() + edges.top,
              .style = style};
    flow.height = height;
    Float top = flow.y;
    FloatArea floats; // it holds its floats: its height reaches their bottom
    flow.floats = &floats;
    bool positioned = style.holdsAbsolutes();
    if (positioned)
        m_positioned.enter(box, style.transformed);
    layoutContent(flow, box, element, style, nesting);
    m_inlines.finishLine(flow);
    flow.resolveMargins(m_context.tree());
    if (auto bottom = floats.bottom())
        flow.y = std::max(flow.y, *bottom);
    if (positioned) {
        // The absolute boxes it holds are placed once its own size is known.
        const LaidOut::Box& own = m_context.tree().boxes[size_t(box)];
        Float contentHeight = height.value_or(flow.y - top);
        Edges border = m_context.tree().borderOf(own);
        Rect padding(own.rect->minX() + border.left, own.rect->minY() + border.top,
                     own.rect->width() - border.horizontal(),
                     contentHeight + edges.vertical() - border.vertical());
        m_positioned.leave(padding, *this);
    }
    return {flow.y - top, flow.lastBaseline, flow.firstBaseline};
}

void BlockFlow::layoutContent(Flow& flow, int box, const Element& element, const BoxStyle& style, int nesting)
{
    // Deeper than blocks nest, what a box holds flows as lines: flexible boxes and tables recurse
    // once a level too.
    switch (nesting < kMaximumBlockNesting ? innerDisplayOf(style) : InnerDisplay::Flow) {
    case InnerDisplay::Flex:
        m_flex.layout(flow, box, element, style, nesting, *this);
        return;
    case InnerDisplay::Table:
        m_tables.layout(flow, box, element, style, nesting, *this);
        return;
    default:
        layoutChildren(flow, box, element, style, nesting);
    }
}

void BlockFlow::layoutChildren(Flow& flow, int box, const Element& element, const BoxStyle& style,
                               int nesting)
{
    if (m_stacksInUse == m_stacks.size())
        m_stacks.emplace_back();
    std::vector<Level>& stack = m_stacks[m_stacksInUse++];
    struct GiveBack { // the stack, empty, to the next walk at this nesting
        BlockFlow& blocks;
        std::vector<Level>& stack;
        ~GiveBack()
        {
            stack.clear();
            --blocks.m_stacksInUse;
        }
    } giveBack{*this, stack};
    stack.push_back({m_context.childrenOf(element, style), 0, style, box,
                     m_context.tree().boxes[size_t(box)].depth, nullptr, true});
    while (!stack.empty() && !m_context.cutShort()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            if (level.computed) {
                m_inlines.endInline(flow, level.box, level.style);
                m_context.pool().give(std::move(level.computed));
            }
            if (level.positioned)
                m_positioned.leaveInline();
            stack.pop_back();
            continue;
        }
        const Node& node = level.children[level.next++];
        const Parent parent{level.style, level.box, level.depth + 1};
        if (node.type() == Node::Type::Text)
            m_inlines.addText(flow, node, parent.style, parent.box);
        else if (node.isElement() && stack.size() > kMaximumStyledNesting)
            layoutUnstyledChild(flow, stack, static_cast<const Element&>(node), parent);
        else if (node.isElement())
            layoutChild(flow, stack, static_cast<const Element&>(node), parent, nesting);
    }
    while (!stack.empty()) { // cut short: hand the styles back, close the containers
        m_context.pool().give(std::move(stack.back().computed));
        if (stack.back().positioned)
            m_positioned.leaveInline();
        stack.pop_back();
    }
}

// Past this depth elements are not styled: each would hold a whole computed style while its
// children are laid out. They take their parent's style and flow inline.
void BlockFlow::layoutUnstyledChild(Flow& flow, std::vector<Level>& stack, const Element& child,
                                    const Parent& parent)
{
    int childBox = m_context.addBox(child, parent.box, parent.depth, false, parent.style, false);
    if (child.hasTag("br"))
        m_inlines.breakLine(flow);
    else if (!child.children().empty())
        stack.push_back(
            {{nullptr, child.children(), nullptr}, 0, parent.style, childBox, parent.depth, nullptr, false});
}

void BlockFlow::layoutChild(Flow& flow, std::vector<Level>& stack, const Element& child, const Parent& parent,
                            int nesting)
{
    auto computed = m_context.pool().take();
    BoxStyle childStyle = m_context.sharedStyleOf(child, parent.style, *computed);
    Display display = displayOf(child, childStyle);
    if (display == Display::None) {
        m_context.pool().give(std::move(computed));
        return;
    }
    bool deepEnough = nesting >= kMaximumBlockNesting;
    if (childStyle.isOutOfFlow() && !deepEnough) {
        int childBox = m_context.addBox(child, parent.box, parent.depth, true, childStyle);
        m_positioned.defer(flow, child, childBox, childStyle, std::move(computed), display, nesting);
        return;
    }
    if (innerDisplayOf(childStyle) == InnerDisplay::TablePart && !deepEnough && !isReplaced(display) &&
        !childStyle.computed->value(CssProperty::Display).isKeyword("table-caption")) {
        // Cells or rows outside a table: they and the parts after them make a table of their own.
        m_context.pool().give(std::move(computed));
        m_inlines.finishLine(flow);
        flow.space = false;
        flow.resolveMargins(m_context.tree());
        Level& level = stack.back();
        level.next = m_tables.layoutRun(flow, parent.box, parent.style, level.children, level.next - 1,
                                        nesting, *this);
        return;
    }
    if (isFloating(childStyle) && !deepEnough && display != Display::Break && flow.floats) {
        int childBox = m_context.addBox(child, parent.box, parent.depth, true, childStyle);
        layoutFloat(flow, childBox, child, childStyle, display, nesting);
        m_context.pool().give(std::move(computed));
        return;
    }
    bool blockLevel =
        display == Display::Block ||
        (isReplaced(display) && childStyle.computed->value(CssProperty::Display).isKeyword("block"));
    int childBox =
        m_context.addBox(child, parent.box, parent.depth,
                         (blockLevel || display == Display::InlineBlock) && !deepEnough, childStyle);
    if (display == Display::Break) {
        m_inlines.breakLine(flow);
    } else if (blockLevel && !deepEnough) {
        LaidOut::Box& own = m_context.tree().boxes[size_t(childBox)];
        own.lineWidth = m_context.tree().boxes[size_t(parent.box)].block ? 0 : flow.width;
        layoutChildBlock(flow, childBox, child, childStyle, display, nesting);
    } else if (isReplaced(display)) {
        m_context.tree().boxes[size_t(childBox)].atomic = true;
        if (display == Display::Control)
            m_replaced.addControl(flow, child, childStyle, childBox);
        else
            m_replaced.addReplaced(flow, child, childStyle, childBox, display == Display::Frame);
    } else if (display == Display::InlineBlock && !deepEnough) {
        addInlineBlock(flow, childBox, child, childStyle, nesting);
        if (!m_context.tree().boxes[size_t(parent.box)].block)
            m_inlines.coverLastPiece(flow, parent.box, parent.style);
    } else {
        m_context.tree().boxes[size_t(childBox)].block = false;
        m_inlines.beginInline(flow, childBox, childStyle);
        LaidOutChildren children = m_context.childrenOf(child, childStyle);
        if (children.size() == 0) {
            m_inlines.endInline(flow, childBox, childStyle);
        } else {
            bool positioned = childStyle.position != Position::Static;
            if (positioned)
                m_positioned.enter(childBox);
            stack.push_back(
                {children, 0, childStyle, childBox, parent.depth, std::move(computed), true, positioned});
        }
    }
    m_context.pool().give(std::move(computed));
}

BlockFlow::Horizontal BlockFlow::horizontalOf(const BoxStyle& style, Float available, const Edges& edges,
                                              std::optional<Float> autoWidth)
{
    Edges margin = marginOf(style, available);
    bool autoLeft = isAuto(style, CssProperty::MarginLeft),
         autoRight = isAuto(style, CssProperty::MarginRight);
    auto given = specifiedContent(style, CssProperty::Width, available, edges.horizontal());
    Float room = available - margin.horizontal() - edges.horizontal();
    Float content = given ? *given : autoWidth ? std::min(*autoWidth, std::max<Float>(0, room)) : room;
    content = std::max<Float>(0, clampContent(style, content, CssProperty::MinWidth, CssProperty::MaxWidth,
                                              available, edges.horizontal()));
    bool fills = !given && !autoWidth && content == std::max<Float>(0, room);
    if (!fills) {
        Float free = std::max<Float>(0, available - content - edges.horizontal() - margin.horizontal());
        if (autoLeft && autoRight)
            margin.left = margin.right = free / 2;
        else if (autoLeft)
            margin.left = free;
    }
    return {margin.left, margin.right, content};
}

// Its margins collapse with its neighbours' and, where nothing separates them, with its first
// and last children's: a top margin that collapses is left waiting in the child's own flow.
void BlockFlow::layoutChildBlock(Flow& flow, int box, const Element& child, const BoxStyle& style,
                                 Display display, int nesting)
{
    m_inlines.finishLine(flow);
    flow.space = false;
    LaidOut& tree = m_context.tree();
    LaidOut::Range range = tree.mark();
    Edges edges = borderOf(style) + paddingOf(style, flow.width);
    Edges margin = marginOf(style, flow.width);
    bool replaced = isReplaced(display);
    std::optional<Size> natural;
    if (replaced)
        natural = m_replaced.naturalSize(child, style, display, flow.width, edges);
    std::optional<Float> autoWidth;
    if (natural)
        autoWidth = natural->width;
    else if (innerDisplayOf(style) == InnerDisplay::Table && isAuto(style, CssProperty::Width))
        autoWidth = m_tables.preferredWidth(child, style, flow.width, nesting + 1);
    bool ownLayout = replaced || establishesFormattingContext(style);
    // Clear moves the box below the floats on its sides, where its margins would leave it above.
    bool marginsDone = false;
    MarginStrut withOwn = flow.strut;
    withOwn.add(margin.top);
    if (auto clearTo = clearanceOf(style, flow); clearTo && *clearTo > flow.y + withOwn.value()) {
        flow.strut = withOwn;
        flow.resolveMargins(tree); // floats waiting for the margins are placed: their bottoms may move
        flow.y = std::max(flow.y, clearanceOf(style, flow).value_or(*clearTo));
        marginsDone = true;
    }
    // A box of its own formatting context goes beside the floats, not under them.
    Float left = flow.left, available = flow.width;
    if (ownLayout && flow.floats && !flow.floats->empty()) {
        if (!marginsDone) {
            flow.strut = withOwn;
            flow.resolveMargins(tree);
            marginsDone = true;
        }
        auto wanted = specifiedContent(style, CssProperty::Width, flow.width, edges.horizontal());
        Float least = wanted ? *wanted + edges.horizontal() + margin.horizontal() : 0;
        FloatArea::Room room = flow.floats->roomAt(flow.y, 1, flow.left, flow.left + flow.width);
        while (room.width() < least) {
            auto next = flow.floats->nextBottom(flow.y, 1);
            if (!next || *next <= flow.y)
                break;
            flow.y = *next;
            room = flow.floats->roomAt(flow.y, 1, flow.left, flow.left + flow.width);
        }
        // Its border box stays clear of the floats; its margins only of its container's sides.
        Float boxLeft = std::max(room.left, flow.left + margin.left);
        Float boxRight = std::min(room.right, flow.left + flow.width - margin.right);
        left = boxLeft - margin.left;
        available = std::max<Float>(0, boxRight - boxLeft) + margin.horizontal();
    }
    Horizontal h = horizontalOf(style, available, edges, autoWidth);
    auto given = specifiedContent(style, CssProperty::Height, flow.height, edges.vertical());
    if (natural && !given)
        given = natural->height;
    bool collapseTop = !ownLayout && edges.top == 0 && !marginsDone;
    bool collapseBottom = !ownLayout && edges.bottom == 0 && !given;
    Float x = left + h.marginLeft;
    LaidOut::Box& own = tree.boxes[size_t(box)];
    own.rect = Rect(x, flow.y, h.content + edges.horizontal(), 0);
    own.lineLeft = h.marginLeft;
    if (!marginsDone)
        flow.strut.add(margin.top);
    FloatArea ownFloats;
    Flow inner{.left = x + edges.left, .width = h.content, .y = 0, .floats = flow.floats, .style = style};
    if (ownLayout)
        inner.floats = &ownFloats;
    inner.height = given;
    // Where the box waits for its margins while it does: the list only grows or is emptied
    // meanwhile, so it is found there at once however many empty blocks wait with it.
    size_t waitingAt = SIZE_MAX;
    if (collapseTop) {
        waitingAt = flow.waiting.size();
        flow.waiting.push_back({box, range});
        inner.y = flow.y;
        inner.strut = std::exchange(flow.strut, {});
        inner.waiting = std::move(flow.waiting);
        flow.waiting.clear();
    } else {
        flow.resolveMargins(tree);
        own.rect->origin.y = flow.y;
        inner.y = flow.y + edges.top;
    }
    bool positioned = style.holdsAbsolutes();
    if (positioned)
        m_positioned.enter(box, style.transformed);
    if (replaced) {
        inner.resolveMargins(m_context.tree());
        m_replaced.pushReplaced(child, box, display == Display::Frame,
                                Rect(inner.left, inner.y, h.content, *given));
    } else {
        std::string marker = markerOf(child, style);
        bool inside = style.computed->value(CssProperty::ListStylePosition).isKeyword("inside");
        if (!marker.empty() && inside)
            m_inlines.addMarker(inner, marker, child, style, box);
        layoutContent(inner, box, child, style, nesting + 1);
        m_inlines.finishLine(inner);
        if (!marker.empty() && !inside)
            placeOutsideMarker(inner, box, style, marker);
        if (auto bottom = ownFloats.bottom()) {
            inner.resolveMargins(tree);
            inner.y = std::max(inner.y, *bottom);
        }
    }
    finishChildBlock(flow, inner, box, waitingAt, style, given, collapseBottom);
    if (positioned)
        m_positioned.leaveBlock(box, style, flow, range, *this);
}

std::string BlockFlow::markerOf(const Element& element, const BoxStyle& style)
{
    const ComputedStyle& computed = *style.computed;
    if (style.fontSize <= 0 || !computed.value(CssProperty::Display).isKeyword("list-item"))
        return {};
    return m_markers.markerFor(element, computed.value(CssProperty::ListStyleType).keyword);
}

// An outside marker ends where the item's box begins, on its first line's baseline (its top's
// when it has no lines): a number and the space after it as text, a bullet as a shape a third
// of the font's ascent across, with 7 px and its own width again between it and the box.
void BlockFlow::placeOutsideMarker(const Flow& inner, int box, const BoxStyle& style,
                                   const std::string& marker)
{
    LaidOut& tree = m_context.tree();
    const Rect& item = *tree.boxes[size_t(box)].rect;
    Float baseline = inner.firstBaseline.value_or(item.minY() + borderOf(style).top +
                                                  paddingOf(style, inner.width).top + style.ascent());
    const CssValue& type = style.computed->value(CssProperty::ListStyleType);
    LaidOut::Bullet bullet = type.isKeyword("disc")     ? LaidOut::Bullet::Disc
                             : type.isKeyword("circle") ? LaidOut::Bullet::Circle
                             : type.isKeyword("square") ? LaidOut::Bullet::Square
                                                        : LaidOut::Bullet::None;
    LaidOut::TextRun run{Rect(), marker, style.face->font, style.color, false, false, baseline, box, bullet};
    if (bullet == LaidOut::Bullet::None) {
        Float width = m_context.measure(marker, style);
        Float x = item.minX() - width - m_context.measure(" ", style);
        run.rect = Rect(x, baseline - style.ascent(), width, style.ascent() + style.descent());
    } else {
        int ascent = int(std::lround(style.ascent()));
        int size = (ascent * 2 / 3 + 1) / 2;
        run.rect = Rect(item.minX() - 7 - 2 * size, baseline - ascent + 3 * (ascent - ascent * 2 / 3) / 2,
                        size, size);
    }
    tree.texts.push_back(std::move(run));
}

void BlockFlow::finishChildBlock(Flow& flow, Flow& inner, int box, size_t waitingAt, const BoxStyle& style,
                                 std::optional<Float> given, bool collapseBottom)
{
    Edges edges = borderOf(style) + paddingOf(style, flow.width);
    Edges margin = marginOf(style, flow.width);
    bool stillWaiting = waitingAt < inner.waiting.size() && inner.waiting[waitingAt].box == box;
    Float least =
        clampContent(style, 0, CssProperty::MinHeight, CssProperty::MaxHeight, flow.height, edges.vertical());
    if (stillWaiting && collapseBottom && least == 0) {
        // Nothing inside: its margins and its children's collapse through it. Its top is where
        // the margins before it and its own top margin end, as if it had a bottom border, unless
        // they collapse with its parent's top margin too: then it waits for its parent's top.
        if (waitingAt == 0)
            inner.placeWaiting(m_context.tree(), inner.y + inner.strut.value());
        inner.strut.add(margin.bottom);
        flow.strut = inner.strut;
        flow.waiting = std::move(inner.waiting);
        return;
    }
    if (stillWaiting || !collapseBottom)
        inner.resolveMargins(m_context.tree());
    LaidOut::Box& done = m_context.tree().boxes[size_t(box)];
    Float top = done.rect->minY();
    Float content = given ? *given : inner.y - top - edges.top;
    content = clampContent(style, content, CssProperty::MinHeight, CssProperty::MaxHeight, flow.height,
                           edges.vertical());
    done.rect->size.height = content + edges.vertical();
    flow.y = top + done.rect->height();
    flow.strut = collapseBottom && content == inner.y - top - edges.top ? inner.strut : MarginStrut{};
    flow.strut.add(margin.bottom);
    // The list went to the child with the margins it waited for: it comes back empty, with its
    // room (the next block's margins wait in it without taking new room).
    inner.waiting.clear();
    flow.waiting.clear();
    flow.waiting.swap(inner.waiting);
    if (inner.lastBaseline)
        flow.lastBaseline = inner.lastBaseline;
}

void BlockFlow::addInlineBlock(Flow& flow, int box, const Element& element, const BoxStyle& style,
                               int nesting)
{
    LaidOut::Range range = m_context.tree().mark();
    Atomic laid = layoutAtOrigin(box, element, style, flow.width, flow.height, nesting);
    const Edges& margin = laid.margin;
    Float outerWidth = laid.size.width + margin.horizontal();
    Float outerHeight = laid.size.height + margin.vertical();
    // Its baseline is its last line's, unless it clips or has no lines: then its bottom margin edge.
    Float ascent = outerHeight;
    if (laid.baseline && style.computed->value(CssProperty::Overflow).isKeyword("visible"))
        ascent = margin.top + *laid.baseline;
    m_inlines.placeBox(flow, outerWidth, style, box);
    LinePiece piece = LinePiece::atomic(flow.cursor(), outerWidth, ascent, outerHeight - ascent, box);
    piece.style = style;
    piece.valign = verticalAlignOf(style);
    piece.margin = margin;
    piece.subtree = range;
    piece.offset = PositionedLayout::relativeOffset(style, flow.width, flow.height);
    m_inlines.addPiece(flow, std::move(piece));
}

BlockFlow::Atomic BlockFlow::layoutAtOrigin(int box, const Element& element, const BoxStyle& style,
                                            Float containingWidth, std::optional<Float> containingHeight,
                                            int nesting)
{
    Edges edges = borderOf(style) + paddingOf(style, containingWidth);
    Edges margin = marginOf(style, containingWidth);
    auto specified = specifiedContent(style, CssProperty::Width, containingWidth, edges.horizontal());
    Float content = 0;
    if (specified) {
        content = *specified;
    } else {
        Float fit = innerDisplayOf(style) == InnerDisplay::Table
                        ? m_tables.preferredWidth(element, style, containingWidth, nesting + 1)
                        : m_widths.maxContentWidth(element, style, nesting + 1);
        content =
            std::min(fit, std::max<Float>(0, containingWidth - margin.horizontal() - edges.horizontal()));
    }
    content = std::max<Float>(0, clampContent(style, content, CssProperty::MinWidth, CssProperty::MaxWidth,
                                              containingWidth, edges.horizontal()));
    auto given = specifiedContent(style, CssProperty::Height, containingHeight, edges.vertical());
    Rect frame(0, 0, content + edges.horizontal(), 0);
    m_context.tree().boxes[size_t(box)].rect = frame;
    Flow::Result result = layoutFormattingRoot(box, element, style, frame, given, nesting + 1);
    Float height = clampContent(style, given.value_or(result.height), CssProperty::MinHeight,
                                CssProperty::MaxHeight, containingHeight, edges.vertical());
    m_context.tree().boxes[size_t(box)].rect->size.height = height + edges.vertical();
    return {margin, {frame.width(), height + edges.vertical()}, result.baseline};
}

} // namespace WebKit::detail
