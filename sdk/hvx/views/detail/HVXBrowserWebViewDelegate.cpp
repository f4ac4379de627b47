#include "sdk/hvx/views/detail/HVXBrowserWebViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"

namespace {

// The statistics of the browser controller's slot (its "slot" property).
std::shared_ptr<HVXSlotStatistics> statisticsOf(const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (!controller)
        return nullptr;
    Foundation::Value slotValue = Runtime::valueForKey(*controller, "slot");
    auto slot = std::dynamic_pointer_cast<HVXSlotInterface>(slotValue.object());
    return slot ? slot->slotStats() : nullptr;
}

void refreshToolbar(const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (controller)
        Runtime::perform(*controller, "refreshToolbar");
}

} // namespace

std::shared_ptr<UIKit::ViewController>
HVXBrowserWebViewDelegate::browserControllerForWebView(UIKit::WebView& webView) const
{
    auto* browserView = dynamic_cast<HVXBrowserWebView*>(&webView);
    return browserView ? browserView->hvxBrowserController() : nullptr;
}

bool HVXBrowserWebViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                                  const Foundation::URLRequestPtr& request,
                                                                  UIKit::WebViewNavigationType navigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (HVXGMSGHandler::isGMSG(url)) {
        // Any website shows here: it speaks for nobody.
        webView.logPageLine(Foundation::format(
            "HVXBrowserWebViewDelegate: the browser honours no message (%@)", url->absoluteString()));
        return false;
    }
    auto controller = browserControllerForWebView(webView);
    if (url && (navigationType == UIKit::WebViewNavigationType::LinkClicked ||
                navigationType == UIKit::WebViewNavigationType::FormSubmitted)) {
        if (auto stats = statisticsOf(controller)) {
            std::string scheme = Foundation::lowercase(url->scheme().value_or(""));
            if (scheme == "http")
                stats->incrementPageNavigationCount();
            else if (scheme == "https")
                stats->incrementSSLPageNavigationCount();
        }
    }
    return HVXWebViewDelegate::webViewShouldStartLoadWithRequest(webView, request, navigationType);
}

void HVXBrowserWebViewDelegate::webViewDidStartLoad(UIKit::WebView& webView)
{
    auto controller = browserControllerForWebView(webView);
    if (auto stats = statisticsOf(controller); stats && !stats->timingNamed("plpl"))
        stats->startTimingNamed("plpl", true);
    HVXWebViewDelegate::webViewDidStartLoad(webView);
    refreshToolbar(controller);
}

void HVXBrowserWebViewDelegate::webViewDidFinishLoad(UIKit::WebView& webView)
{
    auto controller = browserControllerForWebView(webView);
    if (auto stats = statisticsOf(controller); stats && !stats->timingNamed("plpd")) {
        stats->endTimingNamed("plpl");
        stats->startTimingNamed("plpd", true);
    }
    HVXWebViewDelegate::webViewDidFinishLoad(webView);
    refreshToolbar(controller);
}

void HVXBrowserWebViewDelegate::webViewDidFailLoadWithError(UIKit::WebView& webView,
                                                            const Foundation::ErrorPtr& error)
{
    HVXWebViewDelegate::webViewDidFailLoadWithError(webView, error);
    refreshToolbar(browserControllerForWebView(webView));
}
