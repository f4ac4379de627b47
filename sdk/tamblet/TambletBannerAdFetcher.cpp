#include "sdk/tamblet/TambletBannerAdFetcher.h"

std::shared_ptr<TambletAdModel> TambletBannerAdFetcher::modelFromAd(const Foundation::Value& ad) const
{
    auto model = std::make_shared<TambletAdModel>();
    obtainAnimations(ad, *model, false);
    fillFromAd(ad, *model, true);
    return model;
}

void TambletBannerAdFetcher::buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                                           const NotReceivedBlock& onAdNotReceived)
{
    std::optional<Foundation::Value> ad = readContentAd(body, onAdNotReceived);
    if (!ad)
        return;
    if (!isNativeBanner()) {
        loadWebAd(CoreGraphics::Rect{0, 0, 320, 50}, onAdReceived, onAdNotReceived);
        return;
    }
    download(getUrl((*ad)["links"].array(), "image"),
             [this, onAdReceived, onAdNotReceived](const std::shared_ptr<UIKit::Image>& picture) {
                 if (!picture) {
                     dispatchError(createError(DownloadFailure), onAdNotReceived);
                     return;
                 }
                 m_model->image = picture;
                 if (onAdReceived)
                     onAdReceived(m_model, m_analytics);
             });
}
