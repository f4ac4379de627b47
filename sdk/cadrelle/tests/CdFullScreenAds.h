// What tests of the rich-media kit share: a full-screen ad keeps itself until it closes, so a
// test that shows one closes whatever is still up before it ends.
#pragma once

#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"

#include <memory>
#include <vector>

namespace CdTesting {

inline void closeFullScreenAds()
{
    for (const std::shared_ptr<UIKit::Window>& window : UIKit::Application::sharedApplication()->windows()) {
        std::vector<std::shared_ptr<UIKit::View>> views = window->subviews();
        for (const std::shared_ptr<UIKit::View>& view : views)
            if (auto adView = std::dynamic_pointer_cast<CdAdView>(view))
                if (auto controller = adView->cdAdViewController();
                    controller && controller->cdAdType() == CdAdTypeFullScreen)
                    controller->closeFullScreen();
    }
}

} // namespace CdTesting
