#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/uikit/ViewController.h"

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
    if (!guid || !m_activeAdUnit)
        return false;
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit->curAdFrame();
    return frame && frame->adLogGUID() == guid;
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
    (void)minimum;
    (void)maximum;
    return {};
}

void ZorvelAd::updateViewContainer(const std::shared_ptr<UIKit::ViewController>& viewController)
{
    setParentView(viewController ? viewController->view() : nullptr);
}
