#include "sdk/zorvelads/AdRequest.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdResponse.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelAdUtil.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <algorithm>

using ZorvelAdSchemas::Name;

namespace {

constexpr const char* ReportedIdFailure = "Unable to create AdReportedId datum structure: %s";
constexpr const char* LocationFailure = "Unable to create Location datum structure: %s";
constexpr const char* ContainerFailure = "Unable to create AdViewContainer datum structure: %s";
constexpr const char* TestAdsFailure = "Unable to create TestAds datum structure: %s";
constexpr const char* CapFailure = "Unable to create Frequency cap info datum structure: %s";
constexpr const char* RequestFailure = "Unable to create Ad Request datum structure: %s";

avro_schema_t subschema(const char* field)
{
    return avro_schema_get_subschema(ZorvelAdSchemas::schema(Name::AdRequest).get(), field);
}

Avro::Datum requestDatum(const AdRequest::Record& record, Avro::Builder& build)
{
    Avro::Datum request = build.record(ZorvelAdSchemas::schema(Name::AdRequest), RequestFailure);
    build.set(request, "apiKey", avro_string(record.apiKey.c_str()), RequestFailure);
    build.set(request, "agentVersion", avro_string(record.agentVersion.c_str()), RequestFailure);
    build.set(request, "adSpaceName", avro_string(record.adSpaceName.c_str()), RequestFailure);
    build.set(request, "sessionId", avro_int64(record.sessionId), RequestFailure);

    Avro::Datum reportedIds(avro_array(subschema("adReportedIds")));
    for (const auto& [type, identifier] : record.adReportedIds) {
        Avro::Datum reported = build.record(ZorvelAdSchemas::schema(Name::AdReportedId), ReportedIdFailure);
        build.set(reported, "type", avro_int32(type), ReportedIdFailure);
        build.set(reported, "id",
                  avro_bytes(reinterpret_cast<const char*>(identifier.bytes()), int64_t(identifier.length())),
                  ReportedIdFailure);
        build.append(reportedIds, avro_datum_incref(reported.get()), ReportedIdFailure);
    }
    build.setDatum(request, "adReportedIds", reportedIds, RequestFailure);

    Avro::Datum location = build.record(ZorvelAdSchemas::schema(Name::Location), LocationFailure);
    build.set(location, "lat", avro_float(record.lat), LocationFailure);
    build.set(location, "lon", avro_float(record.lon), LocationFailure);
    build.setDatum(request, "location", location, RequestFailure);

    build.set(request, "testDevice", avro_boolean(record.testDevice), RequestFailure);
    Avro::Datum bindings(avro_array(subschema("bindings")));
    for (int32_t binding : record.bindings)
        build.append(bindings, avro_int32(binding), RequestFailure);
    build.setDatum(request, "bindings", bindings, RequestFailure);

    Avro::Datum container = build.record(ZorvelAdSchemas::schema(Name::AdViewContainer), ContainerFailure);
    build.set(container, "viewWidth", avro_int32(record.viewWidth), ContainerFailure);
    build.set(container, "viewHeight", avro_int32(record.viewHeight), ContainerFailure);
    build.set(container, "screenWidth", avro_int32(record.screenWidth), ContainerFailure);
    build.set(container, "screenHeight", avro_int32(record.screenHeight), ContainerFailure);
    build.setDatum(request, "adViewContainer", container, RequestFailure);

    build.set(request, "locale", avro_string(record.locale.c_str()), RequestFailure);
    build.set(request, "timezone", avro_string(record.timezone.c_str()), RequestFailure);
    build.set(request, "osVersion", avro_string(record.osVersion.c_str()), RequestFailure);
    build.set(request, "devicePlatform", avro_string(record.devicePlatform.c_str()), RequestFailure);

    Avro::Datum testAds = build.record(ZorvelAdSchemas::schema(Name::TestAds), TestAdsFailure);
    build.set(testAds, "adspacePlacement", avro_int32(record.adspacePlacement), TestAdsFailure);
    build.setDatum(request, "testAds", testAds, RequestFailure);

    Avro::Datum keywords(avro_map(subschema("keywords")));
    for (const auto& [key, value] : record.keywords) {
        Avro::Datum text(avro_string(value.c_str()));
        if (!keywords || !text || avro_map_set(keywords.get(), key.c_str(), text.get()) != 0)
            build.fail(RequestFailure);
    }
    build.setDatum(request, "keywords", keywords, RequestFailure);
    build.set(request, "refresh", avro_boolean(record.refresh), RequestFailure);
    build.set(request, "canDoSKAppStore", avro_boolean(record.canDoSKAppStore), RequestFailure);
    build.set(request, "networkStatus", avro_int32(record.networkStatus), RequestFailure);

    Avro::Datum caps(avro_array(subschema("frequencyCapInfos")));
    for (const AdRequest::CapInfo& info : record.frequencyCapInfos) {
        Avro::Datum cap = build.record(ZorvelAdSchemas::schema(Name::FrequencyCapInfo), CapFailure);
        build.set(cap, "idHash", avro_string(info.idHash.c_str()), CapFailure);
        build.set(cap, "serveTime", avro_int64(info.serveTime), CapFailure);
        build.set(cap, "expirationTime", avro_int64(info.expirationTime), CapFailure);
        build.set(cap, "views", avro_int32(info.views), CapFailure);
        build.set(cap, "newCap", avro_int32(info.newCap), CapFailure);
        build.set(cap, "previousCap", avro_int32(info.previousCap), CapFailure);
        build.set(cap, "previousCapType", avro_int32(info.previousCapType), CapFailure);
        build.append(caps, avro_datum_incref(cap.get()), CapFailure);
    }
    build.setDatum(request, "frequencyCapInfos", caps, RequestFailure);
    return request;
}

int32_t truncated(double value)
{
    return int32_t(value);
}

int64_t integerOf(const std::optional<std::string>& text)
{
    return text ? Foundation::longLongValue(*text) : 0;
}

} // namespace

AdRequest::~AdRequest()
{
    std::vector<Running> running;
    {
        std::lock_guard lock(m_mutex);
        running.swap(m_runningTasks);
    }
    for (Running& each : running)
        each.task->cancelTask();
}

bool AdRequest::initSchema()
{
    if (m_schemaReady)
        return true;
    m_schemaReady =
        ZorvelAdSchemas::parseInOrder({{Name::AdRequest, "Unable to parse ad request schema"},
                                       {Name::AdReportedId, "Unable to parse zorvel id schema"},
                                       {Name::FrequencyCapInfo, "Unable to parse frequency cap info schema"},
                                       {Name::Location, "Unable to parse location schema"},
                                       {Name::AdViewContainer, "Unable to parse adviewContainer schema"},
                                       {Name::TestAds, "Unable to parse testAds schema"}},
                                      "Successfully parsed ad request schema");
    return m_schemaReady;
}

std::vector<std::pair<int32_t, Foundation::Data>> AdRequest::reportedIds()
{
    std::vector<std::pair<int32_t, Foundation::Data>> identifiers;
    for (const Foundation::Data& raw :
         ZorvelFieldLookup::getDataValuesForFieldType(ZorvelFieldLookup::Fids)) {
        size_t colon = raw.view().find(':');
        if (colon == std::string_view::npos || colon == 0)
            continue;
        identifiers.emplace_back(int32_t(Foundation::longLongValue(raw.view().substr(0, colon))),
                                 raw.subdata(colon + 1, raw.length() - colon - 1));
    }
    return identifiers;
}

AdRequest::Record AdRequest::recordForSpace(const std::string& space,
                                            const std::shared_ptr<UIKit::View>& viewContainer)
{
    using Lookup = ZorvelFieldLookup;
    auto field = [](int32_t number) {
        return Lookup::getStringValueForFieldType(number, false).value_or("");
    };
    std::shared_ptr<ZorvelAdSources> sources = ZorvelAdSources::current();
    Record record;
    record.apiKey = field(Lookup::Apik);
    record.agentVersion = field(Lookup::Av);
    record.adSpaceName = space;
    record.sessionId = integerOf(Lookup::getStringValueForFieldType(Lookup::Sid, false));
    record.adReportedIds = reportedIds();
    record.lat = Foundation::floatValue(field(Lookup::Lat));
    record.lon = Foundation::floatValue(field(Lookup::Lon));
    record.testDevice = Foundation::boolValue(field(Lookup::Tdv));
    record.bindings = {1, 2, 3, 4, 5};
    if (viewContainer) {
        record.viewWidth = truncated(viewContainer->bounds().size.width);
        record.viewHeight = truncated(viewContainer->bounds().size.height);
    }
    if (std::shared_ptr<UIKit::Screen> screen = UIKit::Screen::mainScreen()) {
        record.screenWidth = truncated(screen->bounds().size.width);
        record.screenHeight = truncated(screen->bounds().size.height);
    }
    record.adspacePlacement = sources->adSizeForTestAdSpace(space);
    for (const auto& [key, value] : sources->keywords())
        record.keywords.emplace_back(key, value.stringValue());
    record.refresh = space.empty();
    record.canDoSKAppStore = ZorvelAdUtil::canDoSKAppStore();
    record.networkStatus = ZorvelNetworkUtil::networkStatus();
    record.locale = field(Lookup::Loc);
    record.timezone = field(Lookup::Tz);
    record.osVersion = field(Lookup::Osv);
    record.devicePlatform = field(Lookup::Dpl);
    for (const std::shared_ptr<ZorvelFreqCapInfo>& info : sources->getAllFreqCapInfoObjects())
        if (info)
            record.frequencyCapInfos.push_back({info->idHash.value_or(""), info->serveTime,
                                                info->expirationTime, info->views, info->newCap,
                                                info->prevCap, info->prevCapType});
    return record;
}

void AdRequest::getAdRequestForSpace(const std::string& space,
                                     const std::shared_ptr<UIKit::View>& viewContainer,
                                     std::shared_ptr<ZorvelAdRequestDelegate> delegate,
                                     Foundation::Dictionary params)
{
    if (!initSchema())
        return;
    sendAdRequest(recordForSpace(space, viewContainer), std::move(delegate), std::move(params));
}

std::optional<Foundation::Data> AdRequest::encodeRecord(const Record& record)
{
    if (!initSchema())
        return std::nullopt;
    Avro::Builder build;
    Avro::Datum request = requestDatum(record, build);
    if (build.failure()) {
        ZorvelAdsLog::debug(build.failure(), Avro::lastError());
        return std::nullopt;
    }
    ZorvelAdsLog::debug("Successfully created ad request. Any errors? %s", Avro::lastError());
    ZorvelAdsLog::debug("Sending AdRequest....");
    Avro::EncodeReport report;
    std::optional<std::vector<uint8_t>> bytes =
        Avro::encode(ZorvelAdSchemas::schema(Name::AdRequest), request.get(), &report);
    if (!report.rendered) {
        ZorvelAdsLog::debug("Unable to get JSON from request");
        return std::nullopt;
    }
    ZorvelAdsLog::debug("Sending AdRequest of size %lu....", (unsigned long)report.jsonLength);
    if (!bytes) {
        ZorvelAdsLog::debug("Unable to validate= %s\n", report.error);
        return std::nullopt;
    }
    return Foundation::Data(std::move(*bytes));
}

void AdRequest::sendAdRequest(const Record& record, std::shared_ptr<ZorvelAdRequestDelegate> delegate,
                              Foundation::Dictionary params)
{
    std::optional<Foundation::Data> body = encodeRecord(record);
    if (!body)
        return;
    Foundation::Dictionary headers{
        {"content-type", "avro/binary"},
        {"accept", "avro/binary"},
        {"fm-checksum", Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(*body)))},
    };
    auto task = ZorvelHttpAsyncTask::sendMethod(
        "POST", Foundation::URL::fromString(ZorvelNetworkUtil::adServerUrl()), body, headers, TimeoutSeconds,
        self<AdRequest>(), false, AnswerBodyLimit);
    task->setTag("adRequest");
    {
        std::lock_guard lock(m_mutex);
        m_keepAlive = self<AdRequest>();
        m_runningTasks.push_back({task, std::move(delegate), std::move(params)});
    }
    Dispatch::Queue::main().async([task] { task->startInRunLoop(Foundation::RunLoop::main()); });
}

void AdRequest::unregisterTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_runningTasks, [&](const Running& running) { return running.task == task; });
}

size_t AdRequest::runningTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_runningTasks.size();
}

std::optional<AdRequest::Running> AdRequest::finish(const std::shared_ptr<ZorvelHttpAsyncTask>& task)
{
    std::lock_guard lock(m_mutex);
    std::optional<Running> found;
    auto at = std::find_if(m_runningTasks.begin(), m_runningTasks.end(),
                           [&](const Running& running) { return running.task == task; });
    if (at != m_runningTasks.end()) {
        found = std::move(*at);
        m_runningTasks.erase(at);
    }
    // The caller still holds the request through its delegate reference for this call.
    m_keepAlive.reset();
    return found;
}

void AdRequest::requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                               const std::shared_ptr<ZorvelHTTPResponse>&)
{
    auto hold = self<AdRequest>();
    std::optional<Running> running = finish(task);
    ZorvelAdsLog::debug("Could not connect to server");
    if (running && running->delegate)
        running->delegate->requestDidFail(running->params);
}

void AdRequest::requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                 const std::shared_ptr<ZorvelHTTPResponse>&)
{
    auto hold = self<AdRequest>();
    finish(task);
    ZorvelAdsLog::debug("AdRequest: Request was cancelled");
}

void AdRequest::requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                  const std::shared_ptr<ZorvelHTTPResponse>& response)
{
    auto hold = self<AdRequest>();
    std::optional<Running> running = finish(task);
    std::shared_ptr<ZorvelAdRequestDelegate> delegate = running ? running->delegate : nullptr;
    Foundation::Dictionary params = running ? running->params : Foundation::Dictionary();
    if (!response || !response->isSuccess()) {
        ZorvelAdsLog::debug("AdRequest: bad response from server");
        if (delegate)
            delegate->requestDidFail(params);
        return;
    }
    int64_t checksum = 0;
    if (response->headers())
        if (const Foundation::Value* header = response->headers()->find("fm-checksum"))
            checksum = Foundation::longLongValue(header->stringValue());
    const std::optional<Foundation::Data>& body = response->body();
    if (!body || body->empty())
        return;
    ZorvelAdsLog::debug("This is a ad response of len %d", int32_t(body->length()));
    if (uint32_t(checksum) == ZorvelUtil::dataChecksum(*body)) {
        std::optional<AdResponse::Units> units =
            std::make_shared<AdResponse>()->parseAdResponse(body->bytes(), body->length());
        if (delegate)
            delegate->requestSuccessful(units, params);
        return;
    }
    ZorvelAdsLog::debug(
        "AdRequst: Computed Checksum and Response checksum do not match. Not processing ad response.");
    if (delegate)
        delegate->requestDidFail(params);
}
