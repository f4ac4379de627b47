// What the application hands a banner view or an interstitial: targeting (gender, birthday,
// location, keywords, child-directed treatment), test devices and per-network extras. Every
// request is an HVXRequestPrivate (request() makes one), which builds the request parameters
// the core script turns into the ad URL. A copy shares the extras map and the keyword list
// with its source, as the slot's kept copy does.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAdNetworkExtras;
class HVXLocation;

class HVXRequest : public Foundation::Named<HVXRequest, "HVXRequest"> {
public:
    // A new request without targeting (an HVXRequestPrivate).
    static std::shared_ptr<HVXRequest> request();
    virtual std::shared_ptr<HVXRequest> copy() const = 0;

    bool isTesting() const { return m_testing; }
    void setTesting(bool testing) { m_testing = testing; }
    const std::optional<Foundation::Dictionary>& mediationExtras() const { return m_mediationExtras; }
    // Ignored: mediation extras are never sent.
    virtual void setMediationExtras(const std::optional<Foundation::Dictionary>&) {}
    const std::vector<std::string>& testDevices() const { return m_testDevices; }
    void setTestDevices(std::vector<std::string> devices) { m_testDevices = std::move(devices); }
    // 0 not given, 1 male, 2 female.
    int32_t gender() const { return m_gender; }
    void setGender(int32_t gender) { m_gender = gender; }
    const std::optional<Foundation::Date>& birthday() const { return m_birthday; }
    void setBirthday(std::optional<Foundation::Date> birthday) { m_birthday = birthday; }
    std::shared_ptr<std::vector<std::string>> keywords() const { return m_keywords; }
    void setKeywords(std::shared_ptr<std::vector<std::string>> keywords) { m_keywords = std::move(keywords); }

    virtual void setBirthdayWithMonth(int32_t month, int32_t day, int32_t year) = 0;
    virtual void setLocationWithLatitude(float latitude, float longitude, float accuracy) = 0;
    virtual void setLocationWithDescription(const std::string& text) = 0;
    virtual void addKeyword(const std::string& keyword) = 0;
    virtual void tagForChildDirectedTreatment(bool childDirected) = 0;
    virtual void setAdditionalParameters(const std::optional<Foundation::Dictionary>& parameters) = 0;
    virtual std::optional<Foundation::Dictionary> additionalParameters() const = 0;
    virtual void registerAdNetworkExtras(const std::shared_ptr<HVXAdNetworkExtras>& extras) = 0;
    virtual std::shared_ptr<HVXAdNetworkExtras> adNetworkExtrasFor(const std::string& className) const = 0;
    virtual void removeAdNetworkExtrasFor(const std::string& className) = 0;

    // "dudo-sdk-i-v6.6.0", "+0", "" and "dudo-sdk-i-v6.6.0+0".
    static std::string sdkVersion();
    static std::string sdkVersionMetadata();
    static std::string sdkVersionIdentifiers();
    static std::string extendedSDKVersionNumber();

protected:
    bool m_testing = false;
    std::optional<Foundation::Dictionary> m_mediationExtras;
    std::vector<std::string> m_testDevices;
    int32_t m_gender = 0;
    std::optional<Foundation::Date> m_birthday;
    std::shared_ptr<std::vector<std::string>> m_keywords;
};
