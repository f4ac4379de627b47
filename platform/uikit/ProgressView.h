// UIProgressView: a bar showing a fraction from 0 to 1 (clamped), in the default style (a
// rounded light track with a blue bar, 9 points high) or the bar style (a flat dark track,
// 11 points high, as toolbars show it). Tint colours replace the track's and the bar's
// colours; a track or progress image replaces the drawing, stretched over the track and over
// the filled part. An animated change applies its final value at once, as view animations do.
//
//     auto bar = std::make_shared<UIKit::ProgressView>(UIKit::ProgressViewStyle::Default);
//     bar->setProgress(0.5f);
//
// Progress views are main-thread objects.
#pragma once

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>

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

    const std::optional<Color>& progressTintColor() const { return m_progressTintColor; }
    void setProgressTintColor(std::optional<Color> color);
    const std::optional<Color>& trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(std::optional<Color> color);
    const std::shared_ptr<Image>& progressImage() const { return m_progressImage; }
    void setProgressImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& trackImage() const { return m_trackImage; }
    void setTrackImage(std::shared_ptr<Image> image);

    // The given width (the current one when 0) and the style's height.
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;

private:
    ProgressViewStyle m_style = ProgressViewStyle::Default;
    float m_progress = 0;
    std::optional<Color> m_progressTintColor;
    std::optional<Color> m_trackTintColor;
    std::shared_ptr<Image> m_progressImage;
    std::shared_ptr<Image> m_trackImage;
};

} // namespace UIKit
