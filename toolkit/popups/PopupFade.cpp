#include "toolkit/popups/PopupFade.h"

namespace PopupFade {

void fadeIn(const std::shared_ptr<UIKit::View>& view, double duration)
{
    view->setAlpha(0);
    UIKit::View::animateWithDuration(duration, 0, 0, [view] { view->setAlpha(1); }, {});
}

void fadeOut(const std::shared_ptr<UIKit::View>& view, double duration, bool animated,
             std::function<void()> closed)
{
    if (!animated) {
        view->setAlpha(0);
        closed();
        return;
    }
    UIKit::View::animateWithDuration(
        duration, 0, 0, [view] { view->setAlpha(0); }, [closed = std::move(closed)](bool) { closed(); });
}

} // namespace PopupFade
