#include "platform/webkit/detail/ReplacedContent.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/detail/CanvasSize.h"
#include "platform/webkit/detail/FormControls.h"

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Size;

namespace {

constexpr Size kDefaultFrameSize{300, 150};

// A picture's own size within its min and max sizes, keeping its proportions as far as the
// limits let it: the side that breaks a limit most is set to it and the other follows, unless
// that breaks the other side's limits, where both stop at them.
Size withinLimits(Size natural, SizeLimits across, SizeLimits down)
{
    Float w = natural.width, h = natural.height;
    Float minW = std::max<Float>(0, across.least), maxW = std::max(minW, across.most);
    Float minH = std::max<Float>(0, down.least), maxH = std::max(minH, down.most);
    bool wide = w > maxW, narrow = w<minW, high = h> maxH, low = h < minH;
    if (wide && high)
        return maxW / w <= maxH / h ? Size{maxW, std::max(minH, maxW * h / w)}
                                    : Size{std::max(minW, maxH * w / h), maxH};
    if (narrow && low)
        return minW / w <= minH / h ? Size{std::min(maxW, minH * w / h), minH}
                                    : Size{minW, std::min(maxH, minW * h / w)};
    if (narrow && high)
        return {minW, maxH};
    if (wide && low)
        return {maxW, minH};
    if (wide)
        return {maxW, std::max(maxW * h / w, minH)};
    if (narrow)
        return {minW, std::min(minW * h / w, maxH)};
    if (high)
        return {std::max(maxH * w / h, minW), maxH};
    if (low)
        return {std::min(minH * w / h, maxW), minH};
    return natural;
}

} // namespace

// The computed size (style sheets, then the size attributes) wins over the picture's own size;
// one given side scales a picture's other side with it; either is kept within its min and max.
Size ReplacedContent::replacedSize(const Element& element, const BoxStyle& style, bool frame,
                                   std::optional<Float> available, const Edges& edges)
{
    std::optional<Float> width = specifiedContent(style, CssProperty::Width, available, edges.horizontal());
    std::optional<Float> height =
        specifiedContent(style, CssProperty::Height, std::nullopt, edges.vertical());
    Size natural = frame ? kDefaultFrameSize : Size{};
    Float ratio = 0; // width over height, which one given side keeps (0: none)
    if (!frame && element.hasTag("canvas")) {
        // A canvas is as large as its bitmap, which its width and height attributes give.
        CanvasSize bitmap = canvasSizeOf(element);
        natural = {Float(bitmap.width), Float(bitmap.height)};
        if (bitmap.width > 0 && bitmap.height > 0)
            ratio = natural.width / natural.height;
    } else if (!frame) {
        if (auto picture = m_context.pictureOf(element, &style)) {
            natural = picture->naturalSize();
            ratio = picture->naturalRatio().value_or(0);
        } else if (element.hasTag("svg") || element.hasTag("video")) {
            // An inline <svg> shows nothing but takes its room; a video has the size of its
            // poster, or this one without.
            natural = kDefaultFrameSize;
        }
    }
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 0;
    SizeLimits across =
        limitsOf(style, CssProperty::MinWidth, CssProperty::MaxWidth, available, edges.horizontal());
    SizeLimits down =
        limitsOf(style, CssProperty::MinHeight, CssProperty::MaxHeight, std::nullopt, edges.vertical());
    if (!width && !height && ratio > 0) {
        if (natural.width > 0 && natural.height > 0)
            return withinLimits(natural, across, down);
        // A ratio and no size (an SVG document with a viewBox alone): as wide as the room.
        width = across.clamp(available.value_or(kDefaultFrameSize.width));
    }
    if (width)
        width = across.clamp(*width);
    if (height)
        height = down.clamp(*height);
    if (width && !height && ratio > 0)
        height = down.clamp(*width / ratio);
    if (height && !width && ratio > 0)
        width = across.clamp(*height * ratio);
    return {width.value_or(across.clamp(natural.width)), height.value_or(down.clamp(natural.height))};
}

Size ReplacedContent::controlSize(const Element& element, const BoxStyle& style, Float available)
{
    const CoreGraphics::Font font = controlFont();
    FormControl kind = formControlOf(element);
    Float digit = m_context.measureIn("0", m_context.controlFace());
    Float line = font.lineHeight();
    Size size{kCheckSize, kCheckSize};
    auto count = [&](const char* attribute, int fallback) {
        int value = Foundation::intValue(element.attribute(attribute).value_or(""));
        return value > 0 ? value : fallback;
    };
    if (kind == FormControl::TextField || kind == FormControl::TextArea) {
        bool area = kind == FormControl::TextArea;
        int columns = area ? count("cols", kDefaultTextAreaColumns) : count("size", kDefaultTextFieldSize);
        int rows = area ? count("rows", kDefaultTextAreaRows) : 1;
        size = {columns * digit + 2 * kControlPadding + 2, rows * line + 2 * kControlPadding + 2};
    } else if (kind == FormControl::Button) {
        size = {m_context.measureIn(buttonLabel(element), m_context.controlFace()) + 2 * kButtonPadding,
                line + 2 * kControlPadding + 4};
    } else if (kind == FormControl::Select) {
        // As wide as its widest option, with room for the arrow.
        Float widest = 0;
        for (Node* option : optionsOf(element))
            widest = std::max(widest, m_context.measureIn(optionText(static_cast<const Element&>(*option)),
                                                          m_context.controlFace()));
        size = {widest + kSelectPadding + kSelectArrowRoom + 2, line + 4};
    }
    if (auto width = lengthOf(style, CssProperty::Width, available))
        size.width = *width;
    if (auto height = lengthOf(style, CssProperty::Height, std::nullopt))
        size.height = *height;
    size.width = std::min(size.width, std::max<Float>(available, kCheckSize));
    return size;
}

Size ReplacedContent::naturalSize(const Element& element, const BoxStyle& style, Display display,
                                  Float available, const Edges& edges)
{
    if (display == Display::Control)
        return controlSize(element, style, available);
    return replacedSize(element, style, display == Display::Frame, available, edges);
}

ControlLook ReplacedContent::controlLook(const Element& element)
{
    ControlLook control;
    control.kind = formControlOf(element);
    control.checked = isChecked(element);
    if (control.kind == FormControl::TextField || control.kind == FormControl::TextArea) {
        control.text = controlValue(element);
        if (control.text.empty()) {
            control.text = element.attribute("placeholder").value_or("");
            control.placeholder = true;
        } else if (Foundation::asciiLowercase(element.attribute("type").value_or("")) == "password") {
            std::string dots;
            for (size_t i = 0, n = Foundation::utf16Length(control.text); i < n; ++i)
                dots += "\u2022";
            control.text = dots;
        }
    } else if (control.kind == FormControl::Button) {
        control.text = buttonLabel(element);
    } else if (control.kind == FormControl::Select) {
        if (int index = selectedIndexOf(element); index >= 0)
            control.text = optionText(static_cast<const Element&>(*optionsOf(element)[size_t(index)]));
    }
    return control;
}

void ReplacedContent::addReplaced(Flow& flow, const Element& element, const BoxStyle& style, int owner,
                                  bool frame)
{
    Edges edges = paddingOf(style, flow.width) + borderOf(style);
    Edges margin = marginOf(style, flow.width);
    Size size = replacedSize(element, style, frame, flow.width, edges);
    Float outerWidth = size.width + edges.horizontal() + margin.horizontal();
    Float outerHeight = size.height + edges.vertical() + margin.vertical();
    m_inlines.placeBox(flow, outerWidth, style, owner);
    LinePiece piece = LinePiece::atomic(flow.cursor(), outerWidth, outerHeight, 0, owner);
    piece.style = style;
    piece.frame = frame;
    piece.valign = verticalAlignOf(style);
    piece.margin = margin;
    piece.inset = edges;
    if (!frame)
        piece.picture = m_context.pictureOf(element);
    m_inlines.addPiece(flow, std::move(piece));
}

// A form control is an inline piece of its own size; controls with text sit with that text on
// the line's baseline.
void ReplacedContent::addControl(Flow& flow, const Element& element, const BoxStyle& style, int owner)
{
    const CoreGraphics::Font font = controlFont();
    ControlLook control = controlLook(element);
    Size size = controlSize(element, style, flow.width);
    Float line = font.lineHeight();
    m_inlines.placeBox(flow, size.width, style, owner);
    // The first line of a control's text lies on the line's baseline; a radio or checkbox
    // stands on it.
    Float descent = 0;
    if (control.kind != FormControl::Radio && control.kind != FormControl::Checkbox)
        descent = std::max<Float>(0, size.height - (size.height - line) / 2 - font.ascender());
    if (control.kind == FormControl::TextArea)
        descent = size.height - kControlPadding - 1 - font.ascender();
    LinePiece piece = LinePiece::atomic(flow.cursor(), size.width, size.height - descent, descent, owner);
    piece.style = style;
    piece.control = std::move(control);
    piece.valign = verticalAlignOf(style);
    m_inlines.addPiece(flow, std::move(piece));
}

void ReplacedContent::pushReplaced(const Element& element, int owner, bool frame,
                                   const CoreGraphics::Rect& content)
{
    LaidOut& tree = m_context.tree();
    if (formControlOf(element) != FormControl::None) {
        tree.replaced.push_back({content, owner, nullptr, false, controlLook(element)});
        return;
    }
    tree.replaced.push_back(
        {content, owner, frame ? nullptr : m_context.pictureOf(element), frame, std::nullopt});
}

} // namespace WebKit::detail
