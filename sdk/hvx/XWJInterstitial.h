// The publisher edition's interstitial: its page may send app events.
#pragma once

#include "sdk/hvx/HVXInterstitial.h"

class HVXAppEventDelegate;

class XWJInterstitial : public Foundation::Named<XWJInterstitial, "XWJInterstitial", HVXInterstitial> {
public:
    using Named::Named;

    std::shared_ptr<HVXAppEventDelegate> appEventDelegate() const;
    void setAppEventDelegate(std::weak_ptr<HVXAppEventDelegate> delegate);
};
