// Pictures, frames and form controls: boxes whose size comes from what they show, not from
// content laid out inside them. A picture is as large as its image unless its style (or its
// size attributes) says otherwise, one given side scaling the other; a frame is 300 by 150; a
// control is as large as its kind and text ask. In a line they are atomic pieces; as blocks
// (or taken out of the flow) their content box is what paints.
#pragma once

#include "platform/webkit/detail/InlineFlow.h"

namespace WebKit::detail {

class ReplacedContent {
public:
    using Float = CoreGraphics::Float;

    ReplacedContent(LayoutContext& context, InlineFlow& inlines) : m_context(context), m_inlines(inlines) {}

    // The content size of a picture or frame; `edges` are its padding and border.
    CoreGraphics::Size replacedSize(const Element& element, const BoxStyle& style, bool frame,
                                    std::optional<Float> available, const Edges& edges);
    // A form control's size: a text field as wide as its `size` in characters, a textarea as
    // its columns and rows, a button around its label, a radio or checkbox a small square; a
    // width or height from its style wins.
    CoreGraphics::Size controlSize(const Element& element, const BoxStyle& style, Float available);
    // The size of any replaced element: a control's or a picture's or frame's.
    CoreGraphics::Size naturalSize(const Element& element, const BoxStyle& style, Display display,
                                   Float available, const Edges& edges);

    // An inline picture or frame, and an inline control, as pieces of the line.
    void addReplaced(Flow& flow, const Element& element, const BoxStyle& style, int owner, bool frame);
    void addControl(Flow& flow, const Element& element, const BoxStyle& style, int owner);
    // A picture, frame or control in a box of its own, its content box at `content`.
    void pushReplaced(const Element& element, int owner, bool frame, const CoreGraphics::Rect& content);

private:
    static ControlLook controlLook(const Element& element);

    LayoutContext& m_context;
    InlineFlow& m_inlines;
};

} // namespace WebKit::detail
