#include "platform/media/detail/TransportButton.h"

#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"

namespace MediaPlayer {

TransportButton::TransportButton()
{
    setTag(Tag);
    setBackgroundColor(UIKit::Color::clearColor());
    setAccessibilityLabel("Full screen");
}

void TransportButton::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    setNeedsDisplay();
}

// Two corner marks pointing outwards, top right and bottom left.
void TransportButton::drawRect(CoreGraphics::Context& context, const CoreGraphics::Rect&)
{
    CoreGraphics::Rect glyph =
        CoreGraphics::Rect{0, 0, 18, 18}.offsetBy(bounds().midX() - 9, bounds().midY() - 9);
    context.setFillColor(UIKit::Color::colorWithWhite(isHighlighted() ? 0.6 : 1, 1).cgColor());
    context.fillRect({glyph.maxX() - 8, glyph.minY(), 8, 2});
    context.fillRect({glyph.maxX() - 2, glyph.minY(), 2, 8});
    context.fillRect({glyph.minX(), glyph.maxY() - 2, 8, 2});
    context.fillRect({glyph.minX(), glyph.maxY() - 8, 2, 8});
}

} // namespace MediaPlayer
