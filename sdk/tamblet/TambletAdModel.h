// One ad as the units show it: its links (impression, click, store item), how a click opens
// (inside the application or not, app or site, following redirects or not), its content (the
// downloaded images of a native ad, or the loaded web view of a web ad), the popup's message and
// the show and close animations. The fetchers fill it from the ad reply; a unit owns it from then.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"
#include "platform/webview/WebView.h"

#include <memory>
#include <optional>
#include <string>

// The model's values, copied as one.
struct TambletAdModelValues {
    std::optional<std::string> impressionUrlString;
    std::optional<std::string> clickUrlString;
    std::optional<std::string> marketUrlString; // never filled
    std::optional<std::string> marketId;
    std::optional<std::string> message;
    std::shared_ptr<UIKit::WebView> webview;
    std::shared_ptr<UIKit::Image> image;
    std::shared_ptr<UIKit::Image> imagePortrait;
    std::shared_ptr<UIKit::Image> imageLandscape;
    std::shared_ptr<UIKit::Image> closeButtonImage;
    // The names as the reply gives them (the animator skips what it does not know).
    std::optional<Foundation::Array> showAnimations;
    std::optional<Foundation::Array> closeAnimations;
    // Seconds; -1 when the reply gives no duration.
    double showAnimationTime = -1.0;
    double closeAnimationTime = -1.0;
    // The full-screen ad's parallax delta in points, when the reply gives a number.
    std::optional<double> useParallax;
    bool openInside = false;
    std::string appOrSite = "app";
    bool followRedirect = true;
};

class TambletAdModel : public Foundation::Named<TambletAdModel, "TambletAdModel">,
                       public TambletAdModelValues {
public:
    // The same strings, images and web view, and copies of the animation lists.
    std::shared_ptr<TambletAdModel> copy() const
    {
        auto copied = std::make_shared<TambletAdModel>();
        static_cast<TambletAdModelValues&>(*copied) = *this;
        return copied;
    }
};
