#include "sdk/tamblet/TambletFullscreenAdFetcher.h"

std::shared_ptr<TambletAdModel> TambletFullscreenAdFetcher::modelFromAd(const Foundation::Value& ad) const
{
    auto model = std::make_shared<TambletAdModel>();
    obtainAnimations(ad, *model, true);
    fillFromAd(ad, *model, false);
    return model;
}

void TambletFullscreenAdFetcher::buildFromData(const Foundation::Data& body,
                                               const ReceivedBlock& onAdReceived,
                                               const NotReceivedBlock& onAdNotReceived)
{
    std::optional<Foundation::Value> ad = readContentAd(body, onAdNotReceived);
    if (!ad)
        return;
    if (!isNativeFullscreen()) {
        loadWebAd(CoreGraphics::Rect{}, onAdReceived, onAdNotReceived);
        return;
    }
    const Foundation::Array& links = (*ad)["links"].array();
    std::optional<std::string> image = getUrl(links, "image");
    std::optional<std::string> closeButton = getUrl(links, "close_button");
    std::optional<std::string> portrait = getUrl(links, "image_portrait");
    std::optional<std::string> landscape = getUrl(links, "image_landscape");
    auto into = [this, onAdReceived, onAdNotReceived](ImageField field) {
        return [this, field, onAdReceived, onAdNotReceived](const std::shared_ptr<UIKit::Image>& picture) {
            setReceivedData(picture, field, onAdReceived, onAdNotReceived);
        };
    };
    if (portrait && landscape) {
        download(portrait, into(&TambletFullscreenAdFetcher::m_fullscreenImagePortrait));
        download(landscape, into(&TambletFullscreenAdFetcher::m_fullscreenImageLandscape));
    } else {
        download(image, into(&TambletFullscreenAdFetcher::m_fullscreenImage));
    }
    download(closeButton, into(&TambletFullscreenAdFetcher::m_closeButtonImage));
}

void TambletFullscreenAdFetcher::setReceivedData(const std::shared_ptr<UIKit::Image>& image, ImageField field,
                                                 const ReceivedBlock& onAdReceived,
                                                 const NotReceivedBlock& onAdNotReceived)
{
    if (!image) {
        dispatchError(createError(DownloadFailure), onAdNotReceived);
        return;
    }
    this->*field = image;
    if (!isDownloadCompleted())
        return;
    if (m_fullscreenImage) {
        m_model->image = m_fullscreenImage;
    } else {
        m_model->imageLandscape = m_fullscreenImageLandscape;
        m_model->imagePortrait = m_fullscreenImagePortrait;
    }
    m_model->closeButtonImage = m_closeButtonImage;
    if (onAdReceived)
        onAdReceived(m_model, m_analytics);
}

bool TambletFullscreenAdFetcher::isDownloadCompleted() const
{
    return (m_fullscreenImage || (m_fullscreenImagePortrait && m_fullscreenImageLandscape)) &&
           m_closeButtonImage;
}
