// The phone's general web page screen: a web view with a "Back" button on the left of the
// navigation bar, which closes the screen however it was shown (a modal presentation is
// dismissed, a pushed screen popped). Its layout leaves the banner's 49 points below the web
// view; when the ads are removed the web view takes them.
//
//     auto page = std::make_shared<WebViewController_iPhone>();
//     navigation->pushViewController(page, true);
//     page->loadWebAddress(address);
//
// When its view loads, the process's web state is wiped (WebPages::clearWebState). The spinner
// turns from the start of each load to its end; a page that fails to load is told with the
// application's network-error alert (WebPages::loadFailed). Its nib "WebViewController_iPhone" makes it the
// web view's delegate.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/WebView.h"
#include "platform/uikit/WebViewDelegate.h"

#include <memory>
#include <string>

class WebViewController_iPhone
    : public Foundation::Named<WebViewController_iPhone, "WebViewController_iPhone", UIKit::ViewController>,
      public UIKit::WebViewDelegate {
public:
    // What the web view grows by when the ads are removed: the banner's height.
    static constexpr float AdsFreeGrowth = 49;

    ~WebViewController_iPhone() override;

    std::shared_ptr<UIKit::ActivityIndicatorView> indicatorView() const { return m_indicatorView.lock(); }
    void setIndicatorView(std::weak_ptr<UIKit::ActivityIndicatorView> view)
    {
        m_indicatorView = std::move(view);
    }
    std::shared_ptr<UIKit::WebView> mainWebView() const { return m_mainWebView.lock(); }
    void setMainWebView(std::weak_ptr<UIKit::WebView> view) { m_mainWebView = std::move(view); }

    void viewDidLoad() override;
    // Loads the address into the web view (loading the view first).
    void loadWebAddress(const std::string& url);
    // The back button: dismisses a modal presentation and pops from the navigation stack, both
    // animated.
    void leftBarButtonClicked();

    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    // A page that cannot be had stops the spinner and is told with the network-error alert.
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

private:
    std::weak_ptr<UIKit::ActivityIndicatorView> m_indicatorView;
    std::weak_ptr<UIKit::WebView> m_mainWebView;
};
