#include "platform/uikit/ActivityIndicatorView.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/ControlChrome.h"

#include <cmath>
#include <numbers>

namespace UIKit {

namespace {

constexpr int kSpokes = 12;

struct StyleLook {
    CoreGraphics::Float side;
    CoreGraphics::Float innerRadius;
    CoreGraphics::Float outerRadius;
    CoreGraphics::Float spokeWidth;
};

StyleLook lookOf(ActivityIndicatorViewStyle style)
{
    if (style == ActivityIndicatorViewStyle::WhiteLarge)
        return {37, 8.5, 17.5, 3.5};
    return {20, 4.5, 9.5, 2};
}

} // namespace

ActivityIndicatorView::ActivityIndicatorView() : ActivityIndicatorView(Rect{}) {}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame) : Named(frame)
{
    setOpaque(false);
    View::setUserInteractionEnabled(false);
    View::setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : ActivityIndicatorView(Rect{0, 0, lookOf(style).side, lookOf(style).side})
{
    m_style = style;
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_timer)
        m_timer->invalidate();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    Foundation::checkMainThread();
    m_style = style;
    setNeedsDisplay();
}

Color ActivityIndicatorView::color() const
{
    if (m_color)
        return *m_color;
    if (m_style == ActivityIndicatorViewStyle::Gray) {
        auto grey = Chrome::spinnerGrey;
        return Color::colorWithRed(grey.red, grey.green, grey.blue, 1);
    }
    return Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<Color> color)
{
    Foundation::checkMainThread();
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    Foundation::checkMainThread();
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    Foundation::checkMainThread();
    if (m_animating)
        return;
    m_animating = true;
    m_step = 0;
    if (m_hidesWhenStopped)
        setHidden(false);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating()
{
    Foundation::checkMainThread();
    if (!m_animating)
        return;
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicatorView::didMoveToWindow()
{
    updateTimer();
}

void ActivityIndicatorView::updateTimer()
{
    bool turns = m_animating && window();
    if (turns == bool(m_timer))
        return;
    if (!turns) {
        m_timer->invalidate();
        m_timer.reset();
        return;
    }
    std::weak_ptr<ActivityIndicatorView> weak = self<ActivityIndicatorView>();
    m_timer = Foundation::Timer::scheduled(1.0 / stepsPerSecond, true, [weak](Foundation::Timer&) {
        if (auto spinner = weak.lock()) {
            spinner->m_step = (spinner->m_step + 1) % kSpokes;
            spinner->setNeedsDisplay();
        }
    });
}

void ActivityIndicatorView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("animating", m_animating);
}

View::Size ActivityIndicatorView::sizeThatFits(Size) const
{
    CoreGraphics::Float side = lookOf(m_style).side;
    return {side, side};
}

void ActivityIndicatorView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    StyleLook look = lookOf(m_style);
    // A spinner drawn into a smaller frame scales down with it.
    Rect area = bounds();
    CoreGraphics::Float scale =
        std::min(CoreGraphics::Float(1), std::min(area.width(), area.height()) / look.side);
    CoreGraphics::Color base = color().cgColor();
    context.saveGState();
    context.translateCTM(area.midX(), area.midY());
    context.scaleCTM(scale, scale);
    for (int i = 0; i < kSpokes; ++i) {
        // The lead spoke is the brightest; those behind it fade.
        int behind = ((m_step - i) % kSpokes + kSpokes) % kSpokes;
        CoreGraphics::Float alpha = 1.0 - 0.8 * behind / (kSpokes - 1);
        CoreGraphics::Float angle = 2 * std::numbers::pi * i / kSpokes;
        auto spoke = CoreGraphics::Path::withRoundedRect(
            Rect{-look.spokeWidth / 2, -look.outerRadius, look.spokeWidth,
                 look.outerRadius - look.innerRadius},
            look.spokeWidth / 2, look.spokeWidth / 2, CoreGraphics::AffineTransform::rotation(angle));
        context.setFillColor(base.withAlpha(base.alpha * alpha));
        context.addPath(spoke);
        context.fillPath();
    }
    context.restoreGState();
}

} // namespace UIKit
