// What the keyboard, the text inputs, the alerts and the pickers share when they draw
// themselves: the colours of the interface's dark-blue family (the same palette the bundle's
// images are drawn from), rounded boxes, and one line of text set in a box.
#pragma once

#include "platform/foundation/Format.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/StringDrawing.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace UIKit::detail {

constexpr CoreGraphics::Color rgb(uint32_t hex, double alpha = 1)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

namespace InputPalette {
inline constexpr CoreGraphics::Color navyDeep = rgb(0x050A14);
inline constexpr CoreGraphics::Color navy = rgb(0x0F1C35);
inline constexpr CoreGraphics::Color navyRaised = rgb(0x1E3157);
inline constexpr CoreGraphics::Color navyEdge = rgb(0x2B4A80);
inline constexpr CoreGraphics::Color accent = rgb(0x3D8BFF);
inline constexpr CoreGraphics::Color accentDark = rgb(0x1F5FD1);
inline constexpr CoreGraphics::Color silverTop = rgb(0xF6F8FC);
inline constexpr CoreGraphics::Color silverBottom = rgb(0xC8D3E4);
inline constexpr CoreGraphics::Color silverEdge = rgb(0x7F8FAA);
inline constexpr CoreGraphics::Color ink = rgb(0x243657);
inline constexpr CoreGraphics::Color white = rgb(0xFFFFFF);
inline constexpr CoreGraphics::Color black = rgb(0x000000);
// Placeholders of text inputs, as the platform greys them.
inline constexpr CoreGraphics::Color placeholder = rgb(0xB3B3B3);
} // namespace InputPalette

inline void addRoundedBox(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, Float radius)
{
    context.beginPath();
    context.addPath(CoreGraphics::Path::withRoundedRect(rect, radius, radius));
}

inline void fillRoundedBox(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, Float radius,
                           const CoreGraphics::Color& color)
{
    context.setFillColor(color);
    addRoundedBox(context, rect, radius);
    context.fillPath();
}

// Top to bottom from one colour to the other, inside the rounded box.
inline void fillRoundedBox(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, Float radius,
                           const CoreGraphics::Color& top, const CoreGraphics::Color& bottom)
{
    context.saveGState();
    addRoundedBox(context, rect, radius);
    context.clip();
    context.drawLinearGradient(CoreGraphics::Gradient({top, bottom}), {rect.minX(), rect.minY()},
                               {rect.minX(), rect.maxY()}, 0);
    context.restoreGState();
}

inline void strokeRoundedBox(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, Float radius,
                             Float width, const CoreGraphics::Color& color)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    addRoundedBox(context, rect.insetBy(width / 2, width / 2), radius);
    context.strokePath();
}

// A font as the view-tree dump names it: "HelveticaNeue-Bold 15".
inline std::string fontFact(const Font& font)
{
    return Foundation::format("%@ %g", font.fontName(), font.pointSize());
}

// One line in the current context, centred vertically in `rect`, aligned within its width and
// truncated at the tail when it does not fit.
inline void drawLine(std::string_view text, const CoreGraphics::Rect& rect, const Font& font,
                     const CoreGraphics::Color& color, TextAlignment alignment = TextAlignment::Center)
{
    if (text.empty())
        return;
    auto context = GraphicsGetCurrentContext();
    if (!context)
        return;
    Float height = sizeWithFont(text, font).height;
    context->setFillColor(color);
    UIKit::drawInRect(text, {rect.minX(), rect.minY() + (rect.height() - height) / 2, rect.width(), height},
                      font, LineBreakMode::TruncateTail, alignment);
}

} // namespace UIKit::detail
