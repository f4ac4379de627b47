// Extra request parameters for the SDK's own network, sent as "extras".
#pragma once

#include "platform/foundation/Value.h"
#include "sdk/hvx/HVXAdNetworkExtras.h"

#include <optional>

class HVXPexoraExtras : public Foundation::Named<HVXPexoraExtras, "HVXPexoraExtras">,
                        public HVXAdNetworkExtras {
public:
    std::string_view extrasClassName() const override { return className(); }
    const std::optional<Foundation::Dictionary>& additionalParameters() const
    {
        return m_additionalParameters;
    }
    void setAdditionalParameters(std::optional<Foundation::Dictionary> parameters)
    {
        m_additionalParameters = std::move(parameters);
    }

private:
    std::optional<Foundation::Dictionary> m_additionalParameters;
};
