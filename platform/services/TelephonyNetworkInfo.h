// The telephony framework's network information ("CTTelephonyNetworkInfo") and the carrier
// of the subscriber's cellular plan ("CTCarrier"). The carrier answers the device profile's
// carrier name; a device without cellular hardware (a profile without a carrier name) has no
// subscriber provider. A test may make the framework answer another name, or none.
//
//     auto carrier = CoreTelephony::TelephonyNetworkInfo::create()->subscriberCellularProvider();
//     std::string name = carrier ? carrier->carrierName().value_or("") : "";
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace CoreTelephony {

class Carrier : public Foundation::Named<Carrier, "CTCarrier"> {
public:
    explicit Carrier(std::optional<std::string> carrierName) : m_carrierName(std::move(carrierName)) {}
    // Nothing when the plan's carrier gives no name.
    const std::optional<std::string>& carrierName() const { return m_carrierName; }

private:
    std::optional<std::string> m_carrierName;
};

class TelephonyNetworkInfo : public Foundation::Named<TelephonyNetworkInfo, "CTTelephonyNetworkInfo"> {
public:
    static std::shared_ptr<TelephonyNetworkInfo> create();
    // The carrier of the profile (or of the test's override); nothing without cellular hardware.
    std::shared_ptr<Carrier> subscriberCellularProvider() const;

    // Tests: every later provider answers this (an empty optional inside: a carrier without a
    // name); reset() goes back to the profile.
    static void setCarrierNameOverride(std::optional<std::optional<std::string>> name);
    // How many network-information objects were made (the agent makes one per request on cellular).
    static size_t createdCount();
};

} // namespace CoreTelephony
