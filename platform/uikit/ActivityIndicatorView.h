// UIActivityIndicatorView: the spinner, twelve spokes around the centre whose brightness runs
// round while it animates, in three styles: white large (37 points), white and grey (20
// points). A colour replaces the style's. While animating and in a window it turns one step
// (a twelfth of a turn) every twelfth of a second on the clock; stopped, it shows its spokes
// still, or nothing when it hides when stopped (the default: a new spinner is hidden until it
// starts).
//
//     auto spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::Gray);
//     spinner->startAnimating();
//
// Spinners are main-thread objects.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>

namespace UIKit {

enum class ActivityIndicatorViewStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView
    : public Foundation::Named<ActivityIndicatorView, "UIActivityIndicatorView", View> {
public:
    // Steps of the turn per second.
    static constexpr int stepsPerSecond = 12;

    // White style, the frame as given.
    ActivityIndicatorView();
    explicit ActivityIndicatorView(const Rect& frame);
    // At the origin, the style's size.
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    // The style's colour unless one was set.
    Color color() const;
    void setColor(std::optional<Color> color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    virtual void startAnimating();
    virtual void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // Steps turned since the spinner last started.
    int step() const { return m_step; }

    // The style's size.
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void didMoveToWindow() override;
    // "animating".
    void describe(Foundation::Dictionary& facts) const override;

private:
    // Turns while animating in a window; otherwise still.
    void updateTimer();

    ActivityIndicatorViewStyle m_style = ActivityIndicatorViewStyle::White;
    std::optional<Color> m_color;
    std::shared_ptr<Foundation::Timer> m_timer;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
};

} // namespace UIKit
