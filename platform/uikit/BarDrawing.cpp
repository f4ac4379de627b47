#include "platform/uikit/detail/BarDrawing.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"

#include <algorithm>
#include <cmath>

namespace UIKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

CoreGraphics::Color rgb(unsigned hex, double alpha = 1)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

// The palette of the drawn art: navy bands, the accent blue, red-orange badges.
const CoreGraphics::Color NavyRaised = rgb(0x1E3157);
const CoreGraphics::Color Navy = rgb(0x0F1C35);
const CoreGraphics::Color NavyEdge = rgb(0x2B4A80);
const CoreGraphics::Color Accent = rgb(0x3D8BFF);
const CoreGraphics::Color AccentDark = rgb(0x1F5FD1);
const CoreGraphics::Color BadgeTop = rgb(0xFF6A3D);
const CoreGraphics::Color BadgeBottom = rgb(0xD93A1A);

CoreGraphics::Color mix(CoreGraphics::Color a, CoreGraphics::Color b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.alpha + (b.alpha - a.alpha) * t};
}

const CoreGraphics::Color White{1, 1, 1, 1};
const CoreGraphics::Color Black{0, 0, 0, 1};

// The top and bottom of a band in the look's colours.
std::pair<CoreGraphics::Color, CoreGraphics::Color> bandColors(const BarLook& look)
{
    if (look.tint) {
        auto tint = look.tint->cgColor().withAlpha(1);
        return {mix(tint, White, 0.18), mix(tint, Black, 0.12)};
    }
    if (look.style != BarStyle::Default)
        return {rgb(0x2B2B2B), rgb(0x0A0A0A)};
    return {NavyRaised, Navy};
}

void fillVertically(CoreGraphics::Context& context, const CoreGraphics::Path& shape, const Rect& rect,
                    CoreGraphics::Color top, CoreGraphics::Color bottom)
{
    context.saveGState();
    context.addPath(shape);
    context.clip();
    context.drawLinearGradient(CoreGraphics::Gradient({top, bottom}), {rect.minX(), rect.minY()},
                               {rect.minX(), rect.maxY()}, 0);
    context.restoreGState();
}

} // namespace

void drawBarBackground(CoreGraphics::Context& context, const Rect& bounds, const BarLook& look,
                       BarEdge contentEdge)
{
    auto [top, bottom] = bandColors(look);
    fillVertically(context, CoreGraphics::Path::withRect(bounds), bounds, top, bottom);
    Rect far{bounds.minX(), bounds.minY(), bounds.width(), 1};
    Rect near{bounds.minX(), bounds.maxY() - 1, bounds.width(), 1};
    if (contentEdge == BarEdge::Top)
        std::swap(far, near);
    context.setFillColor(White.withAlpha(0.12));
    context.fillRect(far);
    context.setFillColor(look.tint || look.style != BarStyle::Default ? Black.withAlpha(0.5)
                                                                      : Accent.withAlpha(0.55));
    context.fillRect(near);
}

void drawButtonBody(CoreGraphics::Context& context, const Rect& rect, const BarLook& look, ButtonShape shape,
                    bool highlighted)
{
    Rect body = rect.insetBy(0.5, 0.5);
    CoreGraphics::Path outline;
    Float radius = 5;
    if (shape == ButtonShape::Back) {
        // A body pointing left: the point takes the left 10 points.
        Float tip = std::min<Float>(10, body.width() / 2);
        outline.moveToPoint({body.minX(), body.midY()});
        outline.addLineToPoint({body.minX() + tip, body.minY()});
        outline.addArcToPoint({body.maxX(), body.minY()}, {body.maxX(), body.maxY()}, radius);
        outline.addArcToPoint({body.maxX(), body.maxY()}, {body.minX() + tip, body.maxY()}, radius);
        outline.addLineToPoint({body.minX() + tip, body.maxY()});
        outline.closeSubpath();
    } else {
        outline.addRoundedRect(body, radius, radius);
    }
    auto [barTop, barBottom] = bandColors(look);
    CoreGraphics::Color top = shape == ButtonShape::Done ? Accent : mix(barTop, White, 0.12);
    CoreGraphics::Color bottom = shape == ButtonShape::Done ? AccentDark : mix(barBottom, White, 0.06);
    if (highlighted) {
        top = mix(top, Black, 0.3);
        bottom = mix(bottom, Black, 0.3);
    }
    fillVertically(context, outline, body, top, bottom);
    context.saveGState();
    context.addPath(outline);
    context.setStrokeColor(shape == ButtonShape::Done ? AccentDark
                                                      : (look.tint ? Black.withAlpha(0.45) : NavyEdge));
    context.setLineWidth(1);
    context.strokePath();
    context.restoreGState();
}

Size barTextSize(std::string_view text, Float fontSize)
{
    return sizeWithFont(text, *Font::boldSystemFontOfSize(fontSize));
}

void drawBarText(CoreGraphics::Context& context, std::string_view text, const Rect& rect, Float fontSize,
                 const Color& color)
{
    auto font = Font::boldSystemFontOfSize(fontSize);
    Float height = font->lineHeight();
    Rect line{rect.minX(), rect.minY() + std::round((rect.height() - height) / 2), rect.width(), height};
    context.saveGState();
    context.setShadowWithColor({0, -1}, 0, Black.withAlpha(0.5));
    context.setFillColor(color.cgColor());
    drawInRect(text, line, *font, LineBreakMode::TruncateTail, TextAlignment::Center);
    context.restoreGState();
}

Rect badgeRect(std::string_view text, Point topRight)
{
    Float height = 18;
    Float width = std::max(height, barTextSize(text, 13).width + 10);
    return {topRight.x - width, topRight.y, width, height};
}

void drawBadge(CoreGraphics::Context& context, std::string_view text, Point topRight)
{
    Rect rect = badgeRect(text, topRight);
    auto capsule = CoreGraphics::Path::withRoundedRect(rect.insetBy(0.5, 0.5), rect.height() / 2 - 0.5,
                                                       rect.height() / 2 - 0.5);
    fillVertically(context, capsule, rect, BadgeTop, BadgeBottom);
    context.saveGState();
    context.addPath(capsule);
    context.setStrokeColor(White);
    context.setLineWidth(1.5);
    context.strokePath();
    context.restoreGState();
    drawBarText(context, text, rect, 13, Color::whiteColor());
}

} // namespace UIKit::detail
