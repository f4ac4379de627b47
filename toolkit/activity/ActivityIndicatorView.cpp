#include "toolkit/activity/ActivityIndicatorView.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/BasicAnimation.h"

#include <cmath>
#include <numbers>

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Point origin)
{
    auto spinner = std::make_shared<ActivityIndicatorView>();
    spinner->setFrame({origin.x, origin.y, Side, Side});
    spinner->commonInit();
    return spinner;
}

void ActivityIndicatorView::initWithCoder()
{
    View::initWithCoder();
    commonInit();
}

void ActivityIndicatorView::commonInit()
{
    setBackgroundColor(UIKit::Color::clearColor());
    auto image = UIKit::Image::imageNamed(tag() == 1 ? "CustomActivityIndicator_White"
                                                     : "CustomActivityIndicator_Grey");
    auto imageView = std::make_shared<UIKit::ImageView>(image);
    imageView->setFrame({0, 0, Side, Side});
    imageView->setTag(ImageTag);
    addSubview(imageView);
    setAlpha(0);
}

std::shared_ptr<UIKit::ImageView> ActivityIndicatorView::turningImage() const
{
    for (const auto& subview : subviews())
        if (subview->tag() == ImageTag)
            return std::dynamic_pointer_cast<UIKit::ImageView>(subview);
    return nullptr;
}

void ActivityIndicatorView::startAnimating()
{
    Foundation::checkMainThread();
    if (auto image = turningImage()) {
        auto turn = QuartzCore::BasicAnimation::animationWithKeyPath("transform.rotation");
        turn->setFromValue(0.0);
        turn->setToValue(2 * std::numbers::pi);
        turn->setDuration(1.0);
        turn->setFillMode(QuartzCore::FillModeForwards);
        turn->setRepeatCount(HUGE_VALF);
        image->layer()->addAnimation(turn, RotatingKey);
    }
    setAlpha(1);
}

void ActivityIndicatorView::stopAnimating()
{
    Foundation::checkMainThread();
    setAlpha(0);
    if (auto image = turningImage())
        image->layer()->removeAnimationForKey(RotatingKey);
}

bool ActivityIndicatorView::isAnimating() const
{
    auto image = turningImage();
    return image && image->layer()->animationForKey(RotatingKey);
}

void ActivityIndicatorView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("animating", isAnimating());
}
