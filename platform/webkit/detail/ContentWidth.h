// The widest an element's content would be with no line wrapped, its own padding and border
// not included: what an auto width shrinks to (inline-blocks, absolute boxes, floats, flex
// items, table cells); and the narrowest, every line broken wherever it may. Words and the
// spaces between them, pictures, controls, inline-blocks, floats, a flexible row's items and
// table cells add up along a line; blocks, a flexible column's items and breaks start a new one;
// the widest line wins; a table is as wide as its columns ask. Walked with a stack of its own, so a deep
// tree costs no recursion; out-of-flow boxes take no part.
#pragma once

#include "platform/webkit/detail/LayoutContext.h"
#include "platform/webkit/detail/ReplacedContent.h"

#include <string>
#include <vector>

namespace WebKit::detail {

class TableLayout;

class ContentWidth {
public:
    using Float = CoreGraphics::Float;

    ContentWidth(LayoutContext& context, ReplacedContent& replaced) : m_context(context), m_replaced(replaced)
    {
    }

    Float maxContentWidth(const Element& element, const BoxStyle& style, int nesting);
    // The narrowest it can be: every line broken wherever it may (its widest word or piece).
    Float minContentWidth(const Element& element, const BoxStyle& style, int nesting);
    // The widest or the narrowest a text is in that style.
    Float textWidth(const std::string& text, const BoxStyle& style, bool narrowest);
    // A table's width when nothing limits it (its tables layout tells).
    Float tableWidth(const Element& table, const BoxStyle& style, Float available, int nesting);
    void setTables(TableLayout* tables) { m_tables = tables; }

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
        LaidOutChildren children{};
        bool flexRow = false, flexColumn = false; // a flexible box: its items side by side or stacked
    };
    Float measure(const Element& element, const BoxStyle& style, int nesting, bool narrowest);
    static void markFlex(Frame& frame, const BoxStyle& style);
    // The innermost frame of this measure that holds lines.
    Frame& holder();
    // How deep the frame being measured is, from this measure's element.
    size_t depth() const { return m_stack.size() - m_base; }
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
    TableLayout* m_tables = nullptr;
    std::vector<Frame> m_stack;
    size_t m_base = 0; // where the frames of the measure being made start
    Float m_result = 0;
    bool m_min = false; // measuring the narrowest
};

} // namespace WebKit::detail
