// The report envelope: one upload's body. It describes the device, the application and the
// sending session, carries any number of session records back to back, and ends with the
// CRC-32 of everything before it. The sending session gathers the facts at the moment it
// builds the envelope (ZorvelSession::dataForSessions); this module only lays them out, so
// the layout can be checked against byte tables worked out by hand.
//
//     ZorvelEnvelopeFacts facts = ...;               // read now
//     Foundation::Data body = ZorvelEnvelope::build(facts, records);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ZorvelEnvelopeFacts {
    // The image cache's time and stored identifiers; nothing in this system creates one.
    int64_t imageCacheTimestamp = 0;
    std::vector<int64_t> cachedImageIds;
    bool tablet = false;
    std::optional<Foundation::Date> sentAt;
    std::string apiKey;
    std::string appVersion;
    // Each identifier is written (and counted) only when present.
    std::optional<std::string> advertisingIdentifier;
    std::optional<std::string> vendorIdentifier;
    std::optional<Foundation::Data> macBasedUID;
    std::optional<Foundation::Data> macUID;
    std::optional<Foundation::Date> firstUse;
    std::optional<Foundation::Date> sessionStart;
    // "device.model.1", "device.os.version", "scr.width", "scr.height", in this order.
    std::vector<std::pair<std::string, std::string>> deviceProperties;
    std::optional<std::string> pushToken;
    // Each key's value is a list whose elements are written as description texts.
    Foundation::Dictionary launchOptions;
};

namespace ZorvelEnvelope {

constexpr uint16_t FormatVersion = 26;
constexpr uint16_t AgentVersion = 115;
// Identifier kinds, written before each identifier.
constexpr uint16_t AdvertisingIdentifierKind = 7;
constexpr uint16_t VendorIdentifierKind = 6;
constexpr uint16_t MacBasedIdentifierKind = 2;
constexpr uint16_t MacIdentifierKind = 4;
constexpr uint16_t DeviceFamilyTablet = 8;
constexpr uint16_t DeviceFamilyPhone = 2;

// The whole envelope with its checksum; the records go in as they are, in order.
Foundation::Data build(const ZorvelEnvelopeFacts& facts, const std::vector<Foundation::Data>& records);

// The description text of a parameter value or launch-option element: a text is itself.
std::string descriptionText(const Foundation::Value& value);

} // namespace ZorvelEnvelope
