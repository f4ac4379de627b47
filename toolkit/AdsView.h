// The ad slot of the episode popup: an empty view in the popup's nib that the ad placement
// fills with a banner of the network it has chosen. The popup asks it to fill itself once its
// view has loaded (initAds); the placement installs the filler that does the work, and until
// one is installed the slot stays empty.
//
//     AdsView::setFiller([](AdsView& slot) { slot.addSubview(banner); });
//     popup->adsView()->initAds();
//
// Main-thread objects.
#pragma once

#include "platform/uikit/View.h"

#include <functional>

class AdsView : public Foundation::Named<AdsView, "AdsView", UIKit::View> {
public:
    using Filler = std::function<void(AdsView& slot)>;

    AdsView() = default;

    // Hands the slot to the installed filler; nothing without one.
    void initAds();

    // The ad placement's filler from now on (an empty one takes it back).
    static void setFiller(Filler filler);
};
