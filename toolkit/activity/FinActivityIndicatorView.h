// A drawn spinner: a ring of rounded fins about the view's centre whose opacity falls off step
// by step, advanced by a repeating timer on the clock so that the bright fin seems to travel
// round. It answers like the platform's spinner (the same three styles, start, stop,
// hidesWhenStopped) and adds the fin count, size, corners, colour, radius, speed and direction.
// No screen makes one; it stands ready for nibs and code.
//
//     auto fin = FinActivityIndicatorView::create(0); // large white, 34 x 34
//     fin->startAnimating();
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

#include <memory>

class FinActivityIndicatorView
    : public Foundation::Named<FinActivityIndicatorView, "FinActivityIndicatorView", UIKit::View> {
public:
    // initWithActivityIndicatorStyle: a zero frame, style 1, then the given style.
    static std::shared_ptr<FinActivityIndicatorView> create(int style);
    // initWithFrame: style 1.
    explicit FinActivityIndicatorView(const Rect& frame = {});
    ~FinActivityIndicatorView() override;
    void awakeFromNib() override;

    // 0 large white, 1 white, 2 grey; any other raises NSInvalidArgumentException "style
    // invalid" (what the call set before that stays). The view is then stopped.
    void setActivityIndicatorViewStyle(int style);
    int activityIndicatorViewStyle() const { return m_style; }

    unsigned steps() const { return m_steps; }
    // Keeps anglePerStep: (360 / steps in whole degrees) in radians.
    void setSteps(unsigned steps);
    float anglePerStep() const { return m_anglePerStep; }
    unsigned indicatorRadius() const { return m_indicatorRadius; }
    // Resizes the view about its origin to a square of 2 x radius + 2 x fin length.
    void setIndicatorRadius(unsigned radius);
    Size finSize() const { return m_finSize; }
    void setFinSize(Size size);
    Size cornerRadii() const { return m_cornerRadii; }
    void setCornerRadii(Size radii) { m_cornerRadii = radii; }
    unsigned roundedCoreners() const { return m_roundedCorners; }
    void setRoundedCoreners(unsigned corners) { m_roundedCorners = corners; }
    const UIKit::Color& color() const { return m_color; }
    void setColor(UIKit::Color color) { m_color = color; }
    // Takes effect at the next start.
    float stepDuration() const { return m_stepDuration; }
    void setStepDuration(float seconds) { m_stepDuration = seconds; }
    int direction() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides) { m_hidesWhenStopped = hides; }

    // Restarts from step 0 with one repeating timer of stepDuration.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    float currStep() const { return m_currStep; }

    // The fin outline for the rectangle with the corners and radii set.
    CoreGraphics::Path finPathWithRect(const Rect& rect) const;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "animating", "step".
    void describe(Foundation::Dictionary& facts) const override;

private:
    UIKit::Color colorForStep(unsigned step) const;
    void repeatAnimation();

    unsigned m_steps = 12;
    float m_anglePerStep = 0;
    unsigned m_indicatorRadius = 0;
    Size m_finSize{};
    Size m_cornerRadii{};
    unsigned m_roundedCorners = CoreGraphics::RectCornerAllCorners;
    UIKit::Color m_color = UIKit::Color::whiteColor();
    float m_stepDuration = 0.1f;
    int m_direction = -1;
    int m_style = 1;
    bool m_hidesWhenStopped = false;
    bool m_animating = false;
    float m_currStep = 0;
    std::shared_ptr<Foundation::Timer> m_timer;
};
