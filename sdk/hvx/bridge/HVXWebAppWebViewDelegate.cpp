#include "sdk/hvx/bridge/HVXWebAppWebViewDelegate.h"

#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/detail/HVXAppEventGMSGHandler.h"
#include "sdk/hvx/bridge/detail/HVXWebAppGMSGHandler.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"

namespace {

std::shared_ptr<HVXSlotStatistics> statisticsOf(const std::weak_ptr<HVXWebAppDelegateHost>& host)
{
    auto companion = host.lock();
    auto slot = companion ? companion->slot() : nullptr;
    return slot ? slot->slotStats() : nullptr;
}

} // namespace

HVXWebAppWebViewDelegate::HVXWebAppWebViewDelegate(std::weak_ptr<HVXWebAppDelegateHost> webAppPrivate)
    : m_webAppPrivate(std::move(webAppPrivate))
{
    addGMSGHandler(Foundation::Object::create<HVXWebAppGMSGHandler>());
    if (auto companion = m_webAppPrivate.lock())
        if (auto interstitialSlot = companion->interstitialSlot())
            addGMSGHandler(Foundation::Object::create<HVXAppEventGMSGHandler>(interstitialSlot));
}

void HVXWebAppWebViewDelegate::setPendingOnShow(bool pending)
{
    m_pendingOnShow = pending;
    auto companion = m_webAppPrivate.lock();
    auto webView = companion ? companion->webView() : nullptr;
    if (webView && webView->didReceiveLoadEvent())
        postOnShowEvent();
}

void HVXWebAppWebViewDelegate::postOnShowEvent()
{
    if (!m_pendingOnShow || m_calledOnShow)
        return;
    auto companion = m_webAppPrivate.lock();
    if (auto webView = companion ? companion->webView() : nullptr)
        webView->notifyOfSdkEvent("onshow");
    m_pendingOnShow = false;
    m_calledOnShow = true;
}

void HVXWebAppWebViewDelegate::webViewDidStartLoad(UIKit::WebView& webView)
{
    if (auto stats = statisticsOf(m_webAppPrivate); stats && !stats->timingNamed("plpl"))
        stats->startTimingNamed("plpl", true);
    HVXWebViewDelegate::webViewDidStartLoad(webView);
}

void HVXWebAppWebViewDelegate::webViewDidFinishLoad(UIKit::WebView& webView)
{
    if (auto stats = statisticsOf(m_webAppPrivate); stats && !stats->timingNamed("plpd")) {
        stats->endTimingNamed("plpl");
        stats->startTimingNamed("plpd", true);
    }
    HVXWebViewDelegate::webViewDidFinishLoad(webView);
    postOnShowEvent();
}
