#include "toolkit/activity/LoadingOverlay.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/ViewAnimationOptions.h"

namespace LoadingOverlay {

void fade(const std::weak_ptr<UIKit::View>& overlay,
          const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner, bool show, double fadeInDuration)
{
    Foundation::checkMainThread();
    if (show && spinner)
        spinner->startAnimating();
    std::weak_ptr<UIKit::ActivityIndicatorView> weakSpinner = spinner;
    UIKit::View::animateWithDuration(
        show ? fadeInDuration : 0, 0, UIKit::ViewAnimationOptionCurveLinear,
        [overlay, show] {
            if (auto view = overlay.lock())
                view->setAlpha(show ? 1 : 0);
        },
        [weakSpinner, show](bool) {
            if (auto indicator = weakSpinner.lock(); indicator && !show)
                indicator->stopAnimating();
        });
}

} // namespace LoadingOverlay
