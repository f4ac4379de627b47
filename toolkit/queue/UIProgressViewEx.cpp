#include "toolkit/queue/UIProgressViewEx.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Gradient.h"
#include "toolkit/categories/UIColorVelk.h"

#include <algorithm>
#include <cmath>

namespace {

using CoreGraphics::Context;

constexpr double StepInterval = 0.02;
constexpr double Step = 0.01;
// Hundredths have no exact binary form: a step that ends this close to the target ends on it,
// so 0.3 to 0.35 takes the five steps it reads as instead of a sixth for the last rounding.
constexpr double Rounding = 1e-6;

UIKit::Color defaultTint()
{
    return *UIColorVelk::colorWithHexString("00a5e3");
}

CoreGraphics::Color grey(int level, double alpha)
{
    return UIKit::Color::colorWithBytes(level, level, level, alpha).cgColor();
}

// The rounded rectangle the bar is drawn with, corner arcs 4 points wide and high: built in a
// space moved to the rectangle's origin and scaled by 4, where the arcs have radius 1. The
// path stays where it was built once the space is restored.
void addRoundedPath(Context& context, float x, float y, float w, float h)
{
    const float fw = w / 4, fh = h / 4;
    context.saveGState();
    context.translateCTM(x, y);
    context.scaleCTM(4, 4);
    context.beginPath();
    context.moveToPoint(fw, fh / 2);
    context.addArcToPoint(fw, fh, fw / 2, fh, 1);
    context.addArcToPoint(0, fh, 0, fh / 2, 1);
    context.addArcToPoint(0, 0, fw / 2, 0, 1);
    context.addArcToPoint(fw, 0, fw, fh / 2, 1);
    context.closePath();
    context.restoreGState();
}

void clipToRounded(Context& context, float x, float y, float w, float h)
{
    addRoundedPath(context, x, y, w, h);
    context.clip();
}

} // namespace

UIProgressViewEx::UIProgressViewEx(const Rect& frame) : Named(frame) {}

UIProgressViewEx::UIProgressViewEx(UIKit::ProgressViewStyle style) : Named(style), m_tintColor(defaultTint())
{
}

UIProgressViewEx::~UIProgressViewEx()
{
    stopTimer();
}

void UIProgressViewEx::initWithCoder()
{
    ProgressView::initWithCoder();
    m_tintColor = defaultTint();
    setProgress(0);
}

void UIProgressViewEx::setTintColor(std::optional<UIKit::Color> color)
{
    Foundation::checkMainThread();
    m_tintColor = std::move(color);
    setNeedsDisplay();
}

void UIProgressViewEx::setProgress(float progress, bool animated)
{
    Foundation::checkMainThread();
    if (!animated) {
        setProgress(progress);
        return;
    }
    // A target the bar cannot show would never be reached, and the timer would run for ever.
    m_targetProgress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (m_progressTimer)
        return;
    m_progressTimer = Foundation::Timer::scheduled(
        StepInterval, true, [weakBar = weakSelf<UIProgressViewEx>()](Foundation::Timer&) {
            if (auto bar = weakBar.lock())
                bar->moveProgress();
        });
}

void UIProgressViewEx::moveProgress()
{
    Foundation::checkMainThread();
    const double current = progress(), target = m_targetProgress;
    double next;
    if (current < target)
        next = std::min(current + Step, target);
    else if (current > target)
        next = std::max(current - Step, target);
    else {
        stopTimer();
        return;
    }
    setProgress(float(std::abs(next - target) < Rounding ? target : next));
}

void UIProgressViewEx::stopTimer()
{
    if (!m_progressTimer)
        return;
    m_progressTimer->invalidate();
    m_progressTimer = nullptr;
}

void UIProgressViewEx::drawRect(Context& context, const Rect& rect)
{
    if (progressViewStyle() != UIKit::ProgressViewStyle::Default) {
        ProgressView::drawRect(context, rect);
        return;
    }
    const float x = float(rect.origin.x), y = float(rect.origin.y);
    const float w = float(rect.size.width), h = float(rect.size.height);
    const float shadingHeight = h / 1.75f;

    context.saveGState();
    // The track: white, a grey line along the bottom, grey shading along the top.
    clipToRounded(context, x, y, w, h);
    context.setFillColor(grey(255, 1));
    context.fillRect(rect);
    context.setLineWidth(2);
    context.setStrokeColor(grey(178, 0.9));
    context.beginPath();
    context.moveToPoint(2.2f, h);
    context.addLineToPoint(w - 2.2f, h);
    context.strokePath();
    context.setFillColor(grey(202, 0.9));
    context.fillRect({x, 0, w, shadingHeight});
    context.setFillColor(grey(163, 0.8));
    context.fillRect({x, 0, w, shadingHeight / 2.7f});

    // The fill, its inner outline and its gloss, each within the one before.
    const float p = w * progress();
    clipToRounded(context, x, y, p, h);
    if (m_tintColor) {
        context.setFillColor(m_tintColor->cgColor());
        context.fillRect({x, y, p, h});
    }
    const Rect inset{x + 0.625f, y + 0.625f, p - 1.25f, h - 1.25f};
    clipToRounded(context, float(inset.origin.x), float(inset.origin.y), float(inset.size.width),
                  float(inset.size.height));
    context.setLineWidth(1);
    context.setStrokeColor(grey(20, 0.6));
    context.strokeRect(inset);

    context.saveGState();
    context.translateCTM(x, 0);
    CoreGraphics::Gradient gloss({grey(255, 0.45), grey(255, 0.75)});
    context.drawLinearGradient(gloss, {0, shadingHeight}, {0, 0}, 0);
    context.restoreGState();
    context.restoreGState();
}

void UIProgressViewEx::describe(Foundation::Dictionary& facts) const
{
    ProgressView::describe(facts);
    if (m_tintColor)
        facts.set("tintColor", m_tintColor->description());
}
