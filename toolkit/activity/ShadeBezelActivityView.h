// The overlay the show screens lay over their view while a show's details are fetched: the
// view dimmed (black at 0.35), a dark rounded box (black at 0.5, radius 10) with a large white
// spinner over centred bold white text of any number of lines. It covers the keyboard's
// container instead while a keyboard is shown, fades in, and fades out in 0.2 s when removed
// animated; the end of the fade takes away only the overlay that faded, never one asked for
// during the fade.
//
//     ShadeBezelActivityView::activityViewForView(view, "Загрузка...");
//     ShadeBezelActivityView::removeViewAnimated(true);
//
// Main-thread objects.
#pragma once

#include "toolkit/activity/ShadeActivityView.h"

class ShadeBezelActivityView
    : public Foundation::Named<ShadeBezelActivityView, "ShadeBezelActivityView", ShadeActivityView>,
      public ShadeActivityViewFactory<ShadeBezelActivityView> {
public:
    static constexpr double RemoveDuration = 0.2;
    static constexpr const char* RemoveAnimationID = "ShadeActivityViewRemove";

    using ShadeActivityViewFactory<ShadeBezelActivityView>::activityViewForView;
    using ShadeActivityViewFactory<ShadeBezelActivityView>::activityNonIndicatorViewForView;

    // Nothing without a current overlay; animated, the current overlay fades out; otherwise
    // removeView.
    static void removeViewAnimated(bool animated);

    void layoutSubviews() override;

protected:
    std::shared_ptr<UIKit::View> viewForView(const std::shared_ptr<UIKit::View>& view) override;
    Rect enclosingFrame() const override;
    void setupBackground() override;
    std::shared_ptr<UIKit::View> makeBorderView() override;
    std::shared_ptr<UIKit::ActivityIndicatorView> makeActivityIndicator() override;
    std::shared_ptr<UIKit::Label> makeActivityLabelWithText(std::string text) override;
    void animateShow() override;
    void animateRemove() override;
    // The fade of `duration` to alpha 0, ending in removeAnimationDidStop.
    void fadeOut(double duration);
    void removeAnimationDidStop();
};
