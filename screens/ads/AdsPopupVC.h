// The promotion popup: a vignette over the whole tablet root container or phone tab controller,
// with a title, a banner slot in click mode (728 x 90 on the tablet, 320 x 50 on the phone) and a
// close button. One is up at a time: the class holds it strongly from +show until it is hidden
// (the ad placement holds it weakly), and a new show replaces the one that is up at once.
//
//     auto popup = AdsPopupVC::show();   // nib "AdsPopupVC_iPad" or "AdsPopupVC_iPhone"
//     AdsPopupVC::hide();                // at once, without the fade
//
// A click on its banner reaches the ad placement, which hides it with the fade; the popup and
// its slot are released on the main thread when the fade has ended. Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/ads/AdsView.h"

#include <memory>

class AdsPopupVC : public Foundation::Named<AdsPopupVC, "AdsPopupVC", UIKit::ViewController> {
public:
    // Registers the class and its nib action with the run time.
    static void registerNibBindings();

    static constexpr double FadeDuration = 0.3;

    using Named::Named;

    // Hides the popup that is up at once, lays a new one from the family's nib over the root
    // container's (tablet) or tab controller's (phone) view at its size, titles it, fills its
    // slot in click mode and fades it in over 0.3 s.
    static std::shared_ptr<AdsPopupVC> show();
    // The popup that is up, hidden at once; nothing when none is.
    static void hide();
    // The popup that is up, if any.
    static std::shared_ptr<AdsPopupVC> currentPopup();

    Foundation::Outlet<AdsView> adsView{this, "adsView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<UIKit::ImageView> vignetteImageView{this, "vignetteImageView"};

    // Alpha 0, then 1 over 0.3 s.
    void showPopup();
    // Alpha 0 over 0.3 s (or at once), then the view leaves its superview and the class lets
    // the popup go.
    void hidePopup(bool animated);
    // The close button: hidePopup animated.
    void cancelButtonClicked(const std::shared_ptr<Foundation::Object>& sender);

    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
};
