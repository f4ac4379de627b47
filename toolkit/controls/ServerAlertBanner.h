// How both catalogue screens slide their server-alert banner (AlertsView) in and out and keep
// it in line with the alerts model. Shown, the banner rests at a screen's own y; hidden, it
// waits just above the screen's view (y = -its height). Hiding always asks the screen to look
// at the model again once the banner is out, so closing an alert brings the next one in and a
// change of alert is a slide-out followed by a slide-in.
//
//     ServerAlertBanner::Slide slide{.shownY = 88, .duration = 0.35, ...};
//     ServerAlertBanner::showAlertView(banner, show, animated, slide, [weak] { ...showCurrentServerAlert();
//     }); ServerAlertBanner::showCurrentServerAlert(banner, slide.shownY, [weak](bool show) {
//     ...showAlertView(show, true); });
//
// Main thread only.
#pragma once

#include "platform/uikit/ViewAnimationOptions.h"
#include "toolkit/controls/AlertsView.h"

#include <functional>
#include <memory>
#include <optional>

namespace ServerAlertBanner {

struct Slide {
    double shownY = 0;
    // The banner's width while it slides; none keeps its current width.
    std::optional<double> width;
    double duration = 0;
    UIKit::ViewAnimationOptions showCurve = UIKit::ViewAnimationOptionCurveEaseIn;
    UIKit::ViewAnimationOptions hideCurve = UIKit::ViewAnimationOptionCurveEaseOut;
};

// showAlertView:animated: Showing refreshes the banner's content first; the frame becomes
// (0, shownY) or (0, -h); after a hide `afterHide` runs (in the animation's completion when
// animated).
void showAlertView(const std::shared_ptr<AlertsView>& banner, bool show, bool animated, const Slide& slide,
                   std::function<void()> afterHide);

// The model's first unread alert: the one the banner holds slides in (`slideAnimated(true)`);
// another one goes into the banner and the banner slides out (`slideAnimated(false)`); with
// none, a banner resting at shownY slides out, and anything else stays as it is.
void showCurrentServerAlert(const std::shared_ptr<AlertsView>& banner, double shownY,
                            const std::function<void(bool show)>& slideAnimated);

// The banner's start when a catalogue screen loads: the screen as its delegate, the model's
// first unread alert in it (when there is one), visible to the frame that places it. Answers
// whether an alert is there to show.
bool prepare(const std::shared_ptr<AlertsView>& banner, const std::weak_ptr<AlertsViewDelegate>& delegate);

} // namespace ServerAlertBanner
