// A progress bar that draws itself, the transfer bar of the download queue's rows: a white
// rounded track with a grey shading along its top and a grey line along its bottom, and a
// rounded fill in the tint colour (blue "00a5e3" unless set) with a thin dark inner outline
// and a white gloss over its upper part. Other bar styles draw as the platform's bar does.
// An animated change moves the value by 0.01 every 0.02 seconds until it reaches the target.
//
//     auto bar = std::make_shared<UIProgressViewEx>(UIKit::ProgressViewStyle::Default);
//     bar->setProgress(0.5f);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/uikit/ProgressView.h"

#include <memory>
#include <optional>

class UIProgressViewEx : public Foundation::Named<UIProgressViewEx, "UIProgressViewEx", UIKit::ProgressView> {
public:
    // What a nib makes; it takes the blue tint and progress 0 in initWithCoder.
    UIProgressViewEx() = default;
    // The platform's bar alone: no tint, so the fill draws nothing until one is set.
    explicit UIProgressViewEx(const Rect& frame);
    // The platform's bar of the style, with the blue tint.
    explicit UIProgressViewEx(UIKit::ProgressViewStyle style);
    ~UIProgressViewEx() override;

    void initWithCoder() override;

    const std::optional<UIKit::Color>& tintColor() const { return m_tintColor; }
    // The colour of the fill the next drawing uses.
    void setTintColor(std::optional<UIKit::Color> color);
    float targetProgress() const { return m_targetProgress; }
    bool isAnimatingProgress() const { return m_progressTimer != nullptr; }

    using ProgressView::setProgress;
    // Not animated: setProgress at once. Animated: heads for the fraction, one step of 0.01
    // every 0.02 seconds; a change already running turns towards the new target. The target
    // is held to what the bar can show (0–1), so every animated change ends.
    void setProgress(float progress, bool animated) override;
    // One step of an animated change: 0.01 towards the target without passing it; at the
    // target the timer stops.
    void moveProgress();

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "tintColor", after the progress view's facts.
    void describe(Foundation::Dictionary& facts) const override;

private:
    void stopTimer();

    std::optional<UIKit::Color> m_tintColor;
    std::shared_ptr<Foundation::Timer> m_progressTimer;
    float m_targetProgress = 0;
};
