// The SDK's in-app browser: a page in an overlay window of its own, under a toolbar with Done,
// share and open-in-Safari buttons, dimmed with a spinner while a page loads. It slides up when
// shown and down when closed (the Done button, or any failed load), then hands the key window
// back and tells its close handler. Its page ends as it closes (WebView::closePage).
//
//     Foundation::Object::create<TambletWebViewController>(url)->showWithCloseHandler(
//         [](const std::shared_ptr<TambletWebViewController>& browser) { ... });
//
// The page starts loading when the browser is made. The browser lives while it is its window's
// root view controller.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ViewController.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/tamblet/TambletWindow.h"

#include <functional>
#include <memory>

class TambletWebViewController
    : public Foundation::Named<TambletWebViewController, "TambletWebViewController", UIKit::ViewController>,
      public UIKit::WebViewDelegate,
      public UIKit::AlertViewDelegate {
public:
    using CloseHandler = std::function<void(const std::shared_ptr<TambletWebViewController>& controller)>;

    static constexpr double AnimationTime = 0.25;
    static constexpr double ToolbarHeight = 44;

    // initWithUrl:
    explicit TambletWebViewController(Foundation::URL url);

    void showWithCloseHandler(CloseHandler onClose);
    void close();
    void share();
    void openInSafari();
    void configLoadingView();
    void startLodingAnimation();
    void stopLoadingAnimation();
    std::shared_ptr<UIKit::WebView> newWebViewWithUrl(const Foundation::URL& url);

    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The page it was made with.
    const Foundation::URL& url() const { return m_url; }
    const CloseHandler& onClose() const { return m_onClose; }
    const std::shared_ptr<UIKit::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<UIKit::View>& loadingView() const { return m_loadingView; }
    const std::shared_ptr<UIKit::ActivityIndicatorView>& activityIndicator() const
    {
        return m_activityIndicator;
    }
    const std::shared_ptr<UIKit::BarButtonItem>& shareButton() const { return m_shareButton; }
    const std::shared_ptr<UIKit::BarButtonItem>& safariButoon() const { return m_safariButoon; }
    const std::shared_ptr<TambletWindow>& window() const { return m_window; }

protected:
    void didCreate() override;

private:
    // The page's address now (the request the web view shows), else the one it was made with.
    Foundation::URL currentURL() const;

    Foundation::URL m_url;
    CloseHandler m_onClose;
    std::shared_ptr<UIKit::View> m_contentView;
    std::shared_ptr<UIKit::WebView> m_webView;
    std::shared_ptr<UIKit::View> m_loadingView;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_activityIndicator;
    std::shared_ptr<UIKit::BarButtonItem> m_shareButton;
    std::shared_ptr<UIKit::BarButtonItem> m_safariButoon;
    std::shared_ptr<TambletWindow> m_window;
};
