#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"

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
    const std::string space = m_adSpace;
    const bool takeover = activeFrameTakeover();
    const bool told = m_notificationFlag != 3;
    auto keep = self<ZorvelAd>();
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && told)
        delegate->spaceWillDismiss(space, takeover);
    removeTakeoverWindows();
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
    m_parentViewController = viewController;
    setParentView(viewController ? viewController->view() : nullptr);
}
