// The targeting a custom event is handed, taken from the connector when the event is asked:
// gender, birthday, location (shared only when the server allowed it), keywords, the
// application's extras for the event's label, and whether this is a test request.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXMAdNetworkConnector;

class HVXCustomEventRequest : public Foundation::Named<HVXCustomEventRequest, "HVXCustomEventRequest"> {
public:
    // The snapshot; `label` selects the application's HVXCustomEventExtras entry.
    static std::shared_ptr<HVXCustomEventRequest> fromConnector(const HVXMAdNetworkConnector& connector,
                                                                const std::optional<std::string>& label);

    int32_t userGender() const { return m_userGender; }
    const std::optional<Foundation::Date>& userBirthday() const { return m_userBirthday; }
    bool userHasLocation() const { return m_userHasLocation; }
    float userLatitude() const { return m_userLatitude; }
    float userLongitude() const { return m_userLongitude; }
    float userLocationAccuracyInMeters() const { return m_userLocationAccuracyInMeters; }
    const std::optional<std::string>& userLocationDescription() const { return m_userLocationDescription; }
    const std::shared_ptr<std::vector<std::string>>& userKeywords() const { return m_userKeywords; }
    // Nothing when the request has no label or the application registered no extras for it.
    const Foundation::Value& additionalParameters() const { return m_additionalParameters; }
    bool isTesting() const { return m_isTesting; }

private:
    int32_t m_userGender = 0;
    std::optional<Foundation::Date> m_userBirthday;
    bool m_userHasLocation = false;
    float m_userLatitude = 0;
    float m_userLongitude = 0;
    float m_userLocationAccuracyInMeters = 0;
    std::optional<std::string> m_userLocationDescription;
    std::shared_ptr<std::vector<std::string>> m_userKeywords;
    Foundation::Value m_additionalParameters;
    bool m_isTesting = false;
};
