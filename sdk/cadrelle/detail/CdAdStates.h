// The ad view's rich-media states: expand (in place, in a UIExpandedViewControler over the key
// window, or into the expanded copy the controller keeps), resize (ORMMA, and MRAID with its
// close region), hide, show and close, each transition with its checks, the page events it
// sends and the callbacks it tells; the close controls the kit draws; and the container's part
// in a video played full screen. What covers the application (an expansion, a resize past the
// ad's slot) takes the user's touch of the ad first; a refused transition answers the page with
// an "error" event and changes nothing.
//
// The state itself (currentState, isExpanded) stays the view's, which everything reads; this
// part keeps what only the transitions need (the saved status bar, the frame before an MRAID
// resize, the container and its web view, the close region). The ad view owns one for its
// life, forwards its bridge operations to it, and is the target of the close controls. Main
// thread only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/webview/WebView.h"

#include <memory>
#include <optional>
#include <string>

class CdAdView;
class CdAdViewController;
class UIExpandedViewControler;
namespace UIKit {
class Button;
}

class CdAdStates {
public:
    // The side of the expansion's close button.
    static constexpr double CloseButtonSide = 30;

    explicit CdAdStates(CdAdView& view) : m_view(view) {}

    void expandTo(const std::optional<Foundation::URL>& url, bool withAdButton, UIKit::WebView& webView);
    void closeAd(UIKit::WebView& webView);
    void showAd(UIKit::WebView& webView);
    void hideAd(UIKit::WebView& webView);
    void resizeToWidth(float width, float height, UIKit::WebView& webView);
    bool mraidResizeToWidth(float width, float height, const std::string& customPosition, float xOffset,
                            float yOffset, bool allowOffscreen, UIKit::WebView& webView);
    // The region of an MRAID resize, at one of seven positions (top left for any other text).
    void addCloseRegionButton(const std::string& position);
    void removeCloseRegion();
    void closeResized();
    void closeExpanded();
    // The expanded copy's page is ready: its web view shows, the close button over it.
    void expandedCopyReady(UIKit::WebView& webView);
    // The expansion's 30x30 close button with the kit's "cd_x", at (x, 0) in `parent`.
    void addExpansionCloseButton(UIKit::View& parent, double x);
    // A movie entering and leaving full screen hides and shows what the ad shows meanwhile.
    void videofullScreen(const Foundation::Notification& notification);
    void videoExit(const Foundation::Notification& notification);

    const std::shared_ptr<UIExpandedViewControler>& containerController() const
    {
        return m_containerController;
    }

private:
    void closeResize(UIKit::WebView& webView);
    void closeExpansion(UIKit::WebView& webView, CdAdViewController* controller);
    void returnToSlot(UIKit::WebView& webView);

    CdAdView& m_view;
    bool m_statusBarHidden = false;
    CoreGraphics::Rect m_originalFrameForResize;
    std::shared_ptr<UIKit::WebView> m_expandedWebView;
    std::shared_ptr<UIExpandedViewControler> m_containerController;
    std::shared_ptr<UIKit::Button> m_closeRegion;
};
