// The properties a custom ad network is made with: the application's own properties object,
// answered through, with the SDK's fallbacks: the ad manager's root view controller when the
// application gives no view controller, and test ads on a test device whatever the
// application says.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/zorvelads/plugins/ZorvelCustomAdNetwork.h"

#include <memory>

class ZorvelCustomAdNetworkPropertiesInternal
    : public Foundation::Named<ZorvelCustomAdNetworkPropertiesInternal,
                               "ZorvelCustomAdNetworkPropertiesInternal">,
      public ZorvelCustomAdNetworkProperties {
public:
    explicit ZorvelCustomAdNetworkPropertiesInternal(
        std::shared_ptr<ZorvelCustomAdNetworkProperties> properties)
        : m_adNetworkProperties(std::move(properties))
    {
    }

    const std::shared_ptr<ZorvelCustomAdNetworkProperties>& adNetworkProperties() const
    {
        return m_adNetworkProperties;
    }

    std::optional<std::string> publisherId() override;
    std::optional<std::string> publisherIdExtended() override;
    bool testAdsEnabled() override;
    Foundation::Value targetData() override;
    bool implementsPublisherViewController() const override { return true; }
    std::shared_ptr<UIKit::ViewController> publisherViewController() override;

private:
    std::shared_ptr<ZorvelCustomAdNetworkProperties> m_adNetworkProperties;
};
