#include "toolkit/controls/SeasonSelectorButton.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/categories/UILabelPSSizes.h"
#include "toolkit/categories/UIViewPSSizes.h"
#include "toolkit/cells/detail/TilePicture.h"

namespace {

void styleTitle(UIKit::Button& button, const char* hexColour, float fontSize)
{
    auto colour = UIColorVelk::colorWithHexString(hexColour);
    button.setTitleColor(colour, UIKit::ControlStateNormal);
    button.setTitleColor(colour, UIKit::ControlStateHighlighted);
    button.titleLabel()->setFont(UIKit::Font::fontWithName("Helvetica-Bold", fontSize));
}

void setStretchableBackground(UIKit::Button& button, const char* imageName, int leftCap)
{
    if (auto body = UIKit::Image::imageNamed(imageName))
        button.setBackgroundImage(body->stretchableImageWithLeftCapWidth(leftCap, 0),
                                  UIKit::ControlStateNormal);
}

} // namespace

void SeasonSelectorButton::initWithCoder()
{
    Button::initWithCoder();
    if (Toolkit::detail::isTablet()) {
        styleTitle(*this, "2d2e30", 15);
        setStretchableBackground(*this, "SeasonSelectorButton_iPad", 23);
        setTitleEdgeInsets({0, 0, 5, 0});
        m_checkmarkImageView =
            std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("SeasonSelectorCheckMark_iPad"));
        addSubview(m_checkmarkImageView);
        UIViewPSSizes::setTop(*m_checkmarkImageView, 18);
    } else {
        styleTitle(*this, "F3F4F4", 13);
        setStretchableBackground(*this, "SelectSeason_Button_iPhone", 12);
    }
}

void SeasonSelectorButton::setTitle(std::optional<std::string> title, UIKit::ControlState state)
{
    Button::setTitle(std::move(title), state);
    float textWidth = UILabelPSSizes::textSize(*titleLabel()).width;
    if (Toolkit::detail::isTablet()) {
        UIViewPSSizes::setWidth(*this, textWidth + 82);
        setTitleEdgeInsets({0, 30, 5, 0});
        if (m_checkmarkImageView)
            UIViewPSSizes::setRight(*m_checkmarkImageView, UIViewPSSizes::width(*this) - CheckmarkRightInset);
    } else {
        UIViewPSSizes::setWidth(*this, textWidth + 22);
    }
}
