#include "toolkit/controls/ServerAlertBanner.h"

#include "app/AlertsModel.h"
#include "platform/foundation/ThreadChecker.h"

namespace ServerAlertBanner {

void showAlertView(const std::shared_ptr<AlertsView>& banner, bool show, bool animated, const Slide& slide,
                   std::function<void()> afterHide)
{
    Foundation::checkMainThread();
    if (!banner) {
        if (!show && afterHide)
            afterHide();
        return;
    }
    if (show)
        banner->updateAlertInfo();
    CoreGraphics::Rect frame = banner->frame();
    double width = slide.width.value_or(frame.size.width);
    double height = frame.size.height;
    CoreGraphics::Rect target{0, show ? slide.shownY : -height, width, height};
    std::weak_ptr<AlertsView> weakBanner = banner;
    auto move = [weakBanner, target] {
        if (auto view = weakBanner.lock())
            view->setFrame(target);
    };
    auto then = [show, afterHide = std::move(afterHide)](bool) {
        if (!show && afterHide)
            afterHide();
    };
    if (!animated) {
        move();
        then(true);
        return;
    }
    UIKit::View::animateWithDuration(slide.duration, 0, show ? slide.showCurve : slide.hideCurve, move, then);
}

void showCurrentServerAlert(const std::shared_ptr<AlertsView>& banner, double shownY,
                            const std::function<void(bool show)>& slideAnimated)
{
    Foundation::checkMainThread();
    if (!banner)
        return;
    auto alert = AlertsModel::sharedModel()->firtsAvailableAlert();
    if (alert && banner->alert() == alert) {
        slideAnimated(true);
    } else if (alert) {
        banner->setAlert(alert);
        slideAnimated(false);
    } else if (banner->frame().origin.y == shownY) {
        slideAnimated(false);
    }
}

bool prepare(const std::shared_ptr<AlertsView>& banner, const std::weak_ptr<AlertsViewDelegate>& delegate)
{
    if (!banner)
        return false;
    auto alert = AlertsModel::sharedModel()->firtsAvailableAlert();
    banner->setDelegate(delegate);
    if (alert)
        banner->setAlert(alert);
    banner->setHidden(false);
    return alert != nullptr;
}

} // namespace ServerAlertBanner
