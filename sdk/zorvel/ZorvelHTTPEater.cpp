#include "sdk/zorvel/ZorvelHTTPEater.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/URLConnection.h"
#include "sdk/zorvel/ZorvelConnectionDelegate.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <chrono>

std::shared_ptr<ZorvelHTTPResponse>
ZorvelHTTPEater::sendMethod(const std::string& method, const std::optional<Foundation::URL>& url,
                            const std::optional<Foundation::Data>& body,
                            const std::optional<Foundation::Dictionary>& headerFields,
                            int32_t timeoutInterval)
{
    auto request = ZorvelHttpAsyncTask::makeRequest(method, url, body, headerFields, timeoutInterval);
    auto delegate = std::make_shared<ZorvelConnectionDelegate>();
    auto connection = Foundation::URLConnection::create(request, delegate, true);
    // The request's own time-out ends the load; the loop waits for that end.
    Foundation::RunLoop::current().runUntil([&] { return delegate->isDone(); },
                                            std::chrono::seconds(timeoutInterval + 5));
    if (!delegate->isDone() && connection)
        connection->cancel();
    auto response = delegate->constructResponse();
    ZorvelUtil::debugLog("Zorvel: HTTP Response[%@]", response);
    return response;
}

std::shared_ptr<ZorvelHTTPResponse> ZorvelHTTPEater::get(const std::string& url)
{
    return get(url, std::nullopt);
}

std::shared_ptr<ZorvelHTTPResponse>
ZorvelHTTPEater::get(const std::string& url, const std::optional<Foundation::Dictionary>& headerFields)
{
    return sendMethod("GET", Foundation::URL::fromString(url), std::nullopt, headerFields,
                      ZorvelHttpAsyncTask::DefaultTimeoutSeconds);
}

std::shared_ptr<ZorvelHTTPResponse> ZorvelHTTPEater::post(const std::string& url,
                                                          const std::optional<Foundation::Data>& body)
{
    return post(url, body, std::nullopt);
}

std::shared_ptr<ZorvelHTTPResponse>
ZorvelHTTPEater::post(const std::string& url, const std::optional<Foundation::Data>& body,
                      const std::optional<Foundation::Dictionary>& headerFields)
{
    return sendMethod("POST", Foundation::URL::fromString(url), body, headerFields,
                      ZorvelHttpAsyncTask::DefaultTimeoutSeconds);
}

std::string ZorvelHTTPEater::queryDictionaryToString(const Foundation::Dictionary& query)
{
    return ZorvelHttpAsyncTask::queryDictionaryToString(query);
}

std::optional<Foundation::URL> ZorvelHTTPEater::urlWithProtocol(const std::optional<std::string>& protocol,
                                                                const std::optional<std::string>& host,
                                                                int port,
                                                                const std::optional<std::string>& path,
                                                                const std::optional<Foundation::Value>& query)
{
    return ZorvelHttpAsyncTask::urlWithProtocol(protocol, host, port, path, query);
}
