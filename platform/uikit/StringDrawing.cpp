#include "platform/uikit/StringDrawing.h"

#include "platform/uikit/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;
using CoreGraphics::TextLayout;

namespace {

Size roundedUp(Size size)
{
    return {std::ceil(size.width), std::ceil(size.height)};
}

std::optional<Float> widthLimit(Float width)
{
    if (std::isnan(width) || width >= UnlimitedTextExtent)
        return std::nullopt;
    return std::max(Float(0), width);
}

// Whole lines that fit in the height, at least one.
int linesWithin(Float height, const Font& font)
{
    if (std::isnan(height) || height >= UnlimitedTextExtent)
        return 0;
    return std::max(1, int(std::floor(height / font.lineHeight() + 1e-9)));
}

TextLayout::Options oneLine(std::optional<Float> width, LineBreakMode mode)
{
    return {.width = width, .maximumLines = 1, .lineBreakMode = mode};
}

Size draw(std::string_view text, Point origin, const Font& font, const TextLayout::Options& options)
{
    auto context = GraphicsGetCurrentContext();
    if (!context)
        return roundedUp(TextLayout::measure(text, font.cgFont(), options));
    TextLayout layout(text, font.cgFont(), options);
    context->drawText(layout, origin);
    return roundedUp(layout.size());
}

} // namespace

Size sizeWithFont(std::string_view text, const Font& font)
{
    return roundedUp(
        TextLayout::measure(text, font.cgFont(), oneLine(std::nullopt, LineBreakMode::WordWrap)));
}

Size sizeWithFont(std::string_view text, const Font& font, Float width, LineBreakMode mode)
{
    return roundedUp(TextLayout::measure(text, font.cgFont(), oneLine(widthLimit(width), mode)));
}

Size sizeWithFont(std::string_view text, const Font& font, Size constrainedToSize, LineBreakMode mode)
{
    TextLayout::Options options{.width = widthLimit(constrainedToSize.width),
                                .maximumLines = linesWithin(constrainedToSize.height, font),
                                .lineBreakMode = mode};
    return roundedUp(TextLayout::measure(text, font.cgFont(), options));
}

Size drawAtPoint(std::string_view text, Point point, const Font& font)
{
    return draw(text, point, font, oneLine(std::nullopt, LineBreakMode::WordWrap));
}

Size drawAtPoint(std::string_view text, Point point, Float width, const Font& font, LineBreakMode mode)
{
    return draw(text, point, font, oneLine(widthLimit(width), mode));
}

Size drawInRect(std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode,
                TextAlignment alignment)
{
    Rect r = rect.standardized();
    TextLayout::Options options{.width = widthLimit(r.width()),
                                .maximumLines = linesWithin(r.height(), font),
                                .lineBreakMode = mode,
                                .alignment = alignment};
    return draw(text, r.origin, font, options);
}

} // namespace UIKit
