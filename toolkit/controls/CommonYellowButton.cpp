#include "toolkit/controls/CommonYellowButton.h"

#include "platform/uikit/Font.h"
#include "toolkit/categories/UIColorVelk.h"

void CommonYellowButton::initWithCoder()
{
    Button::initWithCoder();
    auto titleColour = UIColorVelk::colorWithHexString("2d2e30");
    setTitleColor(titleColour, UIKit::ControlStateNormal);
    setTitleColor(titleColour, UIKit::ControlStateHighlighted);
    titleLabel()->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 12));
    if (auto body = UIKit::Image::imageNamed("Common_YellowButton"))
        setBackgroundImage(body->stretchableImageWithLeftCapWidth(17, 0), UIKit::ControlStateNormal);
}

void CommonYellowButton::applyTitleShadow()
{
    // Each change of state hands the label the state's own shadow colour (none), so the shadow
    // is set again after it, for the state the button is in.
    titleLabel()->setShadowColor(
        UIKit::Color::colorWithBytes(255, 249, 156, isHighlighted() ? HighlightedShadowAlpha : ShadowAlpha));
    titleLabel()->setShadowOffset({0, 1});
}

void CommonYellowButton::layoutSubviews()
{
    Button::layoutSubviews();
    applyTitleShadow();
}

void CommonYellowButton::setHighlighted(bool highlighted)
{
    Button::setHighlighted(highlighted);
    applyTitleShadow();
}
