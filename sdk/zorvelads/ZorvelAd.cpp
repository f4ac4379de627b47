#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"

#include <utility>

std::shared_ptr<ZorvelAd> ZorvelAd::initWithViewContainer(const std::shared_ptr<UIKit::View>& container,
                                                          const std::string& space)
{
    auto ad = std::make_shared<ZorvelAd>();
    ad->updateViewContainer(container);
    ad->setAdSpace(space);
    return ad;
}

int32_t ZorvelAd::getAdType(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    const int32_t binding = frame ? frame->binding() : 0;
    const bool takeover = frame && frame->adSpaceLayout() && frame->adSpaceLayout()->isTakeover();
    switch (binding) {
    case 1:
    case 2:
        return takeover ? 2 : 1;
    case 3:
        return takeover ? 3 : 4;
    case 4:
        return takeover ? 7 : 6;
    default:
        return takeover ? 5 : 4;
    }
}

void ZorvelAd::addAdUnit(const std::shared_ptr<ZorvelAdUnit>& unit)
{
    if (!unit)
        return;
    m_adUnits.push_back(unit);
    if (!m_activeAdUnit)
        m_activeAdUnit = unit;
}

bool ZorvelAd::isGuidActive(const std::optional<std::string>& guid) const
{
    if (!guid || guid->empty())
        return false;
    for (const auto& unit : m_adUnits) {
        std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
        if (frame && frame->adLogGUID() == guid)
            return true;
    }
    return false;
}

bool ZorvelAd::activeFrameTakeover() const
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    return frame && frame->adSpaceLayout() && frame->adSpaceLayout()->isTakeover();
}

bool ZorvelAd::prepareAdForDisplay(Foundation::ErrorPtr* error)
{
    (void)error;
    return false;
}

void ZorvelAd::notifyReadyForDisplay()
{
    if (m_isLoadingAdComponents)
        return;
    m_readyForDisplay = true;
    Dispatch::Queue::main().async(
        [ad = self<ZorvelAd>()] { ZorvelAdManager::instance()->adReadyForDisplay(ad); });
}

bool ZorvelAd::canBeRefreshed()
{
    return !activeFrameTakeover() && ZorvelUtil::theAppIsActive();
}

void ZorvelAd::removeAd()
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    if (frame) {
        if (frame->frameClosed())
            return;
        frame->setFrameClosed(true);
    }
    if (m_networkPlugin)
        m_networkPlugin->cleanupAdView(m_adSpace);
    const std::string space = m_adSpace;
    const bool takeover = activeFrameTakeover();
    const bool told = m_notificationFlag != 3;
    auto keep = self<ZorvelAd>();
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && told)
        delegate->spaceWillDismiss(space, takeover);
    removeFromSuperview();
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && told)
        delegate->spaceDidDismiss(space, takeover);
}

void ZorvelAd::showAlert(const std::string& message, const std::string& cancelButtonTitle,
                         const std::string& confirmButtonTitle)
{
    (void)message;
    (void)cancelButtonTitle;
    (void)confirmButtonTitle;
}

bool ZorvelAd::openUrlInNativeBrowser(const std::string& url)
{
    (void)url;
    return false;
}

void ZorvelAd::loadAdFrameWithDelay(int32_t delay, const std::string& frameOffset)
{
    (void)delay;
    (void)frameOffset;
}

bool ZorvelAd::loadAdFrame(const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::ErrorPtr* error)
{
    (void)frame;
    (void)error;
    return false;
}

std::vector<std::shared_ptr<ZorvelAdUnit>> ZorvelAd::appendAdUnits(int32_t minimum, int32_t maximum)
{
    std::optional<std::vector<std::shared_ptr<ZorvelAdUnit>>> units =
        ZorvelAdManager::instance()->fetchAdUnitsForSpace(m_adSpace, minimum, maximum);
    if (!units)
        return {};
    for (const auto& unit : *units)
        addAdUnit(unit);
    return *units;
}

void ZorvelAd::updateViewContainer(const std::shared_ptr<UIKit::ViewController>& viewController)
{
    setParentView(viewController ? viewController->view() : nullptr);
}

// Network frames.

void ZorvelAd::fireOnCurrentFrame(const std::string& event, Foundation::Dictionary& params,
                                  const std::function<void(int32_t resultAction)>& onResult)
{
    ZorvelEventController::fireEvent(
        event, self<ZorvelAd>(), m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params, onResult);
}

bool ZorvelAd::displayNetworkFrame(Foundation::ErrorPtr* error)
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    const std::string network = frame ? frame->content().value_or("") : "";
    const bool takeover = activeFrameTakeover();
    m_networkPlugin = ZorvelAdNetworkPluginManager::getPlugin(network, m_adSpace);
    std::shared_ptr<ZorvelAdError> failure;
    if (m_networkPlugin &&
        m_networkPlugin->adIsAvailable(m_adSpace, webView(), ZorvelUtil::currentInterfaceOrientation())) {
        if (m_networkPlugin->getAdView(m_adSpace, webView(), takeover, self<ZorvelAd>()))
            return true;
        failure = ZorvelAdError::adErrorWithCode(ZorvelAdError::AdNetworkFailed,
                                                 ZorvelAdError::AdNetworkFailedText);
    } else {
        ZorvelUtil::debugLog("ZorvelTavrin: No ad available for networkProvider [%@] for adSpace [%@]",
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
        m_networkPlugin->renderAdView(m_adSpace, webView(), takeover, self<ZorvelAd>());
    if (auto view = webView(); view && !takeover)
        addSubview(view);
}

void ZorvelAd::processRendered()
{
    if (auto view = webView(); view && !activeFrameTakeover())
        addSubview(view);
    Foundation::Dictionary params;
    fireOnCurrentFrame(ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::Rendered), params);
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
    fireOnCurrentFrame(ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::Clicked), params);
}

bool ZorvelAd::processRenderFailure(const Foundation::ErrorPtr& error, bool sendReport)
{
    auto keep = self<ZorvelAd>();
    Foundation::Dictionary params;
    params.set("maxAds", Foundation::Value(static_cast<int64_t>(
                             ZorvelAdOperations::current()->adUnitCountForSpace(m_adSpace))));
    bool answer = false;
    bool dropped = false;
    fireOnCurrentFrame(
        ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::RenderFailed), params, [&](int32_t resultAction) {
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
                    fireOnCurrentFrame(ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::UrlVerified),
                                       verified);
                }
                dropped = true;
                break;
            }
            default:
                break;
            }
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
    fireOnCurrentFrame(ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::AdClosed), params);
    auto operations = ZorvelAdOperations::current();
    operations->deRegisterAdForSpace(m_adSpace);
    if (!activeFrameTakeover())
        operations->showNewAdForSpace(m_adSpace, parentView(), 3);
    return true;
}

void ZorvelAd::prepareView()
{
    if (adRendered()) {
        renderView();
        return;
    }
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    if (frame && frame->binding() == 4)
        prepareNetworkView();
}

void ZorvelAd::externalAdDidClose()
{
    Foundation::Dictionary params;
    bool showsOther = false;
    fireOnCurrentFrame(ZorvelAdEvent::adEventEnumToString(ZorvelAdEvent::AdWillClose), params,
                       [&](int32_t resultAction) {
                           showsOther = showsOther || resultAction == ZorvelAdAction::NotifyUser ||
                                        resultAction == ZorvelAdAction::NextFrame ||
                                        resultAction == ZorvelAdAction::NextAdUnit;
                       });
    if (!showsOther)
        removeTakeoverWindows();
}

void ZorvelAd::removeTakeoverWindows()
{
    const int32_t type = getAdType(m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr);
    if (type != 6 && type != 7)
        processCollapseAction();
    if (activeFrameTakeover()) {
        const std::string space = m_adSpace;
        ZorvelAdManager::instance()->removePendingAd(self<ZorvelAd>());
        ZorvelAdOperations::current()->deRegisterAdForSpace(space);
    }
}
