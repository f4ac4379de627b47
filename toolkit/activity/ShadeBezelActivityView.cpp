#include "toolkit/activity/ShadeBezelActivityView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/StringDrawing.h"
#include "toolkit/categories/UIApplicationKeyboardView.h"

#include <cmath>

void ShadeBezelActivityView::removeViewAnimated(bool animated)
{
    auto current = currentActivityView();
    if (!current)
        return;
    if (!animated) {
        removeView();
        return;
    }
    if (auto bezel = std::dynamic_pointer_cast<ShadeBezelActivityView>(current))
        bezel->animateRemove();
    else
        removeView();
}

std::shared_ptr<UIKit::View> ShadeBezelActivityView::viewForView(const std::shared_ptr<UIKit::View>& view)
{
    auto keyboard = UIApplicationKeyboardView::keyboardView();
    auto container = keyboard ? keyboard->superview() : nullptr;
    return container ? container : view;
}

CoreGraphics::Rect ShadeBezelActivityView::enclosingFrame() const
{
    auto parent = superview();
    if (!parent)
        return {};
    if (parent != originalView() && originalView())
        return originalView()->convertRectToView(originalView()->bounds(), parent);
    return parent->bounds();
}

void ShadeBezelActivityView::setupBackground()
{
    Named::setupBackground();
    setBackgroundColor(UIKit::Color::colorWithWhite(0, 0.35));
}

std::shared_ptr<UIKit::View> ShadeBezelActivityView::makeBorderView()
{
    auto box = Named::makeBorderView();
    box->setBackgroundColor(UIKit::Color::colorWithWhite(0, 0.5));
    box->layer()->setCornerRadius(10);
    return box;
}

std::shared_ptr<UIKit::ActivityIndicatorView> ShadeBezelActivityView::makeActivityIndicator()
{
    auto spinner =
        std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->startAnimating();
    return spinner;
}

std::shared_ptr<UIKit::Label> ShadeBezelActivityView::makeActivityLabelWithText(std::string text)
{
    auto label = Named::makeActivityLabelWithText(std::move(text));
    label->setFont(UIKit::Font::boldSystemFontOfSize(UIKit::Font::systemFontSize()));
    label->setTextAlignment(UIKit::TextAlignment::Center);
    label->setTextColor(UIKit::Color::whiteColor());
    label->setShadowColor(std::nullopt);
    label->setNumberOfLines(0);
    label->setLineBreakMode(UIKit::LineBreakMode::WordWrap);
    return label;
}

void ShadeBezelActivityView::layoutSubviews()
{
    if (!borderView()->transform().isIdentity())
        return;
    setFrame(enclosingFrame());
    const auto& label = activityLabel();
    const Size spinner = indicatorSize();
    Size text{};
    if (!label->text().empty())
        text = UIKit::sizeWithFont(label->text(),
                                   *UIKit::Font::boldSystemFontOfSize(UIKit::Font::systemFontSize()),
                                   Size{260, 400}, label->lineBreakMode());
    if (labelWidth() > 10)
        text.width = labelWidth();
    if (text.width < spinner.width)
        text.width = spinner.width + 10;
    label->setFrame({label->frame().origin, text});

    const Size overlay = bounds().size;
    const CoreGraphics::Float boxWidth = text.width + 30;
    const CoreGraphics::Float boxHeight =
        activityIndicator() ? spinner.height + text.height + 40 : text.height + 20;
    borderView()->setFrame({std::floor((overlay.width - boxWidth) / 2),
                            std::floor((overlay.height - boxHeight) / 2), boxWidth, boxHeight});
    if (activityIndicator())
        activityIndicator()->setFrame({(boxWidth - spinner.width) / 2, 20, spinner.width, spinner.height});
    label->setFrame(
        {std::floor((boxWidth - text.width) / 2), boxHeight - text.height - 10, text.width, text.height});
}

void ShadeBezelActivityView::animateShow()
{
    setAlpha(0);
    borderView()->setTransform({});
    beginAnimations("");
    setAlpha(1);
    commitAnimations();
}

void ShadeBezelActivityView::animateRemove()
{
    if (showNetworkActivityIndicator())
        UIKit::Application::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    borderView()->setTransform({});
    fadeOut(RemoveDuration);
}

void ShadeBezelActivityView::fadeOut(double duration)
{
    beginAnimations(RemoveAnimationID);
    setAnimationDuration(duration);
    setAnimationDelegate(weak_from_this());
    std::weak_ptr<ShadeBezelActivityView> weak = self<ShadeBezelActivityView>();
    setAnimationDidStopSelector([weak](const std::string&, bool, const Foundation::Value&) {
        if (auto overlay = weak.lock())
            overlay->removeAnimationDidStop();
    });
    setAlpha(0);
    commitAnimations();
}

void ShadeBezelActivityView::removeAnimationDidStop()
{
    // Only the overlay that faded goes: one asked for during the fade has replaced it already
    // (taking it away at once) and stays.
    if (currentActivityView().get() == this)
        removeView();
    else
        removeFromSuperview();
}
