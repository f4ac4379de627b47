// The class of every request: the location, the child-directed tag and the extras map, and
// the request-parameter dictionary (parameters) in the order the ad server reads it: device
// keys, adapters, version, network, test flags, targeting, statistics, analytics ids, the
// request signal and the publisher-provided identifier.
#pragma once

#include "sdk/hvx/HVXRequest.h"

#include <functional>

class HVXRequestPrivate : public Foundation::Named<HVXRequestPrivate, "HVXRequestPrivate", HVXRequest> {
public:
    HVXRequestPrivate();
    // Copies the source through the setters; the extras map and the keyword list are shared.
    explicit HVXRequestPrivate(const HVXRequestPrivate& source);

    // The request itself when it is one; nothing for another kind; a new one for none.
    static std::shared_ptr<HVXRequestPrivate>
    requestPrivateWithRequest(const std::shared_ptr<HVXRequest>& request);
    std::shared_ptr<HVXRequest> copy() const override;

    std::shared_ptr<HVXLocation> location() const { return m_location; }
    void setLocation(std::shared_ptr<HVXLocation> location) { m_location = std::move(location); }
    const std::optional<bool>& childDirectedTreatment() const { return m_childDirectedTreatment; }
    using ExtrasMap = std::map<std::string, std::shared_ptr<HVXAdNetworkExtras>>;
    std::shared_ptr<ExtrasMap> networkExtrasMap() const { return m_networkExtrasMap; }

    void setBirthdayWithMonth(int32_t month, int32_t day, int32_t year) override;
    void setLocationWithLatitude(float latitude, float longitude, float accuracy) override;
    void setLocationWithDescription(const std::string& text) override;
    void addKeyword(const std::string& keyword) override;
    void tagForChildDirectedTreatment(bool childDirected) override;
    void setAdditionalParameters(const std::optional<Foundation::Dictionary>& parameters) override;
    std::optional<Foundation::Dictionary> additionalParameters() const override;
    void registerAdNetworkExtras(const std::shared_ptr<HVXAdNetworkExtras>& extras) override;
    std::shared_ptr<HVXAdNetworkExtras> adNetworkExtrasFor(const std::string& className) const override;
    void removeAdNetworkExtrasFor(const std::string& className) override;

    Foundation::Dictionary parameters() const;
    std::optional<std::string> genderString() const;
    // "yyyyMMdd".
    std::optional<std::string> birthdayString() const;
    bool isATestDevice() const;
    // From the outside analytics library, which this system does not have: always nothing.
    std::optional<Foundation::Dictionary> analyticsIds() const;
    // At most one entry: the request signal.
    Foundation::Dictionary spamSignals() const;
    void addZIRParameters(Foundation::Dictionary& parameters) const;
    std::string description() const override;
    // 2 "pexora", 3 "diz", 1 "brisvane", else 0.
    static int requestTypeFromString(const std::string& text);

    // The names of the mediation adapters present (the mediation module installs its lookup).
    static void setAvailableAdapterNames(std::function<std::vector<std::string>()> provider);

private:
    std::shared_ptr<HVXLocation> m_location;
    std::optional<bool> m_childDirectedTreatment;
    std::shared_ptr<ExtrasMap> m_networkExtrasMap;
};
