#include "sdk/zorvelads/ZorvelFieldLookup.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/uikit/Device.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <cmath>
#include <random>

namespace {

int64_t milliseconds(double seconds)
{
    return int64_t(std::trunc(seconds * 1000));
}

std::string lld(int64_t number)
{
    return Foundation::format("%lld", number);
}

std::optional<std::string> startMilliseconds()
{
    std::optional<Foundation::Date> start = ZorvelImpl::instance()->startTime();
    return start ? std::optional(lld(milliseconds(start->timeIntervalSince1970()))) : std::nullopt;
}

std::optional<std::string> sinceStartMilliseconds()
{
    std::optional<Foundation::Date> start = ZorvelImpl::instance()->startTime();
    return start ? std::optional(lld(milliseconds(Foundation::Clock::now() - start->timeIntervalSince1970())))
                 : std::nullopt;
}

int32_t randomNumber()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return int32_t(generator());
}

// "c_key=value&c_key2=value2", each key and value escaped on its own when asked.
std::string userCookies(bool encodeForUrl)
{
    std::string joined;
    for (const auto& [key, value] : ZorvelAdSources::current()->userCookies()) {
        std::string shownKey = encodeForUrl ? ZorvelUtil::encodeToPercentEscapeString(key) : key;
        std::string shownValue =
            encodeForUrl ? ZorvelUtil::encodeToPercentEscapeString(value.stringValue()) : value.stringValue();
        joined += Foundation::format(joined.empty() ? "c_%@=%@" : "&c_%@=%@", shownKey, shownValue);
    }
    return joined;
}

std::string deviceIdentifiers()
{
    std::string text;
    if (auto macBased = ZorvelUtil::getMACBasedUID())
        text += Foundation::format("%d:%@", 2, macBased->hexString());
    if (auto mac = ZorvelUtil::getMACUID())
        text.append(text.empty() ? "" : ",").append(Foundation::format("%d:%@", 4, mac->hexString()));
    return text;
}

std::optional<std::string> rawValue(int32_t field, const ZorvelFieldLookup::Subject& subject)
{
    using Lookup = ZorvelFieldLookup;
    const auto& adLog = subject.adLog;
    switch (field) {
    case Lookup::Fids:
        return deviceIdentifiers();
    case Lookup::Av:
        return ZorvelSession::getAgentVersion();
    case Lookup::Sid:
        return startMilliseconds();
    case Lookup::So:
        return sinceStartMilliseconds();
    case Lookup::Guid:
        return adLog ? adLog->guid : std::nullopt;
    case Lookup::Lid:
        return adLog ? std::optional(lld(adLog->logId)) : std::nullopt;
    case Lookup::Arsid:
        return adLog ? std::optional(lld(adLog->requestedSessionId)) : std::nullopt;
    case Lookup::Arso:
        return adLog ? std::optional(lld(
                           milliseconds(Foundation::Clock::now() - double(adLog->requestedSessionId / 1000))))
                     : std::nullopt;
    case Lookup::Ats:
        return lld(milliseconds(Foundation::Clock::now()));
    case Lookup::Apik:
        return ZorvelImpl::instance()->apiKey();
    case Lookup::Eso:
        return subject.eventSessionStartTimeOffset ? std::optional(lld(*subject.eventSessionStartTimeOffset))
                                                   : std::nullopt;
    case Lookup::Rand:
        return Foundation::format("%d", randomNumber());
    case Lookup::Lat:
        return Foundation::format("%f", ZorvelImpl::instance()->latitude());
    case Lookup::Lon:
        return Foundation::format("%f", ZorvelImpl::instance()->longitude());
    case Lookup::Acc:
        return Foundation::format("%f", ZorvelImpl::instance()->accuracy());
    case Lookup::Loc:
        return Foundation::Locale::currentLocaleIdentifier();
    case Lookup::Tz:
        return Foundation::TimeZone::local().name();
    case Lookup::G:
        return Foundation::format("%d", ZorvelImpl::instance()->gender());
    case Lookup::A: {
        std::optional<Foundation::Date> age = ZorvelImpl::instance()->age();
        return age ? std::optional(lld(milliseconds(age->timeIntervalSince1970()))) : std::nullopt;
    }
    case Lookup::Dpl:
        return ZorvelUtil::devicePlatform();
    case Lookup::Osv:
        return UIKit::Device::currentDevice()->systemVersion();
    case Lookup::Tdv:
        return std::string(ZorvelAdSources::current()->isTestDevice() ? "1" : "0");
    default:
        ZorvelAdsLog::debug("ZorvelFieldLookup: Unknown kAdField [%d]", field);
        return std::nullopt;
    }
}

} // namespace

const std::vector<std::string>& ZorvelFieldLookup::adFieldArrayInstance()
{
    static const std::vector<std::string> names = {
        "fids", "av",  "sid", "so",  "guid", "lid", "arsid", "arso", "ats", "apik", "hid", "eso",    "rand",
        "lat",  "lon", "acc", "loc", "tz",   "g",   "a",     "dpl",  "osv", "tdv",  "uc",  "unknown"};
    return names;
}

std::optional<std::string> ZorvelFieldLookup::adFieldEnumToString(int32_t field)
{
    const auto& names = adFieldArrayInstance();
    return field >= 0 && size_t(field) < names.size() ? std::optional(names[size_t(field)]) : std::nullopt;
}

int32_t ZorvelFieldLookup::adFieldStringToEnum(const std::optional<std::string>& key)
{
    const auto& names = adFieldArrayInstance();
    if (key)
        for (size_t index = 0; index < names.size(); ++index)
            if (names[index] == *key)
                return int32_t(index);
    return Unknown;
}

std::optional<std::string>
ZorvelFieldLookup::getStringValueForFieldType(int32_t field, const Subject& subject, bool encodeForUrl)
{
    // The cookies are escaped key by key and value by value, so the "&" and "=" between them stay.
    if (field == Uc)
        return userCookies(encodeForUrl);
    std::optional<std::string> value = rawValue(field, subject);
    if (value && encodeForUrl)
        return ZorvelUtil::encodeToPercentEscapeString(*value);
    return value;
}

std::optional<std::string> ZorvelFieldLookup::getStringValueForFieldType(int32_t field, bool encodeForUrl)
{
    return getStringValueForFieldType(field, Subject{}, encodeForUrl);
}

std::optional<std::string> ZorvelFieldLookup::getStringValueForField(const std::optional<std::string>& key,
                                                                     const Subject& subject,
                                                                     bool encodeForUrl)
{
    if (!key)
        return std::nullopt;
    return getStringValueForFieldType(adFieldStringToEnum(key), subject, encodeForUrl);
}

std::optional<std::string> ZorvelFieldLookup::getStringValueForField(const std::optional<std::string>& key,
                                                                     bool encodeForUrl)
{
    return getStringValueForField(key, Subject{}, encodeForUrl);
}

std::vector<Foundation::Data> ZorvelFieldLookup::getDataValuesForFieldType(int32_t field)
{
    std::vector<Foundation::Data> values;
    if (field != Fids) {
        ZorvelAdsLog::debug("ZorvelFieldLookup: Unknown kAdFieldRawData [%d]", field);
        return values;
    }
    for (auto [type, identifier] :
         {std::pair{"2:", ZorvelUtil::getMACBasedUID()}, {"4:", ZorvelUtil::getMACUID()}})
        if (identifier) {
            Foundation::Data value = Foundation::Data::fromString(type);
            value.append(*identifier);
            values.push_back(std::move(value));
        }
    return values;
}
