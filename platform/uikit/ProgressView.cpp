#include "platform/uikit/ProgressView.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/detail/ControlChrome.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

using Float = CoreGraphics::Float;

constexpr Float kDefaultWidth = 150;

Float progressViewHeight(ProgressViewStyle style)
{
    return style == ProgressViewStyle::Bar ? 11 : 9;
}

void fillRounded(CoreGraphics::Context& context, const View::Rect& rect, Float radius,
                 CoreGraphics::Color color)
{
    if (rect.isEmpty())
        return;
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    context.setFillColor(color);
    context.addPath(CoreGraphics::Path::withRoundedRect(rect, radius, radius));
    context.fillPath();
}

} // namespace

ProgressView::ProgressView() : ProgressView(Rect{}) {}

ProgressView::ProgressView(const Rect& frame) : Named(frame)
{
    setOpaque(false);
}

ProgressView::ProgressView(ProgressViewStyle style)
    : ProgressView(Rect{0, 0, kDefaultWidth, progressViewHeight(style)})
{
    m_style = style;
}

void ProgressView::setProgressViewStyle(ProgressViewStyle style)
{
    Foundation::checkMainThread();
    m_style = style;
    setNeedsDisplay();
}

void ProgressView::setProgress(float progress)
{
    Foundation::checkMainThread();
    // NaN (a fraction of nothing) reads as no progress.
    progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (progress == m_progress)
        return;
    m_progress = progress;
    setNeedsDisplay();
}

void ProgressView::setProgress(float progress, bool)
{
    setProgress(progress);
}

void ProgressView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("progress", m_progress);
}

View::Size ProgressView::sizeThatFits(Size size) const
{
    return {size.width > 0 ? size.width : bounds().width(), progressViewHeight(m_style)};
}

void ProgressView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect track = bounds();
    Rect filled{track.origin, {track.width() * m_progress, track.height()}};
    bool bar = m_style == ProgressViewStyle::Bar;
    Float radius = bar ? 0 : track.height() / 2;
    fillRounded(context, track, radius, bar ? Chrome::navyRaised : Chrome::silverBottom);
    fillRounded(context, filled, radius, Chrome::accent);
}

} // namespace UIKit
