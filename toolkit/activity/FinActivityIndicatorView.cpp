#include "toolkit/activity/FinActivityIndicatorView.h"

#include "platform/foundation/Exception.h"
#include "platform/graphics/Context.h"

#include <numbers>

std::shared_ptr<FinActivityIndicatorView> FinActivityIndicatorView::create(int style)
{
    auto view = std::make_shared<FinActivityIndicatorView>();
    view->setActivityIndicatorViewStyle(style);
    return view;
}

FinActivityIndicatorView::FinActivityIndicatorView(const Rect& frame) : Named(frame)
{
    setActivityIndicatorViewStyle(1);
}

FinActivityIndicatorView::~FinActivityIndicatorView()
{
    if (m_timer)
        m_timer->invalidate();
}

void FinActivityIndicatorView::awakeFromNib()
{
    Named::awakeFromNib();
    setActivityIndicatorViewStyle(1);
}

void FinActivityIndicatorView::setActivityIndicatorViewStyle(int style)
{
    setBackgroundColor(UIKit::Color::clearColor());
    m_direction = -1;
    m_roundedCorners = CoreGraphics::RectCornerAllCorners;
    m_cornerRadii = {1, 1};
    m_stepDuration = 0.1f;
    setSteps(12);
    switch (style) {
    case 0:
        m_color = UIKit::Color::whiteColor();
        setFinSize({3, 9});
        m_cornerRadii = {2, 2};
        setIndicatorRadius(8);
        break;
    case 1:
    case 2:
        m_color = style == 1 ? UIKit::Color::whiteColor() : UIKit::Color::darkGrayColor();
        setFinSize({2, 5});
        setIndicatorRadius(5);
        break;
    default:
        throw Foundation::Exception("NSInvalidArgumentException", "style invalid");
    }
    m_style = style;
    stopAnimating();
}

void FinActivityIndicatorView::setSteps(unsigned steps)
{
    m_steps = steps;
    // Whole degrees first: 7 fins stand 51 degrees apart and the ring does not close evenly.
    m_anglePerStep = steps ? float((360 / steps) * std::numbers::pi / 180) : 0;
    setNeedsDisplay();
}

void FinActivityIndicatorView::setIndicatorRadius(unsigned radius)
{
    m_indicatorRadius = radius;
    Rect f = frame();
    CoreGraphics::Float side = 2 * CoreGraphics::Float(radius) + 2 * m_finSize.height;
    setFrame({f.origin.x, f.origin.y, side, side});
    setNeedsDisplay();
}

void FinActivityIndicatorView::setFinSize(Size size)
{
    m_finSize = size;
    setNeedsDisplay();
}

void FinActivityIndicatorView::startAnimating()
{
    m_currStep = 0;
    if (m_timer)
        m_timer->invalidate();
    // The timer holds the view weakly: a view dropped while turning is not kept by its loop.
    std::weak_ptr<FinActivityIndicatorView> weak = self<FinActivityIndicatorView>();
    m_timer = Foundation::Timer::scheduled(m_stepDuration, true, [weak](Foundation::Timer&) {
        if (auto view = weak.lock())
            view->repeatAnimation();
    });
    m_animating = true;
    if (m_hidesWhenStopped)
        setHidden(false);
}

void FinActivityIndicatorView::stopAnimating()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
    }
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void FinActivityIndicatorView::repeatAnimation()
{
    m_currStep += 1;
    setNeedsDisplay();
}

CoreGraphics::Path FinActivityIndicatorView::finPathWithRect(const Rect& rect) const
{
    CoreGraphics::Path path;
    path.addRoundedRect(rect, m_cornerRadii.width, m_cornerRadii.height, {}, m_roundedCorners);
    return path;
}

UIKit::Color FinActivityIndicatorView::colorForStep(unsigned step) const
{
    step %= m_steps;
    return m_color.colorWithAlphaComponent(1 - float(step) / float(m_steps));
}

void FinActivityIndicatorView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    const float w = float(bounds().size.width), h = float(bounds().size.height);
    if (m_steps == 0)
        return;
    CoreGraphics::Path fin =
        finPathWithRect({w / 2 - float(m_finSize.width) / 2, 0, m_finSize.width, m_finSize.height});
    context.saveGState();
    for (unsigned i = 0; i < m_steps; ++i) {
        // Fins whose index would fall below 0 in the first round count as step 0.
        float index = float(int(i) * m_direction) + m_currStep;
        context.setFillColor(colorForStep(index > 0 ? unsigned(index) : 0).cgColor());
        context.beginPath();
        context.addPath(fin);
        context.fillPath();
        context.translateCTM(w / 2, h / 2);
        context.rotateCTM(m_anglePerStep);
        context.translateCTM(-w / 2, -h / 2);
    }
    context.restoreGState();
}

void FinActivityIndicatorView::describe(Foundation::Dictionary& facts) const
{
    Named::describe(facts);
    facts.set("animating", Foundation::Value(m_animating));
    facts.set("step", Foundation::Value(double(m_currStep)));
}
