// The agent's two exchanges with its collector: connect (identity and device in, data token,
// cross-process id and settings out) and the request both documents travel in.
#include "sdk/drovane/DrovaneAgentInternal.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Device.h"
#include "sdk/drovane/DVJSON.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVReachability.h"
#include "sdk/drovane/detail/AgentProcessState.h"
#include "sdk/drovane/detail/CollectorExchange.h"

#include <zlib.h>

using Drovane::detail::agentProcessState;

namespace Drovane::detail {

std::optional<Foundation::Data> deflateDocument(const Foundation::Data& input)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    constexpr size_t Step = 16384;
    Foundation::Data output;
    output.setLength(Step);
    stream.next_in = const_cast<Bytef*>(input.bytes());
    stream.avail_in = uInt(input.length());
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out >= output.length())
            output.setLength(output.length() + Step);
        stream.next_out = output.mutableBytes() + stream.total_out;
        stream.avail_out = uInt(output.length() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    }
    output.setLength(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

Exchange sendExchange(const std::shared_ptr<Foundation::MutableURLRequest>& request)
{
    Exchange exchange;
    DVTimer timer;
    Foundation::URLResponsePtr response;
    auto body = Foundation::URLConnection::sendSynchronousRequest(request, &response, &exchange.error);
    timer.stopTimer();
    exchange.milliseconds = float(timer.timeElapsedInMilliSeconds());
    // A load that failed after its answer began (a body past the limit, a time-out) is a
    // transport error like any other: its answer does not count.
    if (!exchange.error)
        exchange.response = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    exchange.body = body.value_or(Foundation::Data());
    if (!exchange.response && !exchange.error)
        exchange.error = Foundation::Error::create(Foundation::URLErrorDomain, -1011);
    return exchange;
}

} // namespace Drovane::detail

namespace {

// The settings of a connect answer, as they are read when a key is missing or no number.
Foundation::Value answerNumber(const Foundation::Dictionary& state, const char* key,
                               Foundation::Value fallback)
{
    const Foundation::Value& value = state[key];
    return value.answersNumericValue() ? value : fallback;
}

Foundation::Value headerFieldsValue(const Foundation::MutableURLRequest& request)
{
    return request.allHTTPHeaderFields();
}

} // namespace

std::string DrovaneAgentInternal::getFullCollectorAddress(const std::string& host) const
{
    return Foundation::format("http%@://%@/mobile/v%d", m_useSSL ? "s" : "", host, ProtocolVersion);
}

std::string DrovaneAgentInternal::collectorHostName() const
{
    auto url = Foundation::URL::fromString(collectorAddress());
    return url ? url->host().value_or("") : std::string();
}

std::shared_ptr<Foundation::MutableURLRequest>
DrovaneAgentInternal::prepareJSONRequestForUrl(const std::string& address, const Foundation::Data& postData,
                                               const Foundation::Value& serverTimestamp) const
{
    auto url = Foundation::URL::fromString(address);
    if (!url) {
        DVLog(2, "-[DrovaneAgentInternal prepareJSONRequestForUrl:withPostData:andServerTimestamp:]",
              Foundation::format("Unexpected error creating a NSURL from %@", address));
        return nullptr;
    }
    auto request = Foundation::MutableURLRequest::create(*url);
    request->setHTTPMethod("POST");
    request->setBodyLimit(CollectorAnswerLimit);
    request->setTotalTimeLimit(CollectorExchangeTimeLimit);
    request->setValue(m_appToken, "X-App-License-Key");
    std::string encoding = "identity";
    Foundation::Data body = postData;
    if (postData.length() > CompressionThreshold) {
        if (auto deflated = Drovane::detail::deflateDocument(postData)) {
            body = std::move(*deflated);
            encoding = "deflate";
        }
    }
    request->setHTTPBody(body);
    request->setValue("application/json", "Content-Type");
    request->setValue(encoding, "Content-Encoding");
    if (serverTimestamp.answersNumericValue() && serverTimestamp.unsignedLongLongValue() != 0)
        request->setValue(Foundation::format("%ld", long(serverTimestamp.longLongValue())),
                          "X-Drovane-Connect-Time");
    return request;
}

std::optional<Foundation::Array> DrovaneAgentInternal::applicationInfo()
{
    auto& state = agentProcessState();
    std::unique_lock lock(state.mutex);
    if (!state.displayName || !state.shortVersion || !state.bundleIdentifier) {
        auto bundle = Foundation::Bundle::mainBundle();
        state.displayName = bundle->objectForInfoDictionaryKey("CFBundleDisplayName").optionalString();
        state.shortVersion =
            bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").optionalString();
        state.bundleIdentifier = bundle->objectForInfoDictionaryKey("CFBundleIdentifier").optionalString();
    }
    if (state.bundleIdOverride && !state.bundleIdOverride->empty())
        state.bundleIdentifier = state.bundleIdOverride;
    if (!state.displayName && state.nameOverride)
        state.displayName = state.nameOverride;
    if ((!state.shortVersion || state.shortVersion->empty()) && state.versionOverride)
        state.shortVersion = state.versionOverride;
    if (!state.bundleIdentifier) {
        lock.unlock();
        DVLog(
            1, "-[DrovaneAgentInternal applicationInfo]",
            "ERROR: Please set a Bundle Identifier (CFBundleIdentifier) in your Info.plist, shutting down!");
        std::lock_guard dataLock(m_dataLock);
        m_enabled = false;
        m_applicationInfoFailed = true;
        return std::nullopt;
    }
    if (!state.displayName || state.displayName->empty()) {
        DVLog(
            2, "-[DrovaneAgentInternal applicationInfo]",
            "You have not set a Bundle display name (CFBundleDisplayName) in your Info.plist, using 'None'");
        state.displayName = "None";
    }
    if (!state.shortVersion || state.shortVersion->empty()) {
        DVLog(2, "-[DrovaneAgentInternal applicationInfo]",
              "You have not set a Bundle versions string, short (CFBundleShortVersionString) in your "
              "Info.plist, "
              "using '0'");
        state.shortVersion.emplace("0");
    }
    return Foundation::Array{*state.displayName, *state.shortVersion, *state.bundleIdentifier};
}

Foundation::Array DrovaneAgentInternal::immutableDeviceInfo() const
{
    return Foundation::Array{"iOS",
                             UIKit::Device::currentDevice()->systemVersion(),
                             DrovaneInternalUtils::deviceModel(),
                             "iOSAgent",
                             DrovaneInternalUtils::agentVersion(),
                             DrovaneInternalUtils::deviceId()};
}

Foundation::Array DrovaneAgentInternal::deviceInfo() const
{
    Foundation::Array info = immutableDeviceInfo();
    std::lock_guard lock(m_dataLock);
    info.emplace_back(m_locatedCountry && !m_locatedCountry->empty() ? *m_locatedCountry : std::string());
    info.emplace_back(m_locatedRegion && !m_locatedRegion->empty() ? *m_locatedRegion : std::string());
    info.emplace_back("Apple");
    info.emplace_back(Foundation::Dictionary());
    return info;
}

std::optional<std::string> DrovaneAgentInternal::applicationDeviceIdentityAsString()
{
    auto application = applicationInfo();
    if (!application)
        return std::nullopt;
    auto json =
        DVJSON::dataWithJSONObject(Foundation::Array{*application, immutableDeviceInfo()}, 0, nullptr);
    if (!json)
        return std::nullopt;
    // Decoded as ASCII: a text with other characters has no identity, and the agent then
    // connects afresh at every launch.
    for (uint8_t byte : json->storage())
        if (byte > 0x7f)
            return std::nullopt;
    return json->toString();
}

void DrovaneAgentInternal::connect()
{
    std::weak_ptr<DrovaneAgentInternal> weak = weakSelf<DrovaneAgentInternal>();
    auto attempt = [weak] {
        auto agent = weak.lock();
        if (!agent)
            return;
        auto reachability = DVReachability::reachabilityWithHostName(agent->collectorHostName());
        if (DVReachability::statusOf(reachability) == DVNotReachable)
            return;
        agent->connectSync();
    };
    if (isTestMode())
        attempt();
    else
        Dispatch::Queue::global().async(attempt);
}

std::optional<DrovaneConnectInfo> DrovaneAgentInternal::connectSync()
{
    {
        std::lock_guard lock(m_dataLock);
        if (!m_dataToken.isNull() && m_crossProcessId)
            return DrovaneConnectInfo{m_dataToken, m_serverTimestamp};
        if (m_isConnecting) {
            DVLog(4, "-[DrovaneAgentInternal connectSync]", "concurrent entry into connectSync, ignoring");
            return std::nullopt;
        }
        m_isConnecting = true;
    }
    auto finish = [this](std::optional<DrovaneConnectInfo> info) {
        std::lock_guard lock(m_dataLock);
        m_isConnecting = false;
        return info;
    };
    Foundation::ErrorPtr error;
    auto application = applicationInfo();
    std::optional<Foundation::Data> document;
    if (application)
        document = DVJSON::dataWithJSONObject(Foundation::Array{*application, deviceInfo()}, 0, &error);
    if (!document) {
        DVLog(1, "-[DrovaneAgentInternal connectSync]",
              Foundation::format("Unable to serialize data to JSON. %@",
                                 error ? Foundation::Value(error->userInfo()) : Foundation::Value()));
        return finish(std::nullopt);
    }
    auto request =
        prepareJSONRequestForUrl(Foundation::format("%@/connect", collectorAddress()), *document, {});
    if (!request)
        return finish(std::nullopt);
    Drovane::detail::Exchange exchange = Drovane::detail::sendExchange(request);
    if (!exchange.response) {
        m_supportability.addConnectWithCallTime(exchange.milliseconds, exchange.error);
        DVLog(1, "-[DrovaneAgentInternal connectSync]",
              Foundation::format("Connect Error %@", exchange.error->description()));
        return finish(std::nullopt);
    }
    int status = exchange.response->statusCode();
    m_supportability.addConnectWithCallTime(exchange.milliseconds, uint32_t(status));
    Foundation::Value responseHeaders = exchange.response->allHeaderFields();
    if (status == 200) {
        auto answer = DVJSON::JSONObjectWithData(exchange.body, 0, nullptr);
        if (answer && answer->isDictionary()) {
            if (auto info = setState(answer->dictionary()))
                return finish(info);
            logExchangeFailure(
                "setState: failed\nrequest headers: %@\nbody: %@\nresponse headers: %@\nbody: %@", *request,
                *document, responseHeaders, exchange.body, 1);
        } else {
            logExchangeFailure(
                "Expected connectData to be an NSDictionary\nrequest headers: %@\nbody: %@\nresponse "
                "headers: %@\nbody: %@",
                *request, *document, responseHeaders, exchange.body, 1);
        }
    } else {
        logExchangeFailure(
            "Error connecting to collector: status code %d\nrequest headers: %@\nbody: %@\nresponse "
            "headers: %@\nbody: %@",
            *request, *document, responseHeaders, exchange.body, 2, status);
    }
    return finish(std::nullopt);
}

void DrovaneAgentInternal::logExchangeFailure(const char* format,
                                              const Foundation::MutableURLRequest& request,
                                              const Foundation::Data& body, const Foundation::Value& response,
                                              const Foundation::Data& answer, uint32_t level, int status)
{
    Foundation::Value headers = headerFieldsValue(request);
    std::string text =
        level == 2 ? Foundation::format(format, status, headers, body.toString(), response, answer.toString())
                   : Foundation::format(format, headers, body.toString(), response, answer.toString());
    DVLog(level, "-[DrovaneAgentInternal connectSync]", text);
}

std::optional<DrovaneConnectInfo> DrovaneAgentInternal::setState(const Foundation::Dictionary& state)
{
    DVLog(4, "-[DrovaneAgentInternal setState:]",
          Foundation::format("setState: %@", Foundation::Value(state)));
    if (state["data_token"].isNull()) {
        DVLog(1, "-[DrovaneAgentInternal setState:]", "Expected state to contain a data token");
        return std::nullopt;
    }
    const Foundation::Value& crossProcess = state["cross_process_id"];
    if (crossProcess.isNull() || crossProcess.stringValue().empty()) {
        DVLog(1, "-[DrovaneAgentInternal setState:]", "Expected state to contain a cross-process id");
        return std::nullopt;
    }
    bool restartTimer = false;
    DrovaneConnectInfo info;
    {
        std::lock_guard lock(m_dataLock);
        Foundation::Value dataToken = state["data_token"];
        std::string crossProcessId = crossProcess.stringValue();
        Foundation::Value serverTimestamp = answerNumber(state, "server_timestamp", 0);
        Foundation::Value period = answerNumber(state, "data_report_period", 60);
        Foundation::Value transactionCount = answerNumber(state, "report_max_transaction_count", 30);
        Foundation::Value transactionAge = answerNumber(state, "report_max_transaction_age", 600);
        bool collectErrors = state["collect_network_errors"].boolValue();
        // Missing limits stay without a value (read as 0), unlike the start-up defaults.
        Foundation::Value errorLimit = state["error_limit"];
        Foundation::Value responseBodyLimit = state["response_body_limit"];
        Foundation::Value stackTraceLimit = state["stack_trace_limit"];

        auto defaults = Foundation::UserDefaults::standardUserDefaults();
        auto store = [&](const char* key, const Foundation::Value& value) {
            if (value.isNull())
                defaults->removeObjectForKey(key);
            else
                defaults->setObject(value, key);
        };
        auto identity = applicationDeviceIdentityAsString();
        store("DrovaneApplicationIdentifier", identity ? Foundation::Value(*identity) : Foundation::Value());
        store("DrovaneApplicationToken", m_appToken);
        store("DrovaneDataToken", dataToken);
        store("DrovaneCrossProcessId", crossProcessId);
        store("DrovaneServerTimestamp", serverTimestamp);
        store("DrovaneHarvestInterval", period);
        store("DrovaneHarvestTransactionCount", transactionCount);
        store("DrovaneHarvestTransactionAge", transactionAge);
        store("DrovaneCollectNetworkErrors", collectErrors);
        store("DrovaneErrorLimit", errorLimit);
        store("DrovaneResponseBodyLimit", responseBodyLimit);
        store("DrovaneStackTraceLimit", stackTraceLimit);
        defaults->synchronize();

        setCrossProcessId(crossProcessId);
        m_dataToken = dataToken;
        m_serverTimestamp = serverTimestamp;
        m_harvestTransactionCount = transactionCount;
        m_harvestTransactionAge = transactionAge;
        m_collectNetworkErrors = collectErrors;
        m_errorLimit = errorLimit;
        m_responseBodyLimit = responseBodyLimit;
        m_stackTraceLimit = stackTraceLimit;
        if (period.floatValue() != m_harvestInterval.floatValue()) {
            m_harvestInterval = period;
            restartTimer = true;
        }
        info = {m_dataToken, m_serverTimestamp};
    }
    if (restartTimer)
        startHarvestTimer();
    return info;
}
