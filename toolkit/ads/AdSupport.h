// What the ad placement and its banner slots share: the settings their identifiers come from, the
// controller that presents a banner's full-screen content, and the one analytics event of every
// banner load (its texts are AdsView's).
//
//     AdSupport::logLoadResult(AdsView::TambletReceived);
//
// Main thread.
#pragma once

#include <memory>

class SettingsManager;

namespace UIKit {
class ViewController;
} // namespace UIKit

namespace AdSupport {

// The launch's settings holder; its getters read the stored document, so a plain one serves
// where no launch made it.
std::shared_ptr<SettingsManager> settings();

// The root of the application's window, which is the key window once launched (hosts without a
// launch have only the latter).
std::shared_ptr<UIKit::ViewController> windowRootViewController();

// The timed "ads" event with the device's model and the load result's text.
void logLoadResult(const char* status);

} // namespace AdSupport
