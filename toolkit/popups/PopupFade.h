// The fades of the popups laid over a whole screen (the episode popup, the tablet's web page
// popup): in from transparent, and out to transparent before the popup closes.
//
//     PopupFade::fadeIn(view(), 0.3);
//     PopupFade::fadeOut(view(), 0.3, animated, [keep = self<Popup>()] { keep->close(); });
//
// Main thread.
#pragma once

#include "platform/uikit/View.h"

#include <functional>
#include <memory>

namespace PopupFade {

// Alpha 0, then animated to 1 over the duration (no delay, no options).
void fadeIn(const std::shared_ptr<UIKit::View>& view, double duration);
// Animated: alpha to 0 over the duration, then `closed` runs (whatever it holds lives until
// then). Not animated: alpha 0 and `closed` at once.
void fadeOut(const std::shared_ptr<UIKit::View>& view, double duration, bool animated,
             std::function<void()> closed);

} // namespace PopupFade
