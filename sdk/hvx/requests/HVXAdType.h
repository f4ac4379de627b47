// What a slot requests: a banner of a size, or an interstitial (whose size is
// kHVXAdSizeInvalid). Banner views make theirs with bannerAdTypeForSize, interstitial slots with
// interstitialAdType.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/HVXAdSize.h"

#include <memory>
#include <string>

class HVXAdType : public Foundation::Named<HVXAdType, "HVXAdType"> {
public:
    explicit HVXAdType(HVXAdSize adSize) : m_adSize(adSize) {}

    static std::shared_ptr<HVXAdType> bannerAdTypeForSize(HVXAdSize adSize);
    static std::shared_ptr<HVXAdType> interstitialAdType();

    HVXAdSize adSize() const { return m_adSize; }
    void setAdSize(HVXAdSize adSize) { m_adSize = adSize; }
    bool isInterstitial() const { return m_isInterstitial; }

    // Both interstitials, or both banners of equal sizes; never an object of another class.
    bool isEqual(const Foundation::Object& other) const override;
    bool isValid() const;
    std::string description() const override;

private:
    HVXAdSize m_adSize;
    bool m_isInterstitial = false;
};
