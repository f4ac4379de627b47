#include "platform/webkit/detail/ContentWidth.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"
#include "platform/webkit/detail/Flow.h"

namespace WebKit::detail {

using CoreGraphics::Float;

Float ContentWidth::maxContentWidth(const Element& element, const BoxStyle& style, int nesting)
{
    m_stack.clear();
    m_result = 0;
    m_stack.push_back({.element = &element, .next = 0, .style = style, .holder = true, .atomic = false});
    while (!m_stack.empty() && !m_context.cutShort()) {
        Frame& frame = m_stack.back();
        if (frame.next == frame.element->children().size()) {
            leave();
            continue;
        }
        const Node& node = *frame.element->children()[frame.next++];
        BoxStyle parentStyle = frame.style;
        if (node.type() == Node::Type::Text)
            addText(static_cast<const Text&>(node).data(), parentStyle);
        else if (node.isElement() &&
                 m_stack.size() <= kMaximumStyledNesting) // deeper: not styled, not measured
            enter(static_cast<const Element&>(node), parentStyle, nesting);
    }
    while (!m_stack.empty()) {
        m_context.pool().give(std::move(m_stack.back().computed));
        m_stack.pop_back();
    }
    return m_result;
}

ContentWidth::Frame& ContentWidth::holder()
{
    for (size_t i = m_stack.size(); i-- > 0;)
        if (m_stack[i].holder)
            return m_stack[i];
    return m_stack.front();
}

void ContentWidth::endLine(Frame& line)
{
    line.widest = std::max(line.widest, line.line);
    line.line = 0;
    line.space = false;
}

Float ContentWidth::takeSpace(Frame& line)
{
    bool waits = line.space && line.line > 0 && line.spaceFace;
    line.space = false;
    return waits ? m_context.measureIn(" ", *line.spaceFace) : 0;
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
    BoxStyle childStyle = m_context.styleOf(child, parentStyle, *computed);
    Display display = displayOf(child, childStyle);
    if (display == Display::None || childStyle.isOutOfFlow()) {
        m_context.pool().give(std::move(computed));
        return;
    }
    Float containing = 0;
    Edges edges = paddingOf(childStyle, containing) + borderOf(childStyle);
    Edges margin = marginOf(childStyle, containing);
    if (display == Display::Break || isReplaced(display)) {
        Frame& line = holder();
        if (display == Display::Break) {
            endLine(line);
        } else {
            Float width =
                display == Display::Control
                    ? m_replaced.controlSize(child, childStyle, 1e6).width
                    : m_replaced
                          .replacedSize(child, childStyle, display == Display::Frame, std::nullopt, edges)
                          .width;
            line.line += takeSpace(line);
            line.line += width + edges.horizontal() + margin.horizontal();
        }
        m_context.pool().give(std::move(computed));
        return;
    }
    bool deep =
        m_stack.size() > size_t(kMaximumBlockNesting) || nesting + int(m_stack.size()) > kMaximumBlockNesting;
    bool block = display == Display::Block && !deep;
    bool atomic = display == Display::InlineBlock && !deep;
    Frame next{
        .element = &child, .next = 0, .style = childStyle, .holder = block || atomic, .atomic = atomic};
    next.extra = margin.horizontal() + edges.horizontal();
    if (block || atomic) {
        next.fixed = specifiedContent(childStyle, CssProperty::Width, std::nullopt, edges.horizontal());
        if (block)
            endLine(holder());
    } else {
        // An inline element's start and end sides join the line; the end one when it closes.
        holder().line += margin.left + edges.left;
        next.extra = margin.right + edges.right;
    }
    next.computed = std::move(computed);
    next.style.computed = next.computed.get();
    m_stack.push_back(std::move(next));
}

void ContentWidth::leave()
{
    Frame done = std::move(m_stack.back());
    m_stack.pop_back();
    Float own = done.fixed.value_or(std::max(done.widest, done.line));
    if (!done.holder) {
        holder().line += done.extra;
    } else if (m_stack.empty()) {
        m_result = own;
    } else if (done.atomic) {
        Frame& line = holder();
        line.line += takeSpace(line);
        line.line += own + done.extra;
    } else {
        Frame& line = holder();
        line.widest = std::max({line.widest, line.line, own + done.extra});
        line.line = 0;
    }
    m_context.pool().give(std::move(done.computed));
}

} // namespace WebKit::detail
