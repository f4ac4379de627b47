// UIProgressView: a bar showing a fraction from 0 to 1 (clamped), in the default style (a
// rounded light track with a blue bar, 9 points high) or the bar style (a flat dark track,
// 11 points high, as toolbars show it). An animated change applies its final value at once, as
// view animations do.
//
//     auto bar = std::make_shared<UIKit::ProgressView>(UIKit::ProgressViewStyle::Default);
//     bar->setProgress(0.5f);
//
// Progress views are main-thread objects.
#pragma once

#include "platform/uikit/View.h"

namespace UIKit {

enum class ProgressViewStyle : int { Default = 0, Bar = 1 };

class ProgressView : public Foundation::Named<ProgressView, "UIProgressView", View> {
public:
    ProgressView();
    explicit ProgressView(const Rect& frame);
    // At the origin, 150 points wide and the style's height.
    explicit ProgressView(ProgressViewStyle style);

    ProgressViewStyle progressViewStyle() const { return m_style; }
    void setProgressViewStyle(ProgressViewStyle style);
    float progress() const { return m_progress; }
    virtual void setProgress(float progress);
    virtual void setProgress(float progress, bool animated);

    // The given width (the current one when 0) and the style's height.
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "progress".
    void describe(Foundation::Dictionary& facts) const override;

private:
    ProgressViewStyle m_style = ProgressViewStyle::Default;
    float m_progress = 0;
};

} // namespace UIKit
