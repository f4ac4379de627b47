// The widest an element's content would be with no line wrapped, its own padding and border
// not included: what an auto width shrinks to (inline-blocks, absolute boxes). Words and the
// spaces between them, pictures, controls and inline-blocks add up along a line; blocks and
// breaks start a new one; the widest line wins. Walked with a stack of its own, so a deep
// tree costs no recursion; out-of-flow boxes take no part.
#pragma once

#include "platform/webkit/detail/LayoutContext.h"
#include "platform/webkit/detail/ReplacedContent.h"

#include <string>
#include <vector>

namespace WebKit::detail {

class ContentWidth {
public:
    using Float = CoreGraphics::Float;

    ContentWidth(LayoutContext& context, ReplacedContent& replaced) : m_context(context), m_replaced(replaced)
    {
    }

    Float maxContentWidth(const Element& element, const BoxStyle& style, int nesting);

private:
    // An element being measured.
    struct Frame {
        const Element* element;
        size_t next;
        BoxStyle style;
        std::unique_ptr<ComputedStyle> computed{};
        bool holder; // a block or inline-block: lines of its own
        bool atomic; // an inline-block: its width joins the enclosing line
        Float line = 0, widest = 0;
        Float extra = 0; // its margins, padding and border
        std::optional<Float> fixed{};
        bool space = false;                  // a space waits before the next piece
        const FontFace* spaceFace = nullptr; // in its own text's font (none at size 0)
    };
    // The innermost frame that holds lines.
    Frame& holder();
    void addText(const std::string& text, const BoxStyle& style);
    // A child element: measured inline where it joins the line, or entered as a frame.
    void enter(const Element& child, const BoxStyle& parentStyle, int nesting);
    // The frame whose children are all measured leaves; its width joins its holder's.
    void leave();
    void endLine(Frame& line);
    // The width of the space waiting on the line before a piece, which then takes it.
    Float takeSpace(Frame& line);

    LayoutContext& m_context;
    ReplacedContent& m_replaced;
    std::vector<Frame> m_stack;
    Float m_result = 0;
};

} // namespace WebKit::detail
