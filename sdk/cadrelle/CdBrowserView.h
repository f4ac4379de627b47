// The rich-media kit's in-app browser: a full-window page with a toolbar of four image buttons
// (back, forward, reload, close) that the ad controller puts into the kit's window when an ad
// opens a click-through address. Ordinary pages stay inside; telephone, message and mail links
// and store pages go to the system (a link that only mentions the store's web host is followed
// in the background until it reaches the store); inline video goes full screen inside it; it
// turns with the status bar. When it closes it tells its delegate whether the banner's reload
// may start again.
//
//     auto browser = Foundation::Object::create<CdBrowserView>(window->bounds());
//     browser->setDelegate(controller);
//     window->addSubview(browser);
//     browser->loadUrl(url);
//
// Its button images are the kit's own (CdBundledImages): building it never waits on the
// network. Main-thread object, made with create<T>.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CdBrowserView;

class CdBrowserViewDelegate {
public:
    virtual ~CdBrowserViewDelegate() = default;
    // cdBrowserViewDidFinish:withDontRefresh: (dontRefresh: the banner's reload may not start
    // again).
    virtual void cdBrowserViewDidFinish(CdBrowserView& browserView, bool dontRefresh) = 0;
};

class CdBrowserView : public Foundation::Named<CdBrowserView, "CdBrowserView", UIKit::View>,
                      public UIKit::WebViewDelegate,
                      public Foundation::URLConnectionDelegate {
public:
    static constexpr CoreGraphics::Float ToolbarHeight = 50;
    // How long after handing a telephone, message or mail link to the system the browser closes.
    static constexpr double HandOverCloseDelay = 0.1;
    // What the background follow of a link may read: it only needs the addresses it passes.
    static constexpr uint64_t ReferralBodyLimit = 256 * 1024;
    static constexpr std::chrono::seconds ReferralTimeLimit{30};

    // initWithFrame:
    explicit CdBrowserView(const CoreGraphics::Rect& frame);
    ~CdBrowserView() override;

    std::shared_ptr<CdBrowserViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CdBrowserViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::optional<Foundation::URL>& itunesURL() const { return m_itunesURL; }

    // loadUrl: the ad's click-through address, opened for the user who tapped the ad.
    void loadUrl(const Foundation::URL& url);
    void back();
    void forward();
    void refresh();
    void closeButtonPressed();
    // done: stops observing and tells the delegate, once.
    void done(bool dontRefresh);
    // openReferralURL:
    void openReferralURL(const Foundation::URL& url);
    // didRotate:
    void didRotate();
    // didChangeStatusBarOrientation:
    void didChangeStatusBarOrientation();
    // videofullScreen:, videoExit: (the notification's object is the movie player).
    void videofullScreen(const Foundation::Notification& notification);
    void videoExit(const Foundation::Notification& notification);

    const std::shared_ptr<UIKit::WebView>& cdWebView() const { return m_cdWebView; }
    const std::string& cdBrowserUrlStr() const { return m_cdBrowserUrlStr; }
    const std::shared_ptr<UIKit::Toolbar>& toolbar() const { return m_toolbar; }
    const std::shared_ptr<UIKit::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<UIKit::Button>& forwardButton() const { return m_forwardButton; }
    const std::shared_ptr<UIKit::Button>& refreshButton() const { return m_refreshButton; }
    const std::shared_ptr<UIKit::Button>& closeButton() const { return m_closeButton; }

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override;
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<UIKit::Button> makeButton(CoreGraphics::Float x, const char* image,
                                              void (CdBrowserView::*action)());
    void startObserving();
    void stopObserving();
    // Remembers where the background follow got to: true when that is the store.
    bool reached(const std::optional<Foundation::URL>& url);
    // Hands the address the background follow reached to the system.
    void finishReferral();

    std::shared_ptr<UIKit::WebView> m_cdWebView;
    std::string m_cdBrowserUrlStr;
    std::weak_ptr<CdBrowserViewDelegate> m_delegate;
    std::optional<Foundation::URL> m_itunesURL;

    std::shared_ptr<UIKit::Toolbar> m_toolbar;
    std::shared_ptr<UIKit::Button> m_backButton, m_forwardButton, m_refreshButton, m_closeButton;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
    bool m_observingDevice = false;
    bool m_finished = false;
    std::shared_ptr<Foundation::Timer> m_closeTimer;
    Foundation::URLConnectionPtr m_referral;
};
