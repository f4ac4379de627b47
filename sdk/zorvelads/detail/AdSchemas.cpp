#include "sdk/zorvelads/detail/AdSchemas.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <map>
#include <mutex>

namespace ZorvelAdSchemas {

namespace {

const std::string Namespace = "com.zorvel.adServer.networking.protocol.v5";
const std::string LogNamespace = "com.zorvel.adServer.networking.protocol.v1";

std::string field(const std::string& name, const std::string& type, const std::string& defaultValue = {})
{
    return "{\"name\":\"" + name + "\",\"type\":" + type +
           (defaultValue.empty() ? "" : ",\"default\":" + defaultValue) + "}";
}

std::string record(const std::string& name, std::initializer_list<std::string> fields,
                   const std::string& space = Namespace)
{
    std::string text =
        "{\"type\":\"record\",\"name\":\"" + name + "\",\"namespace\":\"" + space + "\",\"fields\":[";
    bool first = true;
    for (const std::string& each : fields) {
        text += (first ? "" : ",") + each;
        first = false;
    }
    return text + "]}";
}

std::string arrayOf(const std::string& items)
{
    return "{\"type\":\"array\",\"items\":" + items + "}";
}

const std::string String = "\"string\"", Int = "\"int\"", Long = "\"long\"", Float = "\"float\"",
                  Boolean = "\"boolean\"", Bytes = "\"bytes\"";

std::string make(Name name)
{
    switch (name) {
    case Name::AdReportedId:
        return record("AdReportedId", {field("type", Int), field("id", Bytes)});
    case Name::Location:
        return record("Location", {field("lat", Float, "0.0"), field("lon", Float, "0.0")});
    case Name::AdViewContainer:
        return record("AdViewContainer", {field("viewWidth", Int, "0"), field("viewHeight", Int, "0"),
                                          field("screenWidth", Int, "0"), field("screenHeight", Int, "0")});
    case Name::TestAds:
        return record("TestAds", {field("adspacePlacement", Int, "0")});
    case Name::FrequencyCapInfo:
        return record("FrequencyCapInfo",
                      {field("idHash", String, "null"), field("serveTime", Long),
                       field("expirationTime", Long), field("views", Int), field("newCap", Int),
                       field("previousCap", Int), field("previousCapType", Int)});
    case Name::AdRequest:
        return record(
            "AdRequest",
            {field("apiKey", String), field("agentVersion", String, "null"), field("adSpaceName", String),
             field("sessionId", Long), field("adReportedIds", arrayOf(make(Name::AdReportedId))),
             field("location", make(Name::Location), "null"), field("testDevice", Boolean, "false"),
             field("bindings", arrayOf(Int)), field("adViewContainer", make(Name::AdViewContainer), "null"),
             field("locale", String, "null"), field("timezone", String, "null"),
             field("osVersion", String, "null"), field("devicePlatform", String, "null"),
             field("testAds", make(Name::TestAds), "null"),
             field("keywords", "{\"type\":\"map\",\"values\":\"string\"}", "[]"),
             field("refresh", Boolean, "false"), field("canDoSKAppStore", Boolean, "false"),
             field("networkStatus", Int, "1"),
             field("frequencyCapInfos", arrayOf(make(Name::FrequencyCapInfo)))});
    case Name::AdSpaceLayout:
        return record("AdSpaceLayout", {field("adWidth", Int), field("adHeight", Int), field("fix", String),
                                        field("format", String), field("alignment", String)});
    case Name::Callback:
        return record("Callback", {field("event", String), field("actions", arrayOf(String))});
    case Name::AdFrame:
        return record("AdFrame",
                      {field("binding", Int), field("display", String), field("content", String),
                       field("adSpaceLayout", make(Name::AdSpaceLayout)),
                       field("callbacks", arrayOf(make(Name::Callback))), field("adGuid", String)});
    case Name::AdUnit:
        return record("AdUnit",
                      {field("adSpace", String), field("expiration", Long),
                       field("adFrames", arrayOf(make(Name::AdFrame))), field("combinable", Int, "0"),
                       field("groupId", String), field("idHash", String, "null"), field("serveTime", Long),
                       field("newCap", Int, "-1"), field("previousCap", Int, "-1"),
                       field("previousCapType", Int, "0"), field("expirationTime", Long)});
    case Name::AdResponse:
        return record("AdResponse", {field("adUnits", arrayOf(make(Name::AdUnit))),
                                     field("errors", arrayOf(String), "[]")});
    case Name::LogReportedId:
        return record("AdReportedId", {field("type", Int), field("id", Bytes)}, LogNamespace);
    case Name::SdkAdEvent:
        return record("SdkAdEvent",
                      {field("type", String), field("params", "{\"type\":\"map\",\"values\":\"string\"}"),
                       field("timeOffset", Long)},
                      LogNamespace);
    case Name::SdkAdLog:
        return record("SdkAdLog",
                      {field("sessionId", Long), field("adLogGUID", String),
                       field("sdkAdEvents", arrayOf(make(Name::SdkAdEvent)))},
                      LogNamespace);
    case Name::SdkLogRequest:
        return record("SdkLogRequest",
                      {field("apiKey", String), field("adReportedIds", arrayOf(make(Name::LogReportedId))),
                       field("sdkAdLogs", arrayOf(make(Name::SdkAdLog))), field("agentTimestamp", Long),
                       field("testDevice", Boolean, "false")},
                      LogNamespace);
    case Name::SdkLogResponse:
        return record("SdkLogResponse", {field("result", String), field("errors", arrayOf(String))},
                      LogNamespace);
    }
    return {};
}

struct Parsed {
    std::mutex mutex;
    std::map<Name, std::string> texts;
    std::map<Name, Avro::Schema> schemas;
};

Parsed& parsed()
{
    static Foundation::NoDestructor<Parsed> instance;
    return *instance;
}

} // namespace

const std::string& text(Name name)
{
    Parsed& all = parsed();
    std::lock_guard lock(all.mutex);
    auto found = all.texts.find(name);
    if (found == all.texts.end())
        found = all.texts.emplace(name, make(name)).first;
    return found->second;
}

const Avro::Schema& schema(Name name)
{
    const std::string& json = text(name);
    Parsed& all = parsed();
    std::lock_guard lock(all.mutex);
    auto found = all.schemas.find(name);
    if (found == all.schemas.end())
        found = all.schemas.emplace(name, Avro::Schema::parse(json)).first;
    return found->second;
}

bool parseInOrder(std::initializer_list<std::pair<Name, const char*>> order, const char* success)
{
    for (const auto& [name, failure] : order)
        if (!schema(name)) {
            ZorvelAdsLog::debug("%s", failure);
            return false;
        }
    ZorvelAdsLog::debug("%s", success);
    return true;
}

} // namespace ZorvelAdSchemas
