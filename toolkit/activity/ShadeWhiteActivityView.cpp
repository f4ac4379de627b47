#include "toolkit/activity/ShadeWhiteActivityView.h"

std::shared_ptr<UIKit::ActivityIndicatorView> ShadeWhiteActivityView::makeActivityIndicator()
{
    auto spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    return spinner;
}

std::shared_ptr<UIKit::Label> ShadeWhiteActivityView::makeActivityLabelWithText(std::string text)
{
    auto label = Named::makeActivityLabelWithText(std::move(text));
    label->setTextColor(UIKit::Color::whiteColor());
    label->setShadowColor(UIKit::Color::blackColor());
    return label;
}
