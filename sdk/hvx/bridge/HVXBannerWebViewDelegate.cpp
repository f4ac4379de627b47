#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"

#include "platform/foundation/String.h"
#include "platform/webkit/FrameHost.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/detail/HVXAppEventGMSGHandler.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/statistics/HVXTiming.h"

HVXBannerWebViewDelegate::HVXBannerWebViewDelegate(std::weak_ptr<HVXSlotInterface> slot)
    : m_slot(std::move(slot))
{
    if (opener())
        opener()->setSlot(m_slot);
    addGMSGHandler(Foundation::Object::create<HVXAppEventGMSGHandler>(m_slot));
}

bool HVXBannerWebViewDelegate::isClick(UIKit::WebViewNavigationType navigationType) const
{
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    if (!slot || slot->state() != HVXSlotInterface::StateReady)
        return false;
    if (HVXTiming::counter() - slot->timeLastLoaded() < MinimumClickDelay)
        return false;
    if (navigationType == UIKit::WebViewNavigationType::BackForward ||
        navigationType == UIKit::WebViewNavigationType::Reload)
        return false;
    std::shared_ptr<HVXWebView> webView = slot->webView();
    return webView && webView->hasTransientActivation();
}

bool HVXBannerWebViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& view,
                                                                 const Foundation::URLRequestPtr& request,
                                                                 UIKit::WebViewNavigationType navigationType)
{
    auto* webView = dynamic_cast<HVXWebView*>(&view);
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    if (!webView || !slot)
        return HVXWebViewDelegate::webViewShouldStartLoadWithRequest(view, request, navigationType);
    if (!slot->isInterstitial() && opener()) {
        opener()->setDelegateManager(slot->delegateManager());
        opener()->setViewController(webView->viewController());
    }
    if (!isClick(navigationType))
        return HVXWebViewDelegate::webViewShouldStartLoadWithRequest(view, request, navigationType);
    // The base policy makes an allowed http(s) URL the page URL; a click never loads, so the
    // page (and its entry in the ad URL stash, which its "mraid.js" request needs) stays.
    std::optional<Foundation::URL> pageURL = webView->url();
    const bool allowed = HVXWebViewDelegate::webViewShouldStartLoadWithRequest(view, request, navigationType);
    if (!allowed)
        return false;
    if (webView->url() != pageURL)
        webView->setURL(pageURL);
    click(*webView, *slot, *request->url(), pageURL);
    // A click never loads inside the ad.
    return false;
}

bool HVXBannerWebViewDelegate::loadsChildFramesWindow(HVXWebView& webView, const Foundation::URL& url)
{
    if (std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
        slot && isClick(UIKit::WebViewNavigationType::LinkClicked))
        click(webView, *slot, url, webView.url());
    return false;
}

void HVXBannerWebViewDelegate::click(HVXWebView& webView, HVXSlotInterface& slot, const Foundation::URL& url,
                                     const std::optional<Foundation::URL>& pageURL)
{
    if (!opener())
        return;
    opener()->setReferringURL(pageURL);
    Foundation::URL toOpen = url;
    if (std::shared_ptr<HVXSlotStatistics> stats = slot.slotStats())
        toOpen = stats->updateStatsAndReturnSpamClickURL(url);
    // The click takes the touch: the browser's opening does, else the count alone.
    if (Foundation::hasPrefix(Foundation::lowercase(url.scheme().value_or("")), "http"))
        opener()->openBrowserToURL(toOpen, slot.supportedOrientations());
    else
        webView.consumeTransientActivation("a click on " + url.absoluteString());
}

void HVXBannerWebViewDelegate::webViewDidFinishLoad(UIKit::WebView& view)
{
    HVXWebViewDelegate::webViewDidFinishLoad(view);
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    if (!slot || slot->state() != HVXSlotInterface::StateRendering)
        return;
    slot->setState(HVXSlotInterface::StateReady);
    view.setHidden(false);
    if (auto scroller = view.scrollView())
        scroller->setScrollsToTop(false);
    if (!slot->isInterstitial())
        HVXClickTrackerCollection::sharedInstance()->trackURLs(slot->pendingTrackingURLs());
    slot->didReceiveAd();
    if (std::shared_ptr<HVXSlotStatistics> stats = slot->slotStats()) {
        stats->endTimingNamed("prl");
        stats->startTimingNamed("ppcl", true);
    }
}

void HVXBannerWebViewDelegate::webViewDidFailLoadWithError(UIKit::WebView& view,
                                                           const Foundation::ErrorPtr& error)
{
    HVXWebViewDelegate::webViewDidFailLoadWithError(view, error);
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    if (!slot || slot->state() == HVXSlotInterface::StateReady)
        return;
    slot->setState(HVXSlotInterface::StateFailed);
    // A load a stop ended fails as the stopped page it is, not as the network's failure.
    std::optional<std::string> stopped = WebKit::pageStoppedReason(error);
    slot->didFailToReceiveAdWithError(
        stopped ? HVXRequestError::errorForStoppedPage(*stopped, slot->request())
                : HVXRequestError::errorWithCode(kHVXErrorNetworkError, slot->request()));
}

void HVXBannerWebViewDelegate::webViewDidStopPage(UIKit::WebView& view, const std::string& reason)
{
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    // Only while the ad is being rendered: a shown ad, or one that failed already, was told.
    if (!slot || slot->state() != HVXSlotInterface::StateRendering)
        return;
    slot->setState(HVXSlotInterface::StateFailed);
    slot->didFailToReceiveAdWithError(HVXRequestError::errorForStoppedPage(reason, slot->request()));
}
