// The agent's URL-loading protocol. Registered when the agent starts, it takes every "http" and
// "https" request of the URL-loading system while the agent is enabled and connected, and
// re-issues it through an inner connection (DVURLConnection) that carries the agent's
// "X-Drovane-ID" header, so the re-issued request passes the protocol by. It relays every
// event of the inner connection to the URL-loading system's client (a redirect is handed to
// the client, which decides, and never followed by the inner connection), counts the bytes,
// keeps the first bytes of the body (up to the agent's responseBodyLimit), and at the end
// hands the request to the agent's intake on the low-priority global queue. Upload progress
// goes to the application's delegate through the request's DVDelegateProxy.
//
// Requests it passes on: any other scheme (case counts: "HTTP" is not taken), requests that
// already carry "X-Drovane-ID", and the agent's own collector requests ("X-App-License-Key").
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/network/URLProtocol.h"
#include "platform/network/URLResponse.h"
#include "sdk/drovane/DVTimer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class DVURLConnection;

class DVURLProtocol : public Foundation::Named<DVURLProtocol, "DVURLProtocol", Foundation::URLProtocol>,
                      public Foundation::URLConnectionDelegate {
public:
    static constexpr const char* DelegateTrackerKey = "DV_PROTOCOL_DELEGATE_TRACKER";

    DVURLProtocol(Foundation::URLRequestPtr request, Foundation::CachedURLResponsePtr cachedResponse,
                  std::shared_ptr<Foundation::URLProtocolClient> client);

    // Registration with the URL-loading system (newest first); the agent's start and its
    // test-mode removal.
    static void registerWithURLLoading();
    static void unregisterFromURLLoading();

    static bool isSupportedScheme(const std::optional<Foundation::URL>& url);
    static bool isInstrumentedRequest(const Foundation::URLRequest& request);
    static bool isDrovaneServiceRequest(const Foundation::URLRequest& request);
    static bool canInitWithRequest(const Foundation::URLRequestPtr& request);
    static Foundation::URLRequestPtr canonicalRequestForRequest(const Foundation::URLRequestPtr& request);

    Foundation::MutableURLRequestPtr makeMutable(const Foundation::URLRequestPtr& request) const;
    void startLoading() override;
    void stopLoading() override;

    // The inner connection's events.
    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override;
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didSendBodyData(const Foundation::URLConnectionPtr& connection, int64_t bytesWritten,
                         int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;
    bool
    canAuthenticateAgainstProtectionSpace(const Foundation::URLConnectionPtr& connection,
                                          const Foundation::URLProtectionSpace& protectionSpace) override;
    void
    didReceiveAuthenticationChallenge(const Foundation::URLConnectionPtr& connection,
                                      const Foundation::URLAuthenticationChallengePtr& challenge) override;
    void
    didCancelAuthenticationChallenge(const Foundation::URLConnectionPtr& connection,
                                     const Foundation::URLAuthenticationChallengePtr& challenge) override;

    void handleDidReceiveResponse();
    void noticeError(const Foundation::ErrorPtr& error);
    void clear();

private:
    // The URL of the inner connection's current request, for the log lines.
    std::string innerURLText() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<DVURLConnection> m_connection;
    Foundation::URLResponsePtr m_response;
    std::shared_ptr<DVTimer> m_timer;
    // Whole 64-bit counts: a video passes 4 GiB.
    uint64_t m_bytesReceived = 0;
    uint64_t m_bytesSent = 0;
    // Shared with the hand-off, which reads it on the intake's queue after the protocol cleared.
    std::shared_ptr<Foundation::Data> m_responseData;
};
