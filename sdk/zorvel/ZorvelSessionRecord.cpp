// The session's binary record and the report envelope (the record builders of ZorvelSession).
#include "sdk/zorvel/ZorvelSession.h"

#include "platform/foundation/String.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/zorvel/ZorvelImageCache.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelProtocolData.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <algorithm>
#include <cmath>

using Foundation::Array;
using Foundation::Data;
using Foundation::Value;
using P = ZorvelProtocolData;

namespace {

// One error entry; elements missing from a short entry are written empty, and its report is
// present only when the entry has all seven elements and a report of at least one byte.
void appendKeptError(const Array& entry, Data& out)
{
    auto element = [&](size_t index) -> const Value& {
        return index < entry.size() ? entry[index] : Value::null();
    };
    auto text = [](const Value& value) { return value.isString() ? value.string() : std::string(); };
    P::appendUshort(uint16_t(element(0).longLongValue()), out);
    P::appendTimestamp(element(1).isDate() ? std::optional(element(1).date()) : std::nullopt, out);
    P::appendString(text(element(2)), out);
    P::appendString(text(element(3)), out);
    P::appendString(text(element(4)), out);
    P::appendByte(int8_t(element(5).intValue()), out);
    const Value& report = element(6);
    bool present = entry.size() >= 7 && report.isData() && !report.data().empty();
    P::appendByte(present ? 1 : 0, out);
    if (present)
        P::appendLargeData(report.data(), out);
}

std::string screenDimension(double points)
{
    return std::to_string(int64_t(std::trunc(points)));
}

} // namespace

std::optional<Data> ZorvelSession::data() const
{
    if (m_malformed)
        return std::nullopt;
    for (const Value& entry : m_errors)
        if (!entry.isArray())
            return std::nullopt;

    Data out;
    P::appendUshort(uint16_t(m_serializationVersion), out);
    P::appendString(m_appVersion, out);
    P::appendTimestamp(m_startTime, out);
    P::appendLong(sessionLength(), out);
    P::appendLong(m_totalPauseIntervalMillis, out);
    P::appendString(m_locale, out);
    P::appendString(m_timeZone, out);
    P::appendByte(int8_t(ZorvelNetworkUtil::networkStatus()), out);
    P::appendString(userID(), out);
    P::appendBoolean(true, out);
    P::appendDouble(m_latitude, out);
    P::appendDouble(m_longitude, out);
    P::appendFloat(m_accuracy, out);
    P::appendInt(m_pageViewCount, out);
    // The two device flags stand for facts this platform has no counterpart of.
    P::appendByte(0, out);
    P::appendByte(0, out);
    P::appendByte(int8_t(m_gender), out);
    P::appendBoolean(m_age.has_value(), out);
    if (m_age)
        P::appendTimestamp(m_age, out);
    P::appendUshort(uint16_t(m_eventCounts.size()), out);
    for (const auto& [name, count] : m_eventCounts) {
        P::appendString(name, out);
        P::appendInt(count.intValue(), out);
    }
    P::appendUshort(uint16_t(m_eventLog.size()), out);
    for (const std::shared_ptr<ZorvelEvent>& event : m_eventLog)
        out.append(event->dataRelativeToSessionStart(m_startTime));
    P::appendBoolean(m_eventLogComplete, out);

    const bool crash = m_crashReportData.has_value();
    P::appendInt(m_totalErrorCount + (crash ? 1 : 0), out);
    P::appendUshort(uint16_t(m_errors.size() + (crash ? 1 : 0)), out);
    uint16_t highest = 0;
    for (const Value& entry : m_errors) {
        const Array& fields = entry.array();
        highest = std::max(highest, uint16_t(fields.empty() ? 0 : fields[0].longLongValue()));
        appendKeptError(fields, out);
    }
    if (crash) {
        P::appendUshort(uint16_t(highest + 1), out);
        P::appendTimestamp(Foundation::Date::now(), out);
        P::appendString("", out);
        P::appendString("", out);
        P::appendString("", out);
        P::appendByte(3, out);
        P::appendByte(1, out);
        P::appendLargeData(*m_crashReportData, out);
    }
    P::appendUshort(0, out);
    P::appendUshort(0, out);
    return out;
}

Data ZorvelSession::dataForSessions(const Array& sessions) const
{
    ZorvelEnvelopeFacts facts;
    if (std::shared_ptr<ZorvelImageCache> cache = ZorvelImageCache::instance()) {
        facts.imageCacheTimestamp = cache->cacheUpdateTimestamp();
        for (const std::string& id : cache->storedIds())
            facts.cachedImageIds.push_back(Value(id).longLongValue());
    }
    facts.tablet = ZorvelUtil::isIPad();
    facts.sentAt = Foundation::Date::now();
    facts.apiKey = m_apiKey;
    facts.appVersion = m_appVersion;
    facts.advertisingIdentifier = ZorvelUtil::getIdentifierForAdvertiser();
    facts.vendorIdentifier = ZorvelUtil::getIdentifierForVendor();
    facts.macBasedUID = ZorvelUtil::getMACBasedUID();
    facts.macUID = ZorvelUtil::getMACUID();
    facts.firstUse = initialTimestamp();
    facts.sessionStart = m_startTime;
    CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    facts.deviceProperties = {{"device.model.1", ZorvelUtil::devicePlatform()},
                              {"device.os.version", UIKit::Device::currentDevice()->systemVersion()},
                              {"scr.width", screenDimension(screen.size.width)},
                              {"scr.height", screenDimension(screen.size.height)}};
    facts.pushToken = m_pushToken;
    if (m_environment)
        facts.launchOptions = m_environment->launchOptions;

    std::vector<Data> records;
    for (const Value& element : sessions) {
        try {
            if (element.isData()) {
                records.push_back(element.data());
            } else if (auto session = element.objectAs<ZorvelSession>()) {
                if (std::optional<Data> record = session->data())
                    records.push_back(std::move(*record));
            }
        } catch (...) {
            ZorvelUtil::handleCurrentException();
        }
    }
    return ZorvelEnvelope::build(facts, records);
}
