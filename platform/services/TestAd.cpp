#include "platform/services/detail/TestAd.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"

namespace iAd::detail {

std::shared_ptr<UIKit::Button> makeTestAdView(const CoreGraphics::Rect& frame, std::function<void()> onTap)
{
    auto ad = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    ad->setFrame(frame);
    ad->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    ad->setBackgroundColor(UIKit::Color::colorWithBytes(28, 44, 72));
    ad->setTitle(TestAdLabel, UIKit::ControlStateNormal);
    ad->setTitleColor(UIKit::Color::whiteColor(), UIKit::ControlStateNormal);
    ad->titleLabel()->setFont(UIKit::Font::boldSystemFontOfSize(16));
    ad->setAccessibilityLabel(TestAdLabel);
    ad->addTarget(
        ad, [onTap = std::move(onTap)](Foundation::Object&, auto) { onTap(); },
        UIKit::ControlEventTouchUpInside);
    return ad;
}

void AdAction::begin(const std::function<bool()>& shouldBegin, std::function<void()> finished)
{
    if (*m_inProgress || !shouldBegin())
        return;
    *m_inProgress =
        ActionViewController::present([inProgress = m_inProgress, finished = std::move(finished)] {
            *inProgress = false;
            finished();
        });
}

bool ActionViewController::present(std::function<void()> onFinish)
{
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    auto presenter = window ? window->rootViewController() : nullptr;
    if (!presenter)
        return false;
    while (auto presented = presenter->presentedViewController())
        presenter = presented;
    presenter->presentViewController(Foundation::Object::create<ActionViewController>(std::move(onFinish)),
                                     true);
    return true;
}

void ActionViewController::close()
{
    Foundation::checkMainThread();
    auto keep = self<ActionViewController>();
    dismissViewControllerAnimated(true, [keep] {
        if (auto onFinish = std::exchange(keep->m_onFinish, {}))
            onFinish();
    });
}

void ActionViewController::viewDidLoad()
{
    auto root = view();
    root->setBackgroundColor(UIKit::Color::whiteColor());
    const auto bounds = root->bounds();
    auto title = Foundation::Object::create<UIKit::Label>(
        CoreGraphics::Rect{0, bounds.size.height / 2 - 20, bounds.size.width, 40});
    title->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                               UIKit::ViewAutoresizingFlexibleTopMargin |
                               UIKit::ViewAutoresizingFlexibleBottomMargin);
    title->setText(TestAdLabel);
    title->setTextAlignment(UIKit::TextAlignment::Center);
    title->setFont(UIKit::Font::boldSystemFontOfSize(20));
    root->addSubview(title);

    auto closeButton = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
    closeButton->setFrame({bounds.size.width - 90, 30, 80, 36});
    closeButton->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleLeftMargin);
    closeButton->setTitle(CloseActionLabel, UIKit::ControlStateNormal);
    closeButton->setAccessibilityLabel(CloseActionLabel);
    closeButton->addTarget(
        weakSelf<ActionViewController>(),
        [](Foundation::Object& target, auto) { static_cast<ActionViewController&>(target).close(); },
        UIKit::ControlEventTouchUpInside);
    root->addSubview(closeButton);
}

} // namespace iAd::detail
