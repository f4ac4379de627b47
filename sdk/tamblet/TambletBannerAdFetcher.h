// The banner's ad: the last element of "banners". A native ad downloads its picture; a web ad
// is handed over with its page loaded in a 320x50 web view. A picture that cannot be downloaded
// or decoded ends the fetch with "Could not download banner image.".
#pragma once

#include "sdk/tamblet/TambletAdFetcher.h"

class TambletBannerAdFetcher
    : public Foundation::Named<TambletBannerAdFetcher, "TambletBannerAdFetcher", TambletContentAdFetcher> {
public:
    static constexpr const char* Key = "banners";
    static constexpr const char* DownloadFailure = "Could not download banner image.";
    using Named::Named;

    void buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                       const NotReceivedBlock& onAdNotReceived) override;
    std::optional<Foundation::Value> adFromData(const Foundation::Data& body) const override
    {
        return adUnder(body, Key, true);
    }
    std::shared_ptr<TambletAdModel> modelFromAd(const Foundation::Value& ad) const override;

    bool isNativeBanner() const { return isNative(); }
};
