// The ad view's network frames (binding 4): the plug-in found for the frame's network, asked
// for an ad in the web view and told to show it, and what the plug-in reports back.
#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"

#include <utility>

bool ZorvelAd::displayNetworkFrame(Foundation::ErrorPtr* error)
{
    const std::string network = m_adFrame ? m_adFrame->content().value_or("") : "";
    const bool takeover = activeFrameTakeover();
    m_networkPlugin = ZorvelAdNetworkPluginManager::getPlugin(network, m_adSpace);
    std::shared_ptr<ZorvelAdError> failure;
    if (m_networkPlugin &&
        m_networkPlugin->adIsAvailable(m_adSpace, m_webView, ZorvelUtil::currentInterfaceOrientation())) {
        if (m_networkPlugin->getAdView(m_adSpace, m_webView, takeover, self<ZorvelAd>()))
            return true;
        failure = ZorvelAdError::adErrorWithCode(ZorvelAdError::AdNetworkFailed,
                                                 ZorvelAdError::AdNetworkFailedText);
    } else {
        ZorvelAdsLog::debug("ZorvelTavrin: No ad available for networkProvider [%@] for adSpace [%@]",
                            network, m_adSpace);
        failure =
            ZorvelAdError::adErrorWithCode(ZorvelAdError::NoAdNetwork, ZorvelAdError::AdNetworkFailedText);
    }
    const bool handled = processRenderFailure(failure, false);
    if (!handled && error)
        *error = failure;
    return handled;
}

void ZorvelAd::renderNetworkView()
{
    const bool takeover = activeFrameTakeover();
    if (m_networkPlugin)
        m_networkPlugin->renderAdView(m_adSpace, m_webView, takeover, self<ZorvelAd>());
    if (m_webView && !takeover)
        addSubview(m_webView);
}

void ZorvelAd::processRendered()
{
    if (m_webView && !activeFrameTakeover())
        addSubview(m_webView);
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("rendered", self<ZorvelAd>(),
                                     m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params);
}

void ZorvelAd::reportClick()
{
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceDidReceiveClick(m_adSpace);
}

void ZorvelAd::processClick()
{
    reportClick();
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("clicked", self<ZorvelAd>(),
                                     m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params);
}

bool ZorvelAd::processRenderFailure(const Foundation::ErrorPtr& error, bool sendReport)
{
    auto keep = self<ZorvelAd>();
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    Foundation::Dictionary params;
    params.set("maxAds", Foundation::Value(static_cast<int64_t>(
                             ZorvelAdOperations::current()->adUnitCountForSpace(m_adSpace))));
    bool answer = false;
    bool dropped = false;
    ZorvelEventController::fireEvent("renderFailed", keep, frame, params, [&](int32_t resultAction) {
        switch (resultAction) {
        case ZorvelAdAction::NotifyUser:
        case ZorvelAdAction::ProcessRedirect:
        case ZorvelAdAction::NextFrame:
        case ZorvelAdAction::DirectOpen:
            answer = true;
            break;
        case ZorvelAdAction::NextAdUnit: {
            answer = params.get("status").isString() && params.get("status").string() == "ok";
            if (answer) {
                Foundation::Dictionary verified;
                ZorvelEventController::fireEvent("urlVerified", keep, frame, verified);
            }
            dropped = true;
            break;
        }
        default:
            break;
        }
        return true;
    });
    if (dropped) {
        if (auto plugin = std::exchange(m_networkPlugin, nullptr))
            plugin->cleanupAdView(m_adSpace);
        ZorvelAdManager::instance()->removePendingAd(keep);
    }
    if (!answer) {
        removeTakeoverWindows();
        auto delegate = ZorvelAds::getAdDelegate();
        if (sendReport && delegate) {
            const std::string space = m_adSpace;
            if (adRendered())
                delegate->spaceDidFailToRender(space, error);
            else
                delegate->spaceDidFailToReceiveAd(space, error);
        }
    }
    return answer;
}

bool ZorvelAd::processAdNetworkErrorAfterAdRendered()
{
    auto keep = self<ZorvelAd>();
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("adClosed", keep,
                                     m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params);
    auto operations = ZorvelAdOperations::current();
    operations->deRegisterAdForSpace(m_adSpace);
    if (!activeFrameTakeover())
        operations->showNewAdForSpace(m_adSpace, parentView(), 3);
    return true;
}
