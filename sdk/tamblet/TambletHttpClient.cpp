#include "sdk/tamblet/TambletHttpClient.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include <algorithm>
#include <chrono>

namespace {

double managerTimeout()
{
    return TambletSessionManager::sharedManager()->connectionTimeout();
}

} // namespace

void TambletHttpClient::post(const std::optional<std::string>& body, const std::string& url,
                             SuccessBlock onSuccess, FailureBlock onFailure)
{
    post(body, url, managerTimeout(), std::move(onSuccess), std::move(onFailure));
}

void TambletHttpClient::post(const std::optional<std::string>& body, const std::string& url, double timeout,
                             SuccessBlock onSuccess, FailureBlock onFailure)
{
    // The connection keeps the client while it loads; the client lets go of the connection
    // once a callback has run, so nothing holds it after that.
    auto client = std::make_shared<TambletHttpClient>();
    client->postInstance(body, url, timeout, std::move(onSuccess), std::move(onFailure));
}

void TambletHttpClient::postWithFollowRedirect(const std::optional<std::string>& body, const std::string& url,
                                               RedirectSuccessBlock onSuccess, FailureBlock onFailure)
{
    auto client = std::make_shared<TambletHttpClient>();
    client->postWithFollowRedirectInstance(body, url, managerTimeout(), std::move(onSuccess),
                                           std::move(onFailure));
}

void TambletHttpClient::postInstance(const std::optional<std::string>& body, const std::string& url,
                                     double timeout, SuccessBlock onSuccess, FailureBlock onFailure)
{
    m_onSuccess = std::move(onSuccess);
    m_onFailure = std::move(onFailure);
    start(body, url, timeout);
}

void TambletHttpClient::postWithFollowRedirectInstance(const std::optional<std::string>& body,
                                                       const std::string& url, double timeout,
                                                       RedirectSuccessBlock onSuccess, FailureBlock onFailure)
{
    m_onRedirectSuccess = std::move(onSuccess);
    m_onFailure = std::move(onFailure);
    start(body, url, timeout);
}

void TambletHttpClient::start(const std::optional<std::string>& body, const std::string& url, double timeout)
{
    if (!Foundation::URL::fromString(url)) {
        requestFailWithError(Foundation::Error::create("URL not found.", -1));
        return;
    }
    m_connection =
        Foundation::URLConnection::create(createRequest(body, url, timeout), self<TambletHttpClient>());
}

Foundation::MutableURLRequestPtr TambletHttpClient::createRequest(const std::optional<std::string>& body,
                                                                  const std::string& url, double timeout)
{
    auto request = Foundation::MutableURLRequest::create(Foundation::URL::fromString(url));
    request->setHTTPMethod("POST");
    request->setTimeoutInterval(timeout);
    request->setValue("application/json", "content-type");
    auto custom = TambletSessionManager::sharedManager()->customUserAgent();
    request->setValue(custom && isHeaderValue(*custom) ? *custom : TambletDeviceInfo().userAgent(),
                      "User-Agent");
    if (body)
        request->setHTTPBody(Foundation::Data::fromString(*body));
    request->setBodyLimit(BodyLimit);
    // The whole exchange may take as long as the time-out allows one quiet stretch.
    auto seconds = std::chrono::duration<double>(timeout > 0 ? timeout : 60.0);
    request->setTotalTimeLimit(std::chrono::duration_cast<std::chrono::milliseconds>(seconds));
    return request;
}

Foundation::MutableURLRequestPtr TambletHttpClient::createRequest(const std::optional<std::string>& body,
                                                                  const std::string& url)
{
    return createRequest(body, url, managerTimeout());
}

Foundation::URLRequestPtr
TambletHttpClient::willSendRequest(const Foundation::URLConnectionPtr&,
                                   const Foundation::URLRequestPtr& request,
                                   const Foundation::URLResponsePtr& redirectResponse)
{
    m_lastRedirectUrl = request->url();
    // Only a redirect stops at the store: refusing the first request would load nothing and
    // answer neither callback.
    if (redirectResponse && m_lastRedirectUrl) {
        std::string host = Foundation::asciiLowercase(m_lastRedirectUrl->host().value_or(""));
        if (Foundation::hasSuffix(host, StoreWebHost))
            return nullptr;
    }
    return request;
}

void TambletHttpClient::didReceiveResponse(const Foundation::URLConnectionPtr&,
                                           const Foundation::URLResponsePtr& response)
{
    m_httpResponse = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
}

void TambletHttpClient::didReceiveData(const Foundation::URLConnectionPtr&, const Foundation::Data& data)
{
    m_receivedData.append(data);
}

void TambletHttpClient::didFinishLoading(const Foundation::URLConnectionPtr&)
{
    requestSucceedWithResponse(m_httpResponse, m_receivedData);
}

void TambletHttpClient::didFailWithError(const Foundation::URLConnectionPtr&,
                                         const Foundation::ErrorPtr& error)
{
    requestFailWithError(error);
}

void TambletHttpClient::requestSucceedWithResponse(const Foundation::HTTPURLResponsePtr& response,
                                                   const Foundation::Data& body)
{
    if (auto onSuccess = std::exchange(m_onSuccess, {}))
        onSuccess(response, body);
    else if (auto onRedirectSuccess = std::exchange(m_onRedirectSuccess, {}))
        onRedirectSuccess(m_httpResponse, m_lastRedirectUrl);
    m_onFailure = {};
    m_connection.reset();
}

void TambletHttpClient::requestFailWithError(const Foundation::ErrorPtr& error)
{
    logFailure(error);
    auto onFailure = std::exchange(m_onFailure, {});
    m_onSuccess = {};
    m_onRedirectSuccess = {};
    if (onFailure)
        onFailure(error);
    m_connection.reset();
}

void TambletHttpClient::logFailure(const Foundation::ErrorPtr& error) const
{
    TambletLog(
        Foundation::format("Fail with error: %@", error ? error->localizedDescription() : std::string()));
}

// A header value may not carry a line break or another control character: the server's text
// would otherwise end the header and write fields of its own into every request.
bool TambletHttpClient::isHeaderValue(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}
