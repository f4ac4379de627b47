#include "toolkit/popups/UpdateView.h"

#include "platform/foundation/ThreadChecker.h"

void UpdateView::setHidden(bool hidden)
{
    Foundation::checkMainThread();
    if (auto spinner = indicator())
        spinner->startAnimating();
    std::weak_ptr<UpdateView> weak = weakSelf<UpdateView>();
    View::animateWithDuration(
        fadeDuration, 0, 0,
        [weak, hidden] {
            auto overlay = weak.lock();
            if (!overlay)
                return;
            if (auto spinner = overlay->indicator())
                spinner->setHidden(hidden);
            overlay->View::setHidden(hidden);
        },
        [weak](bool) {
            auto overlay = weak.lock();
            if (!overlay || !overlay->isHidden())
                return;
            if (auto spinner = overlay->indicator())
                spinner->stopAnimating();
        });
}

void UpdateView::layoutSubviews()
{
    View::layoutSubviews();
    if (auto spinner = indicator())
        spinner->setColor(UIKit::Color::redColor());
}
