#include "sdk/zorvel/ZorvelEnvelope.h"

#include "sdk/zorvel/ZorvelProtocolData.h"
#include "sdk/zorvel/ZorvelUtil.h"

using P = ZorvelProtocolData;

namespace ZorvelEnvelope {

std::string descriptionText(const Foundation::Value& value)
{
    if (const std::string* text = value.asString())
        return *text;
    return value.description();
}

Foundation::Data build(const ZorvelEnvelopeFacts& facts, const std::vector<Foundation::Data>& records)
{
    Foundation::Data out;
    P::appendUshort(FormatVersion, out);
    P::appendUshort(0, out);
    P::appendLong(facts.imageCacheTimestamp, out);
    P::appendUshort(uint16_t(facts.cachedImageIds.size()), out);
    for (int64_t id : facts.cachedImageIds) {
        P::appendByte(1, out);
        P::appendLong(id, out);
    }
    P::appendUshort(facts.tablet ? DeviceFamilyTablet : DeviceFamilyPhone, out);
    P::appendUshort(AgentVersion, out);
    P::appendTimestamp(facts.sentAt, out);
    P::appendString(facts.apiKey, out);
    P::appendString(facts.appVersion, out);

    uint16_t identifiers = uint16_t(facts.advertisingIdentifier.has_value()) +
                           uint16_t(facts.vendorIdentifier.has_value()) +
                           uint16_t(facts.macBasedUID.has_value()) + uint16_t(facts.macUID.has_value());
    P::appendUshort(identifiers, out);
    if (facts.advertisingIdentifier) {
        P::appendUshort(AdvertisingIdentifierKind, out);
        P::appendString(*facts.advertisingIdentifier, out);
    }
    if (facts.vendorIdentifier) {
        P::appendUshort(VendorIdentifierKind, out);
        P::appendString(*facts.vendorIdentifier, out);
    }
    if (facts.macBasedUID) {
        P::appendUshort(MacBasedIdentifierKind, out);
        P::appendShortData(*facts.macBasedUID, out);
    }
    if (facts.macUID) {
        P::appendUshort(MacIdentifierKind, out);
        P::appendShortData(*facts.macUID, out);
    }
    P::appendByte(0, out);
    P::appendTimestamp(facts.firstUse, out);
    P::appendTimestamp(facts.sessionStart, out);
    P::appendUshort(uint16_t(facts.deviceProperties.size()), out);
    for (const auto& [name, value] : facts.deviceProperties) {
        P::appendString(name, out);
        P::appendString(value, out);
    }
    P::appendUshort(0, out);
    P::appendBoolean(facts.pushToken.has_value(), out);
    if (facts.pushToken)
        P::appendString(*facts.pushToken, out);
    P::appendUshort(uint16_t(facts.launchOptions.size()), out);
    for (const auto& [key, value] : facts.launchOptions) {
        P::appendString(key, out);
        // A value that is no list counts as a list of itself.
        Foundation::Array elements = value.isArray() ? value.array() : Foundation::Array{value};
        P::appendUshort(uint16_t(elements.size()), out);
        for (const Foundation::Value& element : elements)
            P::appendString(descriptionText(element), out);
    }
    P::appendUshort(uint16_t(records.size()), out);
    for (const Foundation::Data& record : records)
        out.append(record);
    P::appendInt(int32_t(ZorvelUtil::dataChecksum(out)), out);
    return out;
}

} // namespace ZorvelEnvelope
