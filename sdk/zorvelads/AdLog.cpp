#include "platform/foundation/String.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogRequest.h"
#include "sdk/zorvelads/AdLogResponse.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

using ZorvelAdSchemas::Name;

namespace {

constexpr const char* LogReportedIdFailure = "Unable to create AdReportedId datum structure: %s";
constexpr const char* EventFailure = "Unable to create AdEvent datum structure: %s";
constexpr const char* LogFailure = "Unable to create AdLog datum structure: %s";
constexpr const char* LogRequestFailure = "Unable to create Ad Log Request datum structure: %s";

avro_schema_t logSubschema(Name record, const char* field)
{
    return avro_schema_get_subschema(ZorvelAdSchemas::schema(record).get(), field);
}

} // namespace

bool AdLogRequest::initSchema()
{
    if (!m_schemaReady)
        m_schemaReady =
            ZorvelAdSchemas::parseInOrder({{Name::SdkLogRequest, "Unable to parse ad log request schema"},
                                           {Name::SdkAdLog, "Unable to parse ad log schema"},
                                           {Name::SdkAdEvent, "Unable to parse ad event schema"},
                                           {Name::LogReportedId, "Unable to parse zorvel id schema"}},
                                          "Successfully parsed ad log request schema");
    return m_schemaReady;
}

std::optional<Foundation::Data> AdLogRequest::encodeRecord(const Record& record)
{
    if (!initSchema())
        return std::nullopt;
    Avro::Builder build;
    const Avro::Schema& requestSchema = ZorvelAdSchemas::schema(Name::SdkLogRequest);
    Avro::Datum request = build.record(requestSchema, LogRequestFailure);
    build.set(request, "apiKey", avro_string(record.apiKey.c_str()), LogRequestFailure);
    Avro::Datum identifiers = build.list(
        logSubschema(Name::SdkLogRequest, "adReportedIds"), record.adReportedIds,
        [&](const auto& identifier) {
            Avro::Datum reported =
                build.record(ZorvelAdSchemas::schema(Name::LogReportedId), LogReportedIdFailure);
            build.set(reported, "type", avro_int32(identifier.first), LogReportedIdFailure);
            build.set(reported, "id",
                      avro_bytes(reinterpret_cast<const char*>(identifier.second.bytes()),
                                 int64_t(identifier.second.length())),
                      LogReportedIdFailure);
            return reported ? avro_datum_incref(reported.get()) : nullptr;
        },
        LogReportedIdFailure);
    build.setDatum(request, "adReportedIds", identifiers, LogRequestFailure);
    Avro::Datum logs = build.list(
        logSubschema(Name::SdkLogRequest, "sdkAdLogs"), record.sdkAdLogs,
        [&](const Log& log) {
            Avro::Datum entry = build.record(ZorvelAdSchemas::schema(Name::SdkAdLog), LogFailure);
            build.set(entry, "sessionId", avro_int64(log.sessionId), LogFailure);
            build.set(entry, "adLogGUID", avro_string(log.adLogGUID.c_str()), LogFailure);
            Avro::Datum events = build.list(
                logSubschema(Name::SdkAdLog, "sdkAdEvents"), log.events,
                [&](const Event& event) {
                    Avro::Datum item = build.record(ZorvelAdSchemas::schema(Name::SdkAdEvent), EventFailure);
                    build.set(item, "type", avro_string(event.type.c_str()), EventFailure);
                    Avro::Datum params(avro_map(logSubschema(Name::SdkAdEvent, "params")));
                    for (const auto& [key, value] : event.params) {
                        Avro::Datum text(avro_string(value.c_str()));
                        if (!params || !text || avro_map_set(params.get(), key.c_str(), text.get()) != 0)
                            build.fail(EventFailure);
                    }
                    build.setDatum(item, "params", params, EventFailure);
                    build.set(item, "timeOffset", avro_int64(event.timeOffset), EventFailure);
                    return item ? avro_datum_incref(item.get()) : nullptr;
                },
                LogFailure);
            build.setDatum(entry, "sdkAdEvents", events, LogFailure);
            return entry ? avro_datum_incref(entry.get()) : nullptr;
        },
        LogRequestFailure);
    build.setDatum(request, "sdkAdLogs", logs, LogRequestFailure);
    build.set(request, "agentTimestamp", avro_int64(record.agentTimestamp), LogRequestFailure);
    build.set(request, "testDevice", avro_boolean(record.testDevice), LogRequestFailure);
    if (build.failure()) {
        ZorvelAdsLog::debug(build.failure(), Avro::lastError());
        return std::nullopt;
    }
    ZorvelAdsLog::debug("Successfully created ad log request. Any errors? %s", Avro::lastError());
    Avro::EncodeReport report;
    std::optional<std::vector<uint8_t>> bytes = Avro::encode(requestSchema, request.get(), &report);
    if (!bytes) {
        ZorvelAdsLog::debug("Unable to encode ad log request: %@", report.error);
        return std::nullopt;
    }
    return Foundation::Data(std::move(*bytes));
}

bool AdLogResponse::initSchema()
{
    if (!m_schemaReady)
        m_schemaReady =
            ZorvelAdSchemas::parseInOrder({{Name::SdkLogResponse, "Unable to parse ad log response schema"}},
                                          "Successfully parsed ad log response schema");
    return m_schemaReady;
}

bool AdLogResponse::parseAdLogResponse(const uint8_t* bytes, size_t size)
{
    if (!initSchema())
        return false;
    std::string error;
    Avro::Datum response = Avro::decode(ZorvelAdSchemas::schema(Name::SdkLogResponse), bytes, size, &error);
    if (!response) {
        ZorvelAdsLog::debug("Unable to decode ad log response: %@", error);
        return false;
    }
    const char* result = Avro::stringField(response.get(), "result");
    if (!result) {
        ZorvelAdsLog::debug("Result of adlog response is not present");
        return false;
    }
    m_result = result;
    m_errors.clear();
    if (avro_datum_t errors = Avro::field(response.get(), "errors"))
        for (avro_datum_t text : Avro::elements(errors)) {
            char* message = nullptr;
            if (text && is_avro_string(text) && avro_string_get(text, &message) == 0 && message) {
                ZorvelAdsLog::debug("Ad log server response error is [%s]", message);
                m_errors.emplace_back(message);
            }
        }
    return true;
}

bool AdLogResponse::isResultSuccess() const
{
    return Foundation::equalIgnoringCase(m_result, "success");
}
