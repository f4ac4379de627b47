// The state of a full-screen web-app controller (HVXWebAppViewController): the web view it
// shows and its delegate, the close button, what waits to load until the view first shows, and,
// for an expanded banner, the picture left in the banner's place.
#pragma once

#include "platform/foundation/URL.h"
#include "sdk/hvx/HVXViewControllerPrivate.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class Button;
class ImageView;
} // namespace UIKit
class HVXInterstitial;
class HVXWebAppWebViewDelegate;
class HVXWebView;

class HVXWebAppViewControllerPrivate
    : public Foundation::Named<HVXWebAppViewControllerPrivate, "HVXWebAppViewControllerPrivate",
                               HVXViewControllerPrivate> {
public:
    // Detaches the web view's delegate when it is still ours and takes the screenshot away.
    ~HVXWebAppViewControllerPrivate() override;

    bool viewHasAppeared = false;
    // Given an existing ad web view (an expanding banner or the interstitial's ad).
    bool isExpandable = false;
    bool isCollapsing = false;
    bool allowFileAccess = false;
    bool useCustomClose = false;
    std::shared_ptr<UIKit::ImageView> bannerScreenshot;
    std::optional<Foundation::URL> urlToLoad;
    std::optional<std::string> htmlToLoad;
    std::optional<Foundation::URL> htmlBaseURLToLoad;
    std::shared_ptr<HVXWebAppWebViewDelegate> webViewDelegate;
    std::shared_ptr<HVXWebView> webView;
    std::shared_ptr<UIKit::Button> closeButton;
    std::weak_ptr<HVXInterstitial> interstitial;
};
