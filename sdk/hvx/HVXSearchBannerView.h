// A banner for search-results pages: an ordinary banner view whose slot is an HVXSearchSlot.
// Load it with the request an HVXSearchRequest makes.
//
//     auto banner = Foundation::Object::create<HVXSearchBannerView>(CoreGraphics::Rect{0, 0, 320, 50});
//     banner->loadRequest(search->request());
//
// Main-thread object.
#pragma once

#include "sdk/hvx/HVXBannerView.h"

class HVXSearchBannerView
    : public Foundation::Named<HVXSearchBannerView, "HVXSearchBannerView", HVXBannerView> {
public:
    using Named::Named;

protected:
    void commonInitializer() override;
};
