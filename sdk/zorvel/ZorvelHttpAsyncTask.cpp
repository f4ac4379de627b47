#include "sdk/zorvel/ZorvelHttpAsyncTask.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/network/URLConnection.h"
#include "sdk/zorvel/ZorvelConnectionDelegate.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"

#include <vector>

std::shared_ptr<Foundation::MutableURLRequest>
ZorvelHttpAsyncTask::makeRequest(const std::string& method, const std::optional<Foundation::URL>& url,
                                 const std::optional<Foundation::Data>& body,
                                 const std::optional<Foundation::Dictionary>& headerFields,
                                 int32_t timeoutInterval, uint64_t bodyLimit)
{
    constexpr auto policy = Foundation::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
    auto request = std::make_shared<Foundation::MutableURLRequest>(url, policy, double(timeoutInterval));
    if (headerFields)
        for (const auto& [field, value] : *headerFields)
            request->setValue(value.isString() ? value.string() : value.description(), field);
    request->setHTTPMethod(method);
    request->setHTTPBody(body);
    request->setCachePolicy(policy);
    request->setHTTPShouldHandleCookies(false);
    request->setBodyLimit(bodyLimit);
    request->setTotalTimeLimit(TotalTimeLimit);
    return request;
}

std::shared_ptr<ZorvelHttpAsyncTask> ZorvelHttpAsyncTask::sendMethod(
    const std::string& method, const std::optional<Foundation::URL>& url,
    const std::optional<Foundation::Data>& body, const std::optional<Foundation::Dictionary>& headerFields,
    int32_t timeoutInterval, std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate, bool startImmediately,
    uint64_t bodyLimit)
{
    auto request = makeRequest(method, url, body, headerFields, timeoutInterval, bodyLimit);
    auto task = std::make_shared<ZorvelHttpAsyncTask>();
    auto connectionDelegate = std::make_shared<ZorvelConnectionDelegate>(std::move(delegate), task);
    auto connection = Foundation::URLConnection::create(request, connectionDelegate, false);
    {
        std::lock_guard lock(task->m_mutex);
        task->m_connection = connection;
    }
    if (startImmediately)
        task->startInRunLoop(Foundation::RunLoop::main());
    return task;
}

std::shared_ptr<ZorvelHttpAsyncTask>
ZorvelHttpAsyncTask::get(const std::string& url, std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate)
{
    return get(url, std::nullopt, std::move(delegate));
}

std::shared_ptr<ZorvelHttpAsyncTask>
ZorvelHttpAsyncTask::get(const std::string& url, const std::optional<Foundation::Dictionary>& headerFields,
                         std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate)
{
    return sendMethod("GET", Foundation::URL::fromString(url), std::nullopt, headerFields,
                      DefaultTimeoutSeconds, std::move(delegate), true);
}

std::shared_ptr<ZorvelHttpAsyncTask>
ZorvelHttpAsyncTask::post(const std::string& url, const std::optional<Foundation::Data>& body,
                          std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate)
{
    return post(url, body, std::nullopt, std::move(delegate));
}

std::shared_ptr<ZorvelHttpAsyncTask>
ZorvelHttpAsyncTask::post(const std::string& url, const std::optional<Foundation::Data>& body,
                          const std::optional<Foundation::Dictionary>& headerFields,
                          std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate)
{
    return sendMethod("POST", Foundation::URL::fromString(url), body, headerFields, DefaultTimeoutSeconds,
                      std::move(delegate), true);
}

std::string ZorvelHttpAsyncTask::queryDictionaryToString(const Foundation::Dictionary& query)
{
    std::vector<std::string> pairs;
    for (const auto& [key, value] : query)
        pairs.push_back(Foundation::format("%@=%@", key, value));
    return Foundation::componentsJoinedByString(pairs, "&");
}

std::optional<Foundation::URL> ZorvelHttpAsyncTask::urlWithProtocol(
    const std::optional<std::string>& protocol, const std::optional<std::string>& host, int port,
    const std::optional<std::string>& path, const std::optional<Foundation::Value>& query)
{
    std::string text = Foundation::format("%@://", protocol.value_or("http"));
    if (host)
        text += *host;
    if (port != 0 && port != 80)
        text += Foundation::format(":%d", port);
    if (path)
        text += Foundation::format("/%@", *path);
    if (query) {
        std::string queryText = query->isDictionary() ? queryDictionaryToString(query->dictionary())
                                : query->isString()   ? query->string()
                                                      : query->description();
        text += Foundation::format("?%@", queryText);
    }
    return Foundation::URL::fromString(text);
}

ZorvelHttpAsyncTask::~ZorvelHttpAsyncTask() = default;

void ZorvelHttpAsyncTask::startInRunLoop(Foundation::RunLoop& loop)
{
    auto connection = this->connection();
    if (!connection)
        return;
    connection->scheduleInRunLoop(loop, Foundation::DefaultRunLoopMode);
    connection->start();
}

void ZorvelHttpAsyncTask::cancelTask()
{
    if (auto connection = this->connection())
        connection->cancel();
}

std::shared_ptr<Foundation::URLConnection> ZorvelHttpAsyncTask::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

std::optional<std::string> ZorvelHttpAsyncTask::tag() const
{
    std::lock_guard lock(m_mutex);
    return m_tag;
}

void ZorvelHttpAsyncTask::setTag(std::optional<std::string> tag)
{
    std::lock_guard lock(m_mutex);
    m_tag = std::move(tag);
}
