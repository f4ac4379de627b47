// The web view every page of the ad SDK lives in: the ads, the core script's hidden page and the
// in-app browser's page. Beyond the platform's web view it remembers whether its current page
// has finished loading, the controller it lies in, and its page URL, under which it is listed in
// the ad URL stash (HVXAdURLStash) from loadHTMLString on; it pushes the interface orientation
// into its page as window.orientation, sends SDK events into the page, and keeps its place in
// the view tree while its ad is expanded (saveState, restoreState).
//
// The touch rule is the platform's transient activation (UIKit::WebView): a touch of the ad
// gives its web view one, which the first opening the page asks for uses up, so one touch opens
// one thing once. The opener takes it for every opening (HVXOpener), the gmsg "click" for its
// ping, and a navigation is a click only while the web view has one. A new page or a new ad shown
// in the view (clearTransientActivation) starts without one.
//
//     auto web = Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
//     web->setDelegate(delegate);           // an HVXWebViewDelegate
//     web->loadHTMLString(html, baseURL);
//
// Main-thread object.
#pragma once

#include "platform/uikit/AlertViewDelegate.h"
#include "platform/webview/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class AlertView;
class GestureRecognizer;
class ViewController;
} // namespace UIKit

class HVXImpressionTicketGestureRecognizer;
class HVXUIWebViewGestureDelgate;

class HVXWebView : public Foundation::Named<HVXWebView, "HVXWebView", UIKit::WebView>,
                   public UIKit::AlertViewDelegate {
public:
    explicit HVXWebView(const CoreGraphics::Rect& frame);
    ~HVXWebView() override;

    // The page-view settings: clipped, scaled to fit, flexible size, clear and not opaque, no
    // data detectors, inline media that plays without a user action, AirPlay, no
    // scroll-to-top.
    void reset();
    // Clears didReceiveLoadEvent, makes the base URL the page URL, then loads.
    void loadHTMLString(std::string string, std::optional<Foundation::URL> baseURL);

    std::shared_ptr<UIKit::ViewController> viewController() const { return m_viewController.lock(); }
    virtual void setViewController(std::weak_ptr<UIKit::ViewController> controller)
    {
        m_viewController = std::move(controller);
    }
    bool didReceiveLoadEvent() const { return m_didReceiveLoadEvent; }
    void setDidReceiveLoadEvent(bool received) { m_didReceiveLoadEvent = received; }
    bool showDebug() const { return m_showDebug; }
    void setShowDebug(bool show) { m_showDebug = show; }
    const std::optional<std::string>& adDebugDialog() const { return m_adDebugDialog; }
    void setAdDebugDialog(std::optional<std::string> text) { m_adDebugDialog = std::move(text); }

    // The page URL and its entry in the ad URL stash (the old one goes).
    const std::optional<Foundation::URL>& url() const { return m_url; }
    void setURL(const std::optional<Foundation::URL>& url);

    // Orientation shim: 1 portrait (0°), 2 upside down (180°), 3 landscape right (90°), 4
    // landscape left (-90°); other values and the orientation already pushed change nothing.
    void setHtmlWindowWithOrientation(int orientation, bool fireEvent);
    void forceRotateToOrientation(int orientation) { setHtmlWindowWithOrientation(orientation, true); }
    void didRotateToOrientation(int orientation) { setHtmlWindowWithOrientation(orientation, false); }

    // Sends DUDO_ReceiveMessage('<event>', {"version", "device"}) into the page, once it has
    // finished loading (before that, nothing).
    void notifyOfSdkEvent(const std::string& event);

    // Keeps the frame, superview and delegate, and puts them back (restoreState without a
    // saved placement does nothing).
    void saveState();
    void restoreState();

    // Opens the publisher toolbar for this ad (the creative-information dialog's button: the
    // one way to it), through the web view's HVXWebViewDelegate.
    void openPublisherToolbar();
    // Reports the text as a bad ad (HVXBadAdUtil).
    void reportBadAd(const std::optional<std::string>& text);

    // The creative-information dialog (HVXWebViewDebugDialog.cpp). A zigzag drawn across the
    // view (HVXImpressionTicketGestureRecognizer) opens "Debug Creative Info" while showDebug:
    // the ad's debug text (or "Creative information is not available"), "OK", "Publisher
    // Toolbar", and with a debug text "Copy" (to the general pasteboard) and "Report" (a bad-ad
    // report).
    void createGestureRecognizer();
    void handleGesture(UIKit::GestureRecognizer& recognizer);
    std::shared_ptr<HVXImpressionTicketGestureRecognizer> gesture() const { return m_gesture; }
    // The last dialog shown.
    std::shared_ptr<UIKit::AlertView> alertView() const { return m_alertView; }
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;

protected:
    void didCreate() override;

private:
    std::weak_ptr<UIKit::ViewController> m_viewController;
    int m_orientation = 0;
    bool m_showDebug = true;
    bool m_didReceiveLoadEvent = false;
    std::optional<std::string> m_adDebugDialog;
    std::optional<Foundation::URL> m_url;
    struct SavedState {
        CoreGraphics::Rect frame;
        std::shared_ptr<UIKit::View> superview;
        std::shared_ptr<UIKit::WebViewDelegate> delegate;
    };
    std::optional<SavedState> m_savedState;
    // The creative-information dialog's parts.
    std::shared_ptr<HVXImpressionTicketGestureRecognizer> m_gesture;
    std::shared_ptr<HVXUIWebViewGestureDelgate> m_gestureDelegate;
    std::shared_ptr<UIKit::AlertView> m_alertView;
};
