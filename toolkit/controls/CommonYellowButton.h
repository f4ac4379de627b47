// The yellow call-to-action button of the tablet's show and library screens: a dark bold
// title on the stretched "Common_YellowButton" body, with a pale yellow shadow under the title
// that fades while a finger is on the button. Nibs make it.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Button.h"

class CommonYellowButton : public Foundation::Named<CommonYellowButton, "CommonYellowButton", UIKit::Button> {
public:
    static constexpr double ShadowAlpha = 0.96;
    static constexpr double HighlightedShadowAlpha = 0.15;

    // Title colour "2d2e30" (normal and highlighted), "HelveticaNeue-Bold" 12, the body image.
    void initWithCoder() override;
    // The title's shadow, one point down, in the state's alpha.
    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;

private:
    void applyTitleShadow();
};
