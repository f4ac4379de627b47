// The bezel overlay laid over the keyboard: the keyboard darkened (black at 0.85) under a clear
// box with the spinner and the text, fading in and out in one second. Without a keyboard on
// screen it shows nothing.
//
//     ShadeKeyboardActivityView::activityViewWithLabel("Поиск...");
//
// Main-thread objects.
#pragma once

#include "toolkit/activity/ShadeBezelActivityView.h"

class ShadeKeyboardActivityView
    : public Foundation::Named<ShadeKeyboardActivityView, "ShadeKeyboardActivityView",
                               ShadeBezelActivityView>,
      public ShadeActivityViewFactory<ShadeKeyboardActivityView> {
public:
    static constexpr double FadeDuration = 1.0;

    using ShadeActivityViewFactory<ShadeKeyboardActivityView>::activityViewForView;
    using ShadeActivityViewFactory<ShadeKeyboardActivityView>::activityNonIndicatorViewForView;

    // Over the keyboard with the localised "Loading..." or the text; nothing without a keyboard.
    static std::shared_ptr<ShadeKeyboardActivityView> activityView();
    static std::shared_ptr<ShadeKeyboardActivityView> activityViewWithLabel(std::string label);

protected:
    std::shared_ptr<UIKit::View> viewForView(const std::shared_ptr<UIKit::View>& view) override;
    void setupBackground() override;
    std::shared_ptr<UIKit::View> makeBorderView() override;
    void animateShow() override;
    void animateRemove() override;
};
