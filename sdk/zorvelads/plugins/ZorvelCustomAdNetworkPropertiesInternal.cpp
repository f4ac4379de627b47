#include "sdk/zorvelads/plugins/ZorvelCustomAdNetworkPropertiesInternal.h"

#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"

std::optional<std::string> ZorvelCustomAdNetworkPropertiesInternal::publisherId()
{
    return m_adNetworkProperties ? m_adNetworkProperties->publisherId() : std::nullopt;
}

std::optional<std::string> ZorvelCustomAdNetworkPropertiesInternal::publisherIdExtended()
{
    return m_adNetworkProperties ? m_adNetworkProperties->publisherIdExtended() : std::nullopt;
}

bool ZorvelCustomAdNetworkPropertiesInternal::testAdsEnabled()
{
    if (m_adNetworkProperties && m_adNetworkProperties->testAdsEnabled())
        return true;
    return ZorvelAds::isTestDevice();
}

Foundation::Value ZorvelCustomAdNetworkPropertiesInternal::targetData()
{
    return m_adNetworkProperties ? m_adNetworkProperties->targetData() : Foundation::Value();
}

std::shared_ptr<UIKit::ViewController> ZorvelCustomAdNetworkPropertiesInternal::publisherViewController()
{
    if (m_adNetworkProperties && m_adNetworkProperties->implementsPublisherViewController())
        return m_adNetworkProperties->publisherViewController();
    return ZorvelAdManager::instance()->getRvc();
}
