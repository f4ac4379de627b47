// The state of a full-screen web-app controller (HVXWebAppViewController): the web view it
// shows and its delegate, the close button, what waits to load until the view first shows, and,
// for an expanded banner, the picture left in the banner's place.
#pragma once

#include "platform/foundation/URL.h"
#include "sdk/hvx/bridge/HVXWebAppWebViewDelegate.h"
#include "sdk/hvx/views/detail/HVXViewControllerPrivate.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class Button;
class ImageView;
} // namespace UIKit
class HVXInterstitial;
class HVXWebView;

class HVXWebAppViewControllerPrivate
    : public Foundation::Named<HVXWebAppViewControllerPrivate, "HVXWebAppViewControllerPrivate",
                               HVXViewControllerPrivate>,
      public HVXWebAppDelegateHost {
public:
    // What the page's delegate reads.
    std::shared_ptr<HVXWebView> webView() const override { return m_webView; }
    std::shared_ptr<HVXSlotInterface> slot() const override { return m_slot; }
    std::shared_ptr<HVXSlotInterface> interstitialSlot() const override;

    // Detaches the web view's delegate when it is still ours and takes the screenshot away.
    ~HVXWebAppViewControllerPrivate() override;

    bool m_viewHasAppeared = false;
    // Given an existing ad web view (an expanding banner or the interstitial's ad).
    bool m_isExpandable = false;
    bool m_isCollapsing = false;
    bool m_allowFileAccess = false;
    bool m_useCustomClose = false;
    std::shared_ptr<UIKit::ImageView> m_bannerScreenshot;
    std::optional<Foundation::URL> m_urlToLoad;
    std::optional<std::string> m_htmlToLoad;
    std::optional<Foundation::URL> m_htmlBaseURLToLoad;
    std::shared_ptr<HVXWebAppWebViewDelegate> m_webViewDelegate;
    std::shared_ptr<HVXWebView> m_webView;
    std::shared_ptr<UIKit::Button> m_closeButton;
    std::weak_ptr<HVXInterstitial> m_interstitial;
};
