#include "sdk/hvx/HVXCustomEventRequest.h"

#include "sdk/hvx/HVXCustomEventExtras.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"

std::shared_ptr<HVXCustomEventRequest>
HVXCustomEventRequest::fromConnector(const HVXMAdNetworkConnector& connector,
                                     const std::optional<std::string>& label)
{
    auto request = std::make_shared<HVXCustomEventRequest>();
    request->m_userGender = connector.userGender();
    request->m_userBirthday = connector.userBirthday();
    request->m_userHasLocation = connector.userHasLocation();
    request->m_userLatitude = connector.userLatitude();
    request->m_userLongitude = connector.userLongitude();
    request->m_userLocationAccuracyInMeters = connector.userLocationAccuracyInMeters();
    request->m_userLocationDescription = connector.userLocationDescription();
    request->m_userKeywords = connector.userKeywords();
    if (label) {
        auto extras = std::dynamic_pointer_cast<HVXCustomEventExtras>(connector.networkExtras());
        if (extras)
            request->m_additionalParameters = extras->extrasForLabel(*label);
    }
    request->m_isTesting = connector.testMode();
    return request;
}
