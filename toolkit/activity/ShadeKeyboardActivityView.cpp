#include "toolkit/activity/ShadeKeyboardActivityView.h"

#include "platform/foundation/Bundle.h"
#include "toolkit/categories/UIApplicationKeyboardView.h"

std::shared_ptr<ShadeKeyboardActivityView> ShadeKeyboardActivityView::activityView()
{
    return activityViewWithLabel(Foundation::localizedString("Loading..."));
}

std::shared_ptr<ShadeKeyboardActivityView> ShadeKeyboardActivityView::activityViewWithLabel(std::string label)
{
    auto keyboard = UIApplicationKeyboardView::keyboardView();
    return keyboard ? activityViewForView(keyboard, std::move(label)) : nullptr;
}

std::shared_ptr<UIKit::View> ShadeKeyboardActivityView::viewForView(const std::shared_ptr<UIKit::View>& view)
{
    return view;
}

void ShadeKeyboardActivityView::setupBackground()
{
    Named::setupBackground();
    setBackgroundColor(UIKit::Color::colorWithWhite(0, 0.85));
}

std::shared_ptr<UIKit::View> ShadeKeyboardActivityView::makeBorderView()
{
    auto box = Named::makeBorderView();
    box->setBackgroundColor(UIKit::Color::clearColor());
    return box;
}

void ShadeKeyboardActivityView::animateShow()
{
    setAlpha(0);
    beginAnimations("");
    setAnimationDuration(FadeDuration);
    setAlpha(1);
    commitAnimations();
}

void ShadeKeyboardActivityView::animateRemove()
{
    fadeOut(FadeDuration);
}
