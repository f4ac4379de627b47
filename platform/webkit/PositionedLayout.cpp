#include "platform/webkit/detail/PositionedLayout.h"

#include "platform/webkit/detail/BlockFlow.h"

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;

Point PositionedLayout::relativeOffset(const BoxStyle& style, Float containingWidth,
                                       std::optional<Float> containingHeight)
{
    if (style.position != Position::Relative)
        return {};
    Float dx = 0, dy = 0;
    if (auto left = lengthOf(style, CssProperty::Left, containingWidth))
        dx = *left;
    else if (auto right = lengthOf(style, CssProperty::Right, containingWidth))
        dx = -*right;
    if (auto top = lengthOf(style, CssProperty::Top, containingHeight))
        dy = *top;
    else if (auto bottom = lengthOf(style, CssProperty::Bottom, containingHeight))
        dy = -*bottom;
    return {dx, dy};
}

void PositionedLayout::leave(const Rect& paddingBox, BlockFlow& blocks)
{
    Container container = std::move(m_containers.back());
    m_containers.pop_back();
    for (size_t i = 0; i < container.absolutes.size() && !m_context.cutShort(); ++i) {
        Deferred deferred = std::move(container.absolutes[i]);
        place(deferred, paddingBox, blocks);
        m_context.pool().give(std::move(deferred.computed));
    }
}

void PositionedLayout::leaveInline()
{
    Container container = std::move(m_containers.back());
    m_containers.pop_back();
    if (!container.absolutes.empty())
        m_inlineContainers.push_back(std::move(container));
}

bool PositionedLayout::placeInInlines(BlockFlow& blocks)
{
    std::vector<Container> waiting = std::exchange(m_inlineContainers, {});
    LaidOut& tree = m_context.tree();
    for (Container& container : waiting) {
        const LaidOut::Box& own = tree.boxes[size_t(container.box)];
        m_containers.push_back(std::move(container));
        leave(inset(*own.rect, tree.borderOf(own)), blocks);
    }
    return !waiting.empty();
}

void PositionedLayout::leaveBlock(int box, const BoxStyle& style, const Flow& flow,
                                  const LaidOut::Range& range, BlockFlow& blocks)
{
    LaidOut& tree = m_context.tree();
    const LaidOut::Box& own = tree.boxes[size_t(box)];
    leave(inset(*own.rect, tree.borderOf(own)), blocks);
    Point offset = relativeOffset(style, flow.width, flow.height);
    tree.shift(box, range, offset.x, offset.y);
}

void PositionedLayout::defer(const Flow& flow, const Element& element, int box, const BoxStyle& style,
                             std::unique_ptr<ComputedStyle> computed, Display display, int nesting)
{
    bool inlineLevel =
        !style.computed->value(CssProperty::Display).isKeyword("block") && display != Display::Block;
    Point at{flow.left, flow.y + flow.strut.value()};
    if (inlineLevel || !flow.line.empty())
        at.x = flow.cursor();
    // The style's values are `computed`'s, or those the layout shares, which outlive it.
    Deferred deferred{&element, box, style, std::move(computed), at, nesting + 1, display};
    LaidOut::Box& own = m_context.tree().boxes[size_t(box)];
    own.outOfFlow = true;
    // A fixed box's containing block is the viewport, unless a transformed box holds it.
    auto container = m_containers.rbegin();
    if (style.position == Position::Fixed)
        while (container != m_containers.rend() && !container->transformed)
            ++container;
    if (container == m_containers.rend()) {
        own.clipParent = -1;
        m_fixed.push_back(std::move(deferred));
    } else {
        own.clipParent = container->box;
        container->absolutes.push_back(std::move(deferred));
    }
}

void PositionedLayout::placeFixed(const Rect& viewport, BlockFlow& blocks)
{
    std::vector<Deferred> fixed = std::exchange(m_fixed, {});
    for (size_t i = 0; i < fixed.size() && !m_context.cutShort(); ++i)
        place(fixed[i], viewport, blocks);
}

// Left and right, margins and width: a picture keeps its own width where the style gives
// none, an auto width between two offsets fills the room, else it shrinks to the content.
PositionedLayout::Axis PositionedLayout::horizontal(Deferred& deferred, const Rect& block, const Edges& edges,
                                                    std::optional<CoreGraphics::Size> natural)
{
    const BoxStyle& style = deferred.style;
    Float cbWidth = block.width();
    Edges margin = marginOf(style, cbWidth);
    auto left = lengthOf(style, CssProperty::Left, cbWidth),
         right = lengthOf(style, CssProperty::Right, cbWidth);
    bool autoLeft = isAuto(style, CssProperty::MarginLeft),
         autoRight = isAuto(style, CssProperty::MarginRight);
    auto width = specifiedContent(style, CssProperty::Width, cbWidth, edges.horizontal());
    if (!width && natural)
        width = natural->width;
    if (!width) {
        Float room =
            cbWidth - left.value_or(0) - right.value_or(0) - margin.horizontal() - edges.horizontal();
        if (left && right)
            width = room;
        else
            width = std::min(m_widths.maxContentWidth(*deferred.element, style, deferred.nesting),
                             std::max<Float>(0, room));
    }
    width = std::max<Float>(0, clampContent(style, *width, CssProperty::MinWidth, CssProperty::MaxWidth,
                                            cbWidth, edges.horizontal()));
    Float outerWidth = *width + edges.horizontal();
    if (left && right && (autoLeft || autoRight)) {
        Float free = cbWidth - *left - *right - outerWidth - (autoLeft ? 0 : margin.left) -
                     (autoRight ? 0 : margin.right);
        if (autoLeft && autoRight)
            margin.left = std::max<Float>(0, free / 2);
        else if (autoLeft)
            margin.left = free;
    }
    Float x = left    ? block.minX() + *left + margin.left
              : right ? block.maxX() - *right - margin.right - outerWidth
                      : deferred.staticPosition.x + margin.left;
    return {x, width, margin};
}

// Top and bottom, margins and height: a height left auto between two offsets fills the room;
// otherwise it is the content's, found once the box is laid out.
PositionedLayout::Axis PositionedLayout::vertical(const Deferred& deferred, const Rect& block,
                                                  const Edges& edges, Edges margin,
                                                  std::optional<CoreGraphics::Size> natural)
{
    const BoxStyle& style = deferred.style;
    Float cbHeight = block.height();
    auto top = lengthOf(style, CssProperty::Top, cbHeight),
         bottom = lengthOf(style, CssProperty::Bottom, cbHeight);
    bool autoTop = isAuto(style, CssProperty::MarginTop),
         autoBottom = isAuto(style, CssProperty::MarginBottom);
    auto height = specifiedContent(style, CssProperty::Height, cbHeight, edges.vertical());
    if (!height && natural)
        height = natural->height;
    if (!height && top && bottom)
        height = std::max<Float>(0, cbHeight - *top - *bottom - margin.vertical() - edges.vertical());
    if (height && top && bottom && (autoTop || autoBottom)) {
        Float free = cbHeight - *top - *bottom - *height - edges.vertical() - (autoTop ? 0 : margin.top) -
                     (autoBottom ? 0 : margin.bottom);
        if (autoTop && autoBottom)
            margin.top = std::max<Float>(0, free / 2);
        else if (autoTop)
            margin.top = free;
    }
    Float y = top ? block.minY() + *top + margin.top : deferred.staticPosition.y + margin.top;
    return {y, height, margin};
}

// Places an absolute box in its containing block and lays out what it holds; a box placed by
// its bottom alone moves up once its height is known.
void PositionedLayout::place(Deferred& deferred, const Rect& block, BlockFlow& blocks)
{
    const BoxStyle& style = deferred.style;
    int box = deferred.box;
    Float cbWidth = block.width(), cbHeight = block.height();
    Edges edges = paddingOf(style, cbWidth) + borderOf(style);
    const bool replaced = isReplaced(deferred.display);
    std::optional<CoreGraphics::Size> natural;
    if (replaced)
        natural = m_replaced.naturalSize(*deferred.element, style, deferred.display, cbWidth, edges);
    Axis h = horizontal(deferred, block, edges, natural);
    Axis v = vertical(deferred, block, edges, h.margin, natural);
    Float outerWidth = *h.content + edges.horizontal();
    LaidOut& tree = m_context.tree();
    LaidOut::Range range = tree.mark();
    tree.boxes[size_t(box)].rect = Rect(h.position, v.position, outerWidth, 0);
    Float content = 0;
    if (replaced) {
        // Its content is the picture itself, drawn in its content box (clamped as the box is).
        content = clampContent(style, v.content.value_or(0), CssProperty::MinHeight, CssProperty::MaxHeight,
                               cbHeight, edges.vertical());
        m_replaced.pushReplaced(*deferred.element, box, deferred.display == Display::Frame,
                                Rect(h.position + edges.left, v.position + edges.top, *h.content, content));
    } else {
        Flow::Result result = blocks.layoutFormattingRoot(box, *deferred.element, style,
                                                          Rect(h.position, v.position, outerWidth, 0),
                                                          v.content, deferred.nesting);
        content = v.content.value_or(result.height);
    }
    content = clampContent(style, content, CssProperty::MinHeight, CssProperty::MaxHeight, cbHeight,
                           edges.vertical());
    Float outerHeight = content + edges.vertical();
    tree.boxes[size_t(box)].rect->size.height = outerHeight;
    auto top = lengthOf(style, CssProperty::Top, cbHeight),
         bottom = lengthOf(style, CssProperty::Bottom, cbHeight);
    if (!top && bottom)
        tree.shift(box, range, 0, block.maxY() - *bottom - v.margin.bottom - outerHeight - v.position);
}

} // namespace WebKit::detail
