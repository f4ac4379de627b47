#include "platform/webkit/detail/ContentWidth.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"
#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/TableLayout.h"

#include <utility>

namespace WebKit::detail {

using CoreGraphics::Float;

Float ContentWidth::maxContentWidth(const Element& element, const BoxStyle& style, int nesting)
{
    return measure(element, style, nesting, false);
}

Float ContentWidth::minContentWidth(const Element& element, const BoxStyle& style, int nesting)
{
    return measure(element, style, nesting, true);
}

Float ContentWidth::tableWidth(const Element& table, const BoxStyle& style, Float available, int nesting)
{
    return m_tables ? m_tables->preferredWidth(table, style, available, nesting) : 0;
}

Float ContentWidth::textWidth(const std::string& text, const BoxStyle& style, bool narrowest)
{
    size_t savedBase = std::exchange(m_base, m_stack.size());
    bool savedMin = std::exchange(m_min, narrowest);
    m_stack.push_back({.element = nullptr, .next = 0, .style = style, .holder = true, .atomic = false});
    addText(text, style);
    endLine(m_stack.back());
    Float width = m_stack.back().widest;
    m_stack.pop_back();
    m_base = savedBase;
    m_min = savedMin;
    return width;
}

// Measures may nest (a table's or a flexible box's measure measures its cells or items): each
// works on the frames above those of the measure it is part of, in one stack that keeps its room.
Float ContentWidth::measure(const Element& element, const BoxStyle& style, int nesting, bool narrowest)
{
    size_t savedBase = std::exchange(m_base, m_stack.size());
    bool savedMin = std::exchange(m_min, narrowest);
    Float savedResult = std::exchange(m_result, 0);
    Frame root{.element = &element, .next = 0, .style = style, .holder = true, .atomic = false};
    root.children = m_context.childrenOf(element, style);
    markFlex(root, style);
    m_stack.push_back(std::move(root));
    while (m_stack.size() > m_base && !m_context.cutShort()) {
        Frame& frame = m_stack.back();
        if (frame.next == frame.children.size()) {
            leave();
            continue;
        }
        const Node& node = frame.children[frame.next++];
        BoxStyle parentStyle = frame.style;
        if (node.type() == Node::Type::Text)
            addText(static_cast<const Text&>(node).data(), parentStyle);
        else if (node.isElement() && depth() <= kMaximumStyledNesting) // deeper: not styled, not measured
            enter(static_cast<const Element&>(node), parentStyle, nesting);
    }
    while (m_stack.size() > m_base) {
        m_context.pool().give(std::move(m_stack.back().computed));
        m_stack.pop_back();
    }
    Float result = m_result;
    m_base = savedBase;
    m_min = savedMin;
    m_result = savedResult;
    return result;
}

void ContentWidth::markFlex(Frame& frame, const BoxStyle& style)
{
    if (innerDisplayOf(style) != InnerDisplay::Flex)
        return;
    const ComputedStyle& computed = *style.computed;
    bool row = computed.value(CssProperty::Display).keyword.substr(0, 8) == "-webkit-"
                   ? !computed.value(CssProperty::BoxOrient).isKeyword("vertical")
                   : computed.value(CssProperty::FlexDirection).keyword.substr(0, 3) == "row";
    (row ? frame.flexRow : frame.flexColumn) = true;
}

ContentWidth::Frame& ContentWidth::holder()
{
    for (size_t i = m_stack.size(); i-- > m_base;)
        if (m_stack[i].holder)
            return m_stack[i];
    return m_stack[m_base];
}

void ContentWidth::endLine(Frame& line)
{
    line.widest = std::max(line.widest, line.line);
    line.line = 0;
    line.space = false;
}

Float ContentWidth::takeSpace(Frame& line)
{
    bool waits = line.space && line.line > 0 && line.spaceFace && !line.flexRow;
    line.space = false;
    if (waits && m_min) { // the narrowest: every space may end a line
        endLine(line);
        return 0;
    }
    return waits ? m_context.measureSpace(*line.spaceFace) : 0;
}

void ContentWidth::addText(const std::string& text, const BoxStyle& style)
{
    Frame& line = holder();
    size_t at = 0;
    while (at < text.size()) {
        if (isCollapsibleSpace(text[at])) {
            if (!line.space)
                line.spaceFace = style.fontSize > 0 ? style.face : nullptr;
            line.space = true;
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isCollapsibleSpace(text[end]))
            ++end;
        line.line += takeSpace(line);
        line.line += m_context.measure(std::string_view(text).substr(at, end - at), style);
        at = end;
    }
}

void ContentWidth::enter(const Element& child, const BoxStyle& parentStyle, int nesting)
{
    auto computed = m_context.pool().take();
    BoxStyle childStyle = m_context.sharedStyleOf(child, parentStyle, *computed);
    Display display = displayOf(child, childStyle);
    if (display == Display::None || childStyle.isOutOfFlow()) {
        m_context.pool().give(std::move(computed));
        return;
    }
    Float containing = 0;
    Edges edges = paddingOf(childStyle, containing) + borderOf(childStyle);
    Edges margin = marginOf(childStyle, containing);
    const bool flexRow = holder().flexRow, flexColumn = holder().flexColumn;
    bool deep = depth() > size_t(kMaximumBlockNesting) || nesting + int(depth()) > kMaximumBlockNesting;
    // A flexible row's items and floats sit side by side; a flexible column's items stack.
    bool sideBySide = !deep && (flexRow || isFloating(childStyle) ||
                                childStyle.computed->value(CssProperty::Display).isKeyword("table-cell"));
    InnerDisplay inner = innerDisplayOf(childStyle);
    if (display == Display::Break || isReplaced(display) || (inner == InnerDisplay::Table && !deep)) {
        if (display == Display::Break) {
            endLine(holder());
        } else {
            // A table's width measures its cells above this measure's frames: the line is taken after.
            Float width =
                display == Display::Control ? m_replaced.controlSize(child, childStyle, 1e6).width
                : isReplaced(display)
                    ? m_replaced
                          .replacedSize(child, childStyle, display == Display::Frame, std::nullopt, edges)
                          .width
                    : specifiedContent(childStyle, CssProperty::Width, std::nullopt, edges.horizontal())
                          .value_or(tableWidth(child, childStyle, 1e6, nesting + int(depth())));
            Frame& line = holder();
            bool alone = m_min || flexColumn || (display == Display::Block && !sideBySide);
            if (alone)
                endLine(line);
            line.line += takeSpace(line);
            line.line += width + edges.horizontal() + margin.horizontal();
            if (alone)
                endLine(line);
        }
        m_context.pool().give(std::move(computed));
        return;
    }
    bool block = (display == Display::Block || flexColumn) && !deep && !sideBySide;
    bool atomic = (display == Display::InlineBlock || sideBySide) && !deep;
    Frame next{
        .element = &child, .next = 0, .style = childStyle, .holder = block || atomic, .atomic = atomic};
    next.extra = margin.horizontal() + edges.horizontal();
    if (block || atomic) {
        next.fixed = specifiedContent(childStyle, CssProperty::Width, std::nullopt, edges.horizontal());
        if (block || m_min)
            endLine(holder());
    } else {
        // An inline element's start and end sides join the line; the end one when it closes.
        holder().line += margin.left + edges.left;
        next.extra = margin.right + edges.right;
    }
    next.computed = std::move(computed); // what the style's values are, unless they are shared
    next.children = m_context.childrenOf(child, next.style);
    markFlex(next, next.style);
    m_stack.push_back(std::move(next));
}

void ContentWidth::leave()
{
    Frame done = std::move(m_stack.back());
    m_stack.pop_back();
    Float own = done.fixed.value_or(std::max(done.widest, done.line));
    if (!done.holder) {
        holder().line += done.extra;
    } else if (m_stack.size() == m_base) {
        m_result = own;
    } else if (done.atomic) {
        Frame& line = holder();
        line.line += takeSpace(line);
        line.line += own + done.extra;
        if (m_min)
            endLine(line);
    } else {
        Frame& line = holder();
        line.widest = std::max({line.widest, line.line, own + done.extra});
        line.line = 0;
    }
    m_context.pool().give(std::move(done.computed));
}

} // namespace WebKit::detail
