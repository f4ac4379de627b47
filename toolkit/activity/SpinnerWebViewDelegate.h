// The web-view delegate of a view or screen whose spinner follows its web view: the spinner
// turns from the start of each load to its end. A failed load goes to WebPages::loadFailed
// (once nothing loads any more the spinner stops, and a page that could not be had is told
// with the network-error alert), unless the owner passes failures over. The web page screens
// of both families (WebViewPopupVC, ReportProblemViewController_iPhone,
// WebViewController_iPhone) and the trailer view derive from it in place of the platform's
// delegate and answer their spinner.
//
//     class WebViewPopupVC : public ..., public SpinnerWebViewDelegate {
//         std::shared_ptr<UIKit::ActivityIndicatorView> loadSpinner() const override { return
//         indicatorView(); }
//     };
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/webview/WebViewDelegate.h"

#include <memory>

class SpinnerWebViewDelegate : public UIKit::WebViewDelegate {
public:
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

protected:
    // The spinner that follows the loads; none while there is none.
    virtual std::shared_ptr<UIKit::ActivityIndicatorView> loadSpinner() const = 0;
    // Whether a failed load is told (WebPages::loadFailed); the trailer view passes failures over.
    virtual bool tellsFailedLoads() const { return true; }
};
