// The full-screen ad ("fullscreen"): a native ad downloads its picture (or its portrait and
// landscape pictures when it has both) and its close button, and is handed over when the last
// of them has arrived; a web ad is handed over with its page loaded in a web view. A picture that
// cannot be downloaded or decoded ends the fetch with "Could not download Fullscreen image.".
#pragma once

#include "sdk/tamblet/TambletAdFetcher.h"

class TambletFullscreenAdFetcher
    : public Foundation::Named<TambletFullscreenAdFetcher, "TambletFullscreenAdFetcher",
                               TambletContentAdFetcher> {
public:
    static constexpr const char* Key = "fullscreen";
    static constexpr const char* DownloadFailure = "Could not download Fullscreen image.";
    using ImageField = std::shared_ptr<UIKit::Image> TambletFullscreenAdFetcher::*;
    using Named::Named;

    void buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                       const NotReceivedBlock& onAdNotReceived) override;
    std::optional<Foundation::Value> adFromData(const Foundation::Data& body) const override
    {
        return adUnder(body, Key, false);
    }
    std::shared_ptr<TambletAdModel> modelFromAd(const Foundation::Value& ad) const override;

    // Stores a downloaded picture in its field (nothing: the fetch fails) and hands the model
    // over when the set is complete.
    void setReceivedData(const std::shared_ptr<UIKit::Image>& image, ImageField field,
                         const ReceivedBlock& onAdReceived, const NotReceivedBlock& onAdNotReceived);
    bool isNativeFullscreen() const { return isNative(); }
    // A single picture, or both the portrait and the landscape one, and the close button.
    bool isDownloadCompleted() const;

    const std::shared_ptr<UIKit::Image>& fullscreenImage() const { return m_fullscreenImage; }
    const std::shared_ptr<UIKit::Image>& closeButtonImage() const { return m_closeButtonImage; }
    const std::shared_ptr<UIKit::Image>& fullscreenImagePortrait() const { return m_fullscreenImagePortrait; }
    const std::shared_ptr<UIKit::Image>& fullscreenImageLandscape() const
    {
        return m_fullscreenImageLandscape;
    }

private:
    std::shared_ptr<UIKit::Image> m_fullscreenImage;
    std::shared_ptr<UIKit::Image> m_closeButtonImage;
    std::shared_ptr<UIKit::Image> m_fullscreenImagePortrait;
    std::shared_ptr<UIKit::Image> m_fullscreenImageLandscape;
};
