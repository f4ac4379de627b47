// A banner view delegate for tests that writes down what the banner told it, one word each:
// "received", or "failed <code>" (the last error kept whole).
#pragma once

#include "platform/foundation/Error.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace HVXTesting {

class BannerEvents : public HVXBannerViewDelegate {
public:
    std::vector<std::string> events;
    Foundation::ErrorPtr lastError;
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>&) override { events.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                           const Foundation::ErrorPtr& error) override
    {
        events.push_back("failed " + std::to_string(error->code()));
        lastError = error;
    }
};

} // namespace HVXTesting
