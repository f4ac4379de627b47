#include "sdk/drovane/DVURLProtocol.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/drovane/DVDelegateProxy.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVURLConnection.h"
#include "sdk/drovane/DrovaneAgentInternal.h"

#include <algorithm>
#include <exception>

using Foundation::URLConnectionPtr;
using Foundation::URLRequestPtr;

namespace {

constexpr const char* DrovaneIdHeader = "X-Drovane-ID";
constexpr const char* LicenseKeyHeader = "X-App-License-Key";

std::string urlText(const std::optional<Foundation::URL>& url)
{
    return url ? url->absoluteStringWithoutUserInfo() : std::string("(null)");
}

std::shared_ptr<DVDelegateProxy> delegateTracker(const Foundation::URLRequest& request)
{
    return Foundation::URLProtocol::propertyForKey(DVURLProtocol::DelegateTrackerKey, request)
        .objectAs<DVDelegateProxy>();
}

} // namespace

DVURLProtocol::DVURLProtocol(Foundation::URLRequestPtr request,
                             Foundation::CachedURLResponsePtr cachedResponse,
                             std::shared_ptr<Foundation::URLProtocolClient> client)
    : Named(std::move(request), std::move(cachedResponse), std::move(client))
{
}

void DVURLProtocol::registerWithURLLoading()
{
    Foundation::URLProtocol::registerClass(Foundation::URLProtocol::classOf<DVURLProtocol>("DVURLProtocol"));
}

void DVURLProtocol::unregisterFromURLLoading()
{
    Foundation::URLProtocol::unregisterClass(
        Foundation::URLProtocol::classOf<DVURLProtocol>("DVURLProtocol"));
}

bool DVURLProtocol::isSupportedScheme(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return false;
    const auto& scheme = url->scheme();
    return scheme && (*scheme == "http" || *scheme == "https");
}

bool DVURLProtocol::isInstrumentedRequest(const Foundation::URLRequest& request)
{
    return request.valueForHTTPHeaderField(DrovaneIdHeader).has_value();
}

bool DVURLProtocol::isDrovaneServiceRequest(const Foundation::URLRequest& request)
{
    return request.valueForHTTPHeaderField(LicenseKeyHeader).has_value();
}

bool DVURLProtocol::canInitWithRequest(const URLRequestPtr& request)
{
    constexpr const char* Method = "+[DVURLProtocol canInitWithRequest:]";
    if (!request)
        return false;
    auto url = request->url();
    auto agent = DrovaneAgentInternal::sharedInstance();
    if (!agent || !agent->enabled() || !agent->crossProcessId()) {
        DVLog(8, Method, Foundation::format("Agent is not enabled, passing on %@", urlText(url)));
        return false;
    }
    if (!isSupportedScheme(url)) {
        DVLog(8, Method, Foundation::format("Unsupported schema, passing on %@", urlText(url)));
        return false;
    }
    if (isInstrumentedRequest(*request)) {
        DVLog(8, Method, Foundation::format("Already instrumented %@", urlText(url)));
        return false;
    }
    if (isDrovaneServiceRequest(*request)) {
        DVLog(8, Method, Foundation::format("Passing on Drovane service request %@", urlText(url)));
        return false;
    }
    agent->captureStackTraceForURL(*url);
    DVLog(8, Method, Foundation::format("Instrumenting request %@", urlText(url)));
    return true;
}

URLRequestPtr DVURLProtocol::canonicalRequestForRequest(const URLRequestPtr& request)
{
    auto copy = request->mutableCopy();
    if (!Foundation::URLProtocol::propertyForKey(DelegateTrackerKey, *copy).isNull())
        Foundation::URLProtocol::removePropertyForKey(DelegateTrackerKey, *copy);
    if (!copy->valueForHTTPHeaderField(DrovaneIdHeader)) {
        auto agent = DrovaneAgentInternal::sharedInstance();
        if (auto crossProcessId = agent ? agent->crossProcessId() : std::nullopt)
            copy->setValue(*crossProcessId, DrovaneIdHeader);
    }
    return copy;
}

Foundation::MutableURLRequestPtr DVURLProtocol::makeMutable(const URLRequestPtr& request) const
{
    if (request->isMutable())
        return std::static_pointer_cast<Foundation::MutableURLRequest>(request);
    return request->mutableCopy();
}

void DVURLProtocol::startLoading()
{
    auto agent = DrovaneAgentInternal::sharedInstance();
    uint64_t limit = agent ? uint64_t(std::max<int64_t>(0, agent->responseBodyLimit().integerValue())) : 1024;
    auto data = std::make_shared<Foundation::Data>();
    data->reserve(size_t(limit));
    {
        std::lock_guard lock(m_mutex);
        m_timer = std::make_shared<DVTimer>();
        m_bytesReceived = 0;
        m_bytesSent = 0;
        m_responseData = data;
    }
    auto inner = makeMutable(request());
    if (auto crossProcessId = agent ? agent->crossProcessId() : std::nullopt)
        inner->setValue(*crossProcessId, DrovaneIdHeader);
    auto connection = DVURLConnection::connectionWithRequest(inner, self<DVURLProtocol>());
    std::lock_guard lock(m_mutex);
    m_connection = connection;
}

void DVURLProtocol::stopLoading()
{
    std::shared_ptr<DVURLConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = m_connection;
    }
    if (connection)
        connection->cancel();
}

std::string DVURLProtocol::innerURLText() const
{
    std::shared_ptr<DVURLConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = m_connection;
    }
    auto inner = connection ? connection->connection() : nullptr;
    auto current = inner ? inner->currentRequest() : nullptr;
    return urlText(current ? current->url() : request()->url());
}

URLRequestPtr DVURLProtocol::willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                             const Foundation::URLResponsePtr& redirectResponse)
{
    if (!redirectResponse || !redirectResponse->url())
        return request;
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(redirectResponse);
    DVLog(8, "-[DVURLProtocol connection:willSendRequest:redirectResponse:]",
          Foundation::format(
              "redirected %@ == %d ==> %@", redirectResponse->url()->absoluteStringWithoutUserInfo(),
              http ? http->statusCode() : 0, urlText(request ? request->url() : std::nullopt)));
    if (auto client = this->client())
        client->wasRedirectedToRequest(*this, request, redirectResponse);
    // The client decides whether to follow; the inner connection does not.
    return nullptr;
}

void DVURLProtocol::didReceiveResponse(const URLConnectionPtr&, const Foundation::URLResponsePtr& response)
{
    DVLog(8, "-[DVURLProtocol connection:didReceiveResponse:]",
          Foundation::format("connection:didReceiveResponse: for %@", innerURLText()));
    {
        std::lock_guard lock(m_mutex);
        m_response = response;
    }
    if (auto client = this->client())
        client->didReceiveResponse(*this, response, Foundation::URLCacheStoragePolicy::Allowed);
}

void DVURLProtocol::didReceiveData(const URLConnectionPtr&, const Foundation::Data& data)
{
    DVLog(8, "-[DVURLProtocol connection:didReceiveData:]",
          Foundation::format("connection:didReceiveData: received %d bytes for %@", int(data.length()),
                             innerURLText()));
    auto agent = DrovaneAgentInternal::sharedInstance();
    uint64_t limit = agent ? uint64_t(std::max<int64_t>(0, agent->responseBodyLimit().integerValue())) : 1024;
    {
        std::lock_guard lock(m_mutex);
        m_bytesReceived += data.length();
        if (m_responseData && data.length() > 0 && m_responseData->length() < limit) {
            size_t take = size_t(std::min<uint64_t>(data.length(), limit - m_responseData->length()));
            m_responseData->append(data.bytes(), take);
        }
    }
    if (auto client = this->client())
        client->didLoadData(*this, data);
}

void DVURLProtocol::didSendBodyData(const URLConnectionPtr& connection, int64_t bytesWritten,
                                    int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)
{
    DVLog(8, "-[DVURLProtocol connection:didSendBodyData:totalBytesWritten:totalBytesExpectedToWrite:]",
          Foundation::format("connection:didSendBodyData: bytesWritten:%d totalBytesWritten: %d "
                             "totalBytesExpectedToWrite: %d for %@",
                             int(bytesWritten), int(totalBytesWritten), int(totalBytesExpectedToWrite),
                             innerURLText()));
    if (totalBytesWritten >= 0) {
        std::lock_guard lock(m_mutex);
        m_bytesSent = uint64_t(totalBytesWritten);
    }
    if (auto proxy = delegateTracker(*request()))
        proxy->didSendBodyData(connection, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
}

void DVURLProtocol::didFinishLoading(const URLConnectionPtr&)
{
    std::exception_ptr failure;
    try {
        DVLog(8, "-[DVURLProtocol connectionDidFinishLoading:]",
              Foundation::format("connectionDidFinishLoading: for %@", innerURLText()));
        std::shared_ptr<DVTimer> timer;
        {
            std::lock_guard lock(m_mutex);
            timer = m_timer;
        }
        if (timer) {
            timer->stopTimer();
            handleDidReceiveResponse();
        } else {
            DVLog(1, "-[DVURLProtocol connectionDidFinishLoading:]", "Invalid timer state");
        }
        if (auto client = this->client())
            client->didFinishLoading(*this);
    } catch (...) {
        failure = std::current_exception();
    }
    clear();
    if (failure)
        std::rethrow_exception(failure);
}

void DVURLProtocol::didFailWithError(const URLConnectionPtr&, const Foundation::ErrorPtr& error)
{
    std::exception_ptr failure;
    try {
        DVLog(8, "-[DVURLProtocol connection:didFailWithError:]",
              Foundation::format("connection:didFailWithError: %@ for %@",
                                 error ? error->description() : std::string("(null)"), innerURLText()));
        std::shared_ptr<DVTimer> timer;
        {
            std::lock_guard lock(m_mutex);
            timer = m_timer;
        }
        if (timer)
            timer->stopTimer();
        noticeError(error);
        if (auto client = this->client())
            client->didFailWithError(*this, error);
    } catch (...) {
        failure = std::current_exception();
    }
    clear();
    if (failure)
        std::rethrow_exception(failure);
}

bool DVURLProtocol::canAuthenticateAgainstProtectionSpace(const URLConnectionPtr&,
                                                          const Foundation::URLProtectionSpace&)
{
    DVLog(8, "-[DVURLProtocol connection:canAuthenticateAgainstProtectionSpace:]",
          Foundation::format("connection:canAuthenticateAgainstProtectionSpace: for %@", innerURLText()));
    return true;
}

void DVURLProtocol::didReceiveAuthenticationChallenge(
    const URLConnectionPtr&, const Foundation::URLAuthenticationChallengePtr& challenge)
{
    DVLog(8, "-[DVURLProtocol connection:didReceiveAuthenticationChallenge:]",
          Foundation::format("connection:didReceiveAuthenticationChallenge: for %@", innerURLText()));
    if (auto client = this->client())
        client->didReceiveAuthenticationChallenge(*this, challenge);
}

void DVURLProtocol::didCancelAuthenticationChallenge(
    const URLConnectionPtr&, const Foundation::URLAuthenticationChallengePtr& challenge)
{
    DVLog(8, "-[DVURLProtocol connection:didCancelAuthenticationChallenge:]",
          Foundation::format("connection:didCancelAuthenticationChallenge: for %@", innerURLText()));
    if (auto client = this->client())
        client->didCancelAuthenticationChallenge(*this, challenge);
}

void DVURLProtocol::handleDidReceiveResponse()
{
    constexpr const char* Method = "-[DVURLProtocol handleDidReceiveResponse]";
    std::shared_ptr<DVTimer> timer;
    Foundation::URLResponsePtr response;
    uint64_t counted;
    uint64_t sent;
    std::shared_ptr<Foundation::Data> body;
    {
        std::lock_guard lock(m_mutex);
        timer = m_timer;
        response = m_response;
        counted = m_bytesReceived;
        sent = m_bytesSent;
        body = m_responseData;
    }
    if (!timer)
        return;
    DVLog(8, Method,
          Foundation::format("Response Time: %@", Foundation::Value(double(timer->timeElapsedInSeconds()))));
    Foundation::Dictionary params;
    std::optional<std::string> appData;
    int32_t status = 0;
    uint64_t received = counted;
    if (auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response)) {
        const Foundation::Dictionary& headers = http->allHeaderFields();
        DVLog(8, Method, Foundation::format("Response Headers: %@", Foundation::Value(headers)));
        if (const Foundation::Value& app = headers["X-Drovane-App-Data"]; app.isString())
            appData = app.string();
        if (const Foundation::Value& type = headers["Content-Type"];
            type.isString() && !type.string().empty() && type.string().size() <= 255)
            params.set("content_type", type.string());
        status = http->statusCode();
        if (const Foundation::Value& length = headers["Content-Length"]; length.isString())
            received = uint64_t(std::max<long long>(0, Foundation::longLongValue(length.string())));
    }
    params.set("content_length", Foundation::format("%llu", (unsigned long long)received));
    Foundation::Dictionary custom{{"custom_params", params}};
    auto url = request()->url();
    DrovaneAgentInternal::Notice notice;
    notice.url = std::move(url);
    notice.appData = std::move(appData);
    notice.timer = timer;
    notice.statusCode = status;
    notice.bytesSent = sent;
    notice.bytesReceived = received;
    notice.responseBody = body ? std::optional<Foundation::Data>(*body) : std::nullopt;
    notice.params = std::move(custom);
    DrovaneAgentInternal::handOff(std::move(notice));
}

void DVURLProtocol::noticeError(const Foundation::ErrorPtr& error)
{
    int64_t code = error ? error->code() : 0;
    DVLog(8, "-[DVURLProtocol noticeError:]",
          Foundation::format("Connection error code %i, %@", int(code),
                             error ? error->description() : std::string("(null)")));
    std::shared_ptr<DVTimer> timer;
    {
        std::lock_guard lock(m_mutex);
        timer = m_timer;
    }
    if (!timer)
        return;
    auto url = request()->url();
    DrovaneAgentInternal::Notice notice;
    notice.url = std::move(url);
    notice.timer = timer;
    notice.errorCode = int32_t(code);
    DrovaneAgentInternal::handOff(std::move(notice));
}

void DVURLProtocol::clear()
{
    if (request()->isMutable() &&
        !Foundation::URLProtocol::propertyForKey(DelegateTrackerKey, *request()).isNull())
        Foundation::URLProtocol::removePropertyForKey(
            DelegateTrackerKey, static_cast<Foundation::MutableURLRequest&>(*request()));
    std::shared_ptr<DVURLConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = std::move(m_connection);
        m_connection = nullptr;
        m_response = nullptr;
        m_timer = nullptr;
    }
    if (connection)
        connection->clear();
}
