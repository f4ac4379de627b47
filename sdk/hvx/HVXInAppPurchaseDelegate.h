// Offered an in-app purchase that an ad asks for; the application decides whether to sell it.
#pragma once

#include <memory>

class HVXInAppPurchase;

class HVXInAppPurchaseDelegate {
public:
    virtual ~HVXInAppPurchaseDelegate() = default;
    virtual void didReceiveInAppPurchase(const std::shared_ptr<HVXInAppPurchase>& purchase) {}
};
