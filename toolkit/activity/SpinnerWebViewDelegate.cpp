#include "toolkit/activity/SpinnerWebViewDelegate.h"

#include "toolkit/controllers/WebPages.h"

void SpinnerWebViewDelegate::webViewDidStartLoad(UIKit::WebView&)
{
    if (auto spinner = loadSpinner())
        spinner->startAnimating();
}

void SpinnerWebViewDelegate::webViewDidFinishLoad(UIKit::WebView&)
{
    if (auto spinner = loadSpinner())
        spinner->stopAnimating();
}

void SpinnerWebViewDelegate::webViewDidFailLoadWithError(UIKit::WebView& webView,
                                                         const Foundation::ErrorPtr& error)
{
    if (tellsFailedLoads())
        WebPages::loadFailed(webView, loadSpinner(), error);
}
