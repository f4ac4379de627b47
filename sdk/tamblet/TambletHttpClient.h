// Sends one request of the SDK to its server: a POST of a JSON text, answered through a success
// callback (the response and the body, whatever the status) or a failure callback (a transport
// error, a nil URL, or an answer past the body or time limit). The redirect variant follows
// redirects itself until one leads to the store's web host, and reports the response that
// stopped it and the last URL; the click road resolves store pages with it.
//
//     TambletHttpClient::post(TambletDeviceInfo().toTambletJsonEntity(), url,
//         [](const Foundation::HTTPURLResponsePtr& response, const Foundation::Data& body) { ... },
//         [](const Foundation::ErrorPtr& error) { ... });
//
// A client serves one request and frees itself once one of its callbacks has run; callbacks run
// on the run loop of the thread that started the request.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/services/StoreProductViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TambletHttpClient : public Foundation::Named<TambletHttpClient, "TambletHttpClient">,
                          public Foundation::URLConnectionDelegate {
public:
    using SuccessBlock =
        std::function<void(const Foundation::HTTPURLResponsePtr& response, const Foundation::Data& body)>;
    using RedirectSuccessBlock = std::function<void(const Foundation::HTTPURLResponsePtr& response,
                                                    const std::optional<Foundation::URL>& lastURL)>;
    using FailureBlock = std::function<void(const Foundation::ErrorPtr& error)>;

    // The host of the store's web pages: a redirect to a host ending with it is not followed.
    static constexpr const char* StoreWebHost = StoreKit::Store.webHost;
    // The largest answer the server's documents need; past it the load fails.
    static constexpr uint64_t BodyLimit = 1024 * 1024;

    // A header value carries no line break or other control character (CR, LF, tab, NUL, DEL).
    static bool isHeaderValue(const std::string& text);

    // With the session manager's time-out.
    static void post(const std::optional<std::string>& body, const std::string& url, SuccessBlock onSuccess,
                     FailureBlock onFailure);
    static void post(const std::optional<std::string>& body, const std::string& url, double timeout,
                     SuccessBlock onSuccess, FailureBlock onFailure);
    static void postWithFollowRedirect(const std::optional<std::string>& body, const std::string& url,
                                       RedirectSuccessBlock onSuccess, FailureBlock onFailure);

    // A nil (unreadable) URL fails at once with the error "URL not found." (code -1).
    void postInstance(const std::optional<std::string>& body, const std::string& url, double timeout,
                      SuccessBlock onSuccess, FailureBlock onFailure);
    void postWithFollowRedirectInstance(const std::optional<std::string>& body, const std::string& url,
                                        double timeout, RedirectSuccessBlock onSuccess,
                                        FailureBlock onFailure);

    // The request: POST, the time-out, "content-type" "application/json", the User-Agent (the
    // session's own when it is a valid header value, else the device's), the body as UTF-8, and
    // the answer's body and total time limits.
    static Foundation::MutableURLRequestPtr createRequest(const std::optional<std::string>& body,
                                                          const std::string& url, double timeout);
    static Foundation::MutableURLRequestPtr createRequest(const std::optional<std::string>& body,
                                                          const std::string& url);

    // URL connection delegate.
    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override;
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;

    void requestSucceedWithResponse(const Foundation::HTTPURLResponsePtr& response,
                                    const Foundation::Data& body);
    void requestFailWithError(const Foundation::ErrorPtr& error);
    void logFailure(const Foundation::ErrorPtr& error) const;

    TambletHttpClient() = default;

private:
    void start(const std::optional<std::string>& body, const std::string& url, double timeout);

    SuccessBlock m_onSuccess;
    RedirectSuccessBlock m_onRedirectSuccess;
    FailureBlock m_onFailure;
    Foundation::Data m_receivedData;
    Foundation::URLConnectionPtr m_connection;
    Foundation::HTTPURLResponsePtr m_httpResponse;
    std::optional<Foundation::URL> m_lastRedirectUrl;
};
