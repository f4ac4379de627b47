#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelVideoPlayer.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <utility>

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

void ZorvelAd::notifyReadyForDisplay()
{
    if (m_isLoadingAdComponents)
        return;
    m_readyForDisplay = true;
    Dispatch::Queue::main().async(
        [ad = self<ZorvelAd>()] { ZorvelAdManager::instance()->adReadyForDisplay(ad); });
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

void ZorvelAd::videoDidFinish(const std::string& space)
{
    ZorvelAdsLog::always("Video Did finish. notifying brennix delegate");
    auto player = std::exchange(m_videoPlayer, nullptr);
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->videoDidFinish(space);
    endVideoTakeover(player);
}

void ZorvelAd::videoDidNotFinish(const std::string& space)
{
    ZorvelAdsLog::always("Video Did not finish. notifying brennix delegate");
    auto player = std::exchange(m_videoPlayer, nullptr);
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->videoDidNotFinish(space);
    endVideoTakeover(player);
}

void ZorvelAd::endVideoTakeover(const std::shared_ptr<ZorvelVideoPlayer>& player)
{
    // A full-screen video that ended has nothing left to show and no close control left over
    // it: unless its events moved the ad to another frame or took it down, its window goes, as
    // it does when the video is closed before it played.
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    if (!player || !frame || player->adFrame() != frame || frame->frameClosed() || !activeFrameTakeover())
        return;
    removeTakeoverWindows();
}
