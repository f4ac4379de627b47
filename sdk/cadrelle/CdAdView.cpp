#include "sdk/cadrelle/CdAdView.h"

#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdJavascriptBridge.h"

CdAdView::CdAdView(const CoreGraphics::Rect& frame) : Named(frame) {}

CdAdView::~CdAdView() = default;

void CdAdView::didCreate()
{
    Named::didCreate();
}

void CdAdView::initWebView() {}
void CdAdView::loadUrl(const std::optional<Foundation::URL>& url) {}
void CdAdView::clearWebView() {}
void CdAdView::supportsChange(const std::string& feature, UIKit::WebView& webView) {}
void CdAdView::openBrowser(const Foundation::URL& url) {}

CoreGraphics::Rect CdAdView::setupAlignment(const CoreGraphics::Rect& container,
                                            CoreGraphics::Size size) const
{
    return {};
}

int CdAdView::currentOrientationDegree() const
{
    return 0;
}

CoreGraphics::Rect CdAdView::rectAccordingToOrientation(const CoreGraphics::Rect& rect) const
{
    return rect;
}

CoreGraphics::Rect CdAdView::returnMaxRectByOrientation() const
{
    return {};
}

void CdAdView::setFrame(const CoreGraphics::Rect& frame)
{
    Named::setFrame(frame);
}

void CdAdView::setJavascriptDefaultFrame(const CoreGraphics::Rect& frame) {}
void CdAdView::clearNotifications() {}
void CdAdView::initReload() {}
void CdAdView::reload() {}
void CdAdView::windowDidBecomeKey() {}
void CdAdView::applicationDidBecomeActive() {}
void CdAdView::applicationWillResignActive() {}
void CdAdView::didRotate() {}
void CdAdView::didChangeStatusBarOrientation() {}
void CdAdView::videofullScreen(const Foundation::Notification& notification) {}
void CdAdView::videoExit(const Foundation::Notification& notification) {}

void CdAdView::setCdTimer(std::shared_ptr<Foundation::Timer> timer)
{
    if (m_cdTimer && m_cdTimer != timer)
        m_cdTimer->invalidate();
    m_cdTimer = std::move(timer);
}

bool CdAdView::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                 const Foundation::URLRequestPtr& request,
                                                 UIKit::WebViewNavigationType navigationType)
{
    return false;
}

void CdAdView::webViewDidStartLoad(UIKit::WebView& webView) {}
void CdAdView::webViewDidFinishLoad(UIKit::WebView& webView) {}
void CdAdView::webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) {}

void CdAdView::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                  const Foundation::URLResponsePtr& response)
{
}

void CdAdView::didReceiveData(const Foundation::URLConnectionPtr& connection, const Foundation::Data& data) {}
void CdAdView::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                const Foundation::ErrorPtr& error)
{
}
void CdAdView::didFinishLoading(const Foundation::URLConnectionPtr& connection) {}
