#include "platform/webkit/detail/FormControlLook.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace WebKit::detail {

using CoreGraphics::Color;
using CoreGraphics::Float;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

constexpr Float kControlFontSize = 14;
constexpr Color kControlText{0, 0, 0, 1};
constexpr Color kControlBackground{1, 1, 1, 1};
constexpr Color kControlBorder{0.55, 0.55, 0.55, 1};
constexpr Color kControlMark{0.15, 0.35, 0.8, 1};
constexpr Color kPlaceholderColor{0.55, 0.55, 0.55, 1};
constexpr Color kButtonFace{0.92, 0.92, 0.93, 1};
constexpr Color kSelectBorder{0.463, 0.463, 0.463, 1};

} // namespace

CoreGraphics::Font controlFont()
{
    return CoreGraphics::Font(CoreGraphics::FontFamily::Sans, false, false, kControlFontSize);
}

// Draws a form control into its box: fields and buttons framed with their text clipped inside,
// a radio's circle and a checkbox's square marked when checked, a select closed as a popup button
// shows it (its selected option's text and a downward arrow at its right).
void paintControl(CoreGraphics::Context& context, const Rect& box, const ControlLook& control)
{

    context.saveGState();
    context.setLineWidth(1);
    Rect frame = box.insetBy(0.5, 0.5);
    switch (control.kind) {
    case FormControl::Radio:
        context.setFillColor(kControlBackground);
        context.fillEllipseInRect(frame);
        context.setStrokeColor(kControlBorder);
        context.strokeEllipseInRect(frame);
        if (control.checked) {
            context.setFillColor(kControlMark);
            context.fillEllipseInRect(box.insetBy(box.width() * 0.25, box.height() * 0.25));
        }
        break;
    case FormControl::Checkbox:
        context.setFillColor(control.checked ? kControlMark : kControlBackground);
        context.fillRect(frame);
        context.setStrokeColor(control.checked ? kControlMark : kControlBorder);
        context.strokeRect(frame);
        if (control.checked) {
            context.setStrokeColor(kControlBackground);
            context.setLineWidth(2);
            context.beginPath();
            context.moveToPoint(box.minX() + box.width() * 0.22, box.midY());
            context.addLineToPoint(box.minX() + box.width() * 0.42, box.minY() + box.height() * 0.72);
            context.addLineToPoint(box.minX() + box.width() * 0.8, box.minY() + box.height() * 0.28);
            context.strokePath();
        }
        break;
    case FormControl::TextField:
    case FormControl::TextArea: {
        context.setFillColor(kControlBackground);
        context.fillRect(frame);
        context.setStrokeColor(kControlBorder);
        context.strokeRect(frame);
        Rect inside = box.insetBy(kControlPadding + 1, kControlPadding + 1);
        context.clipToRect(inside);
        CoreGraphics::TextLayout::Options options;
        if (control.kind == FormControl::TextArea)
            options.width = inside.width();
        else
            options.maximumLines = 1;
        context.setFillColor(control.placeholder ? kPlaceholderColor : kControlText);
        context.drawText(CoreGraphics::TextLayout(control.text, controlFont(), options), inside.origin);
        break;
    }
    case FormControl::Button: {
        Float radius = std::min<Float>(6, box.height() / 2);
        context.beginPath();
        context.moveToPoint(frame.minX() + radius, frame.minY());
        context.addArcToPoint(frame.maxX(), frame.minY(), frame.maxX(), frame.maxY(), radius);
        context.addArcToPoint(frame.maxX(), frame.maxY(), frame.minX(), frame.maxY(), radius);
        context.addArcToPoint(frame.minX(), frame.maxY(), frame.minX(), frame.minY(), radius);
        context.addArcToPoint(frame.minX(), frame.minY(), frame.maxX(), frame.minY(), radius);
        context.closePath();
        context.setFillColor(kButtonFace);
        context.setStrokeColor(kControlBorder);
        context.drawPath(CoreGraphics::PathDrawingMode::FillStroke);
        CoreGraphics::TextLayout label(control.text, controlFont(), {});
        Size size = label.size();
        context.clipToRect(box);
        context.setFillColor(kControlText);
        context.drawText(label, {box.midX() - size.width / 2, box.midY() - size.height / 2});
        break;
    }
    case FormControl::Select: {
        context.setFillColor(kControlBackground);
        context.setStrokeColor(kSelectBorder);
        context.addPath(CoreGraphics::Path::withRoundedRect(frame, 1, 1));
        context.drawPath(CoreGraphics::PathDrawingMode::FillStroke);
        CoreGraphics::TextLayout label(control.text, controlFont(), {});
        context.saveGState();
        context.clipToRect(Rect(box.minX() + 1, box.minY(),
                                std::max<Float>(0, box.width() - kSelectArrowRoom), box.height()));
        context.setFillColor(kControlText);
        context.drawText(label, {box.minX() + 1 + kSelectPadding, box.midY() - label.size().height / 2});
        context.restoreGState();
        // A chevron pointing down, 9 pixels wide.
        const Float right = box.maxX() - 6, middle = std::round(box.midY());
        context.setStrokeColor(kControlText);
        context.setLineWidth(2);
        context.beginPath();
        context.moveToPoint(right - 8, middle - 2);
        context.addLineToPoint(right - 4, middle + 2);
        context.addLineToPoint(right, middle - 2);
        context.strokePath();
        break;
    }
    case FormControl::None:
        break;
    }
    context.restoreGState();
}

} // namespace WebKit::detail
