// Told when the ad server makes a publisher banner take another of its allowed sizes. The
// slot calls it without asking whether it is answered, so an adopter must implement it.
#pragma once

#include "sdk/hvx/HVXAdSize.h"

#include <memory>

class HVXBannerView;

class HVXAdSizeDelegate {
public:
    virtual ~HVXAdSizeDelegate() = default;
    virtual void adViewWillChangeAdSizeTo(const std::shared_ptr<HVXBannerView>& view, HVXAdSize size) = 0;
};
