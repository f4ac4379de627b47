// The click-through browser's view: a navigation bar with "back" and "close" over a page view
// that shows the ad's click-through. It is its own web-view delegate: store and application
// links the page leads to are handed to the ad (which opens them outside the application, for
// the user who touched the page) and never load here; only http and https addresses load. A
// finished load takes the loading cover away and switches the page's press-and-hold link menu
// off. "close" takes the view off the screen and tells the ad (externalAdWillClose before,
// externalAdDidClose after); the window it sits in is the controller's (ZorvelAdExternalView-
// Controller). The application resigning active takes the view off the screen too.
//
//     auto browser = ZorvelAdExternalWebView::initWithAd(ad);
//     window->addSubview(browser);
//     browser->webView()->loadRequest(request);
//
// Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/zorvelads/ZorvelAd.h"

#include <memory>
#include <string>

class ZorvelAdExternalWebView
    : public Foundation::Named<ZorvelAdExternalWebView, "ZorvelAdExternalWebView", UIKit::WebView>,
      public UIKit::WebViewDelegate,
      public UIKit::NavigationBarDelegate {
public:
    static constexpr CoreGraphics::Float NavigationBarHeight = 44;
    static constexpr CoreGraphics::Float SpinnerSize = 25;
    static constexpr double LoadingCoverAlpha = 0.4;

    // initWithAd:
    static std::shared_ptr<ZorvelAdExternalWebView> initWithAd(const std::shared_ptr<ZorvelAd>& ad);
    explicit ZorvelAdExternalWebView(const CoreGraphics::Rect& frame);
    ~ZorvelAdExternalWebView() override;

    void createNavigationBar();
    // "back": one page back when the page view can go back.
    void goBackBrowsing();
    // "close".
    void closeBrowsing();
    // A translucent cover with a spinner over `view`, unless one is shown.
    void showLoadingView(const std::shared_ptr<UIKit::View>& view);
    void removeLoadingView();
    // What the tap window reports: nothing to do.
    void userDidTapView(const std::vector<std::string>& point) { (void)point; }

    const std::shared_ptr<ZorvelAd>& ad() const { return m_ad; }
    void setAd(std::shared_ptr<ZorvelAd> ad) { m_ad = std::move(ad); }
    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<UIKit::NavigationBar>& navigationBar() const { return m_navigationBar; }
    const std::shared_ptr<UIKit::View>& viewContainer() const { return m_viewContainer; }
    void setViewContainer(std::shared_ptr<UIKit::View> view) { m_viewContainer = std::move(view); }
    const std::shared_ptr<UIKit::View>& loadingView() const { return m_loadingView; }
    const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner() const { return m_spinner; }
    const std::shared_ptr<UIKit::View>& loadingTextView() const { return m_loadingTextView; }
    void setLoadingTextView(std::shared_ptr<UIKit::View> view) { m_loadingTextView = std::move(view); }

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;

    void didAddSubview(const std::shared_ptr<UIKit::View>& subview) override;
    void willRemoveSubview(const std::shared_ptr<UIKit::View>& subview) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<ZorvelAd> m_ad;
    std::shared_ptr<UIKit::WebView> m_webView;
    std::shared_ptr<UIKit::NavigationBar> m_navigationBar;
    std::shared_ptr<UIKit::View> m_viewContainer;
    std::shared_ptr<UIKit::View> m_loadingView;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_spinner;
    std::shared_ptr<UIKit::View> m_loadingTextView;
    Foundation::NotificationCenter::Observer m_resignObserver;
};
