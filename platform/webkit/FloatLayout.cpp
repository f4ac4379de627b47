// Floats in a block's flow: a float is laid out as a box of its own (shrunk to its content when
// its width is auto, or a picture at its size) and placed in its formatting context's floats,
// which the lines beside it and the boxes of other formatting contexts make room for; clear
// moves a box or a float below the floats on its sides. A relatively positioned float is drawn
// at its offset, while the lines and floats around it make room for where it was placed.
#include "platform/webkit/detail/BlockFlow.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/PositionedLayout.h"

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using CoreGraphics::Size;

std::optional<Float> BlockFlow::clearanceOf(const BoxStyle& style, const Flow& flow)
{
    const CssValue& clear = style.computed->value(CssProperty::Clear);
    if (!flow.floats || clear.isKeyword("none"))
        return std::nullopt;
    bool both = clear.isKeyword("both");
    return flow.floats->clearance(both || clear.isKeyword("left"), both || clear.isKeyword("right"));
}

void BlockFlow::layoutFloat(Flow& flow, int box, const Element& element, const BoxStyle& style,
                            Display display, int nesting)
{
    LaidOut& tree = m_context.tree();
    tree.boxes[size_t(box)].floating = true;
    LaidOut::Range range = tree.mark();
    Edges margin = marginOf(style, flow.width);
    Size size;
    if (isReplaced(display)) {
        Edges edges = borderOf(style) + paddingOf(style, flow.width);
        Size natural = m_replaced.naturalSize(element, style, display, flow.width, edges);
        size = {natural.width + edges.horizontal(), natural.height + edges.vertical()};
        tree.boxes[size_t(box)].rect = Rect({0, 0}, size);
        m_replaced.pushReplaced(element, box, display == Display::Frame,
                                Rect(edges.left, edges.top, natural.width, natural.height));
    } else {
        size = layoutAtOrigin(box, element, style, flow.width, flow.height, nesting).size;
    }
    FloatPiece piece{box,
                     range,
                     tree.mark(),
                     {size.width + margin.horizontal(), size.height + margin.vertical()},
                     margin,
                     style.computed->value(CssProperty::Float).isKeyword("right"),
                     clearanceOf(style, flow),
                     PositionedLayout::relativeOffset(style, flow.width, flow.height)};
    m_inlines.addFloat(flow, piece);
}

} // namespace WebKit::detail
