// What the request's parts share, internal to the request library: the receivers a request
// keeps (its delegate selectors and blocks, the client of the streams it reads), and the state
// every HttpRequest shares: the connection pool with its counters, the running-request count
// behind the network activity indicator, the shared errors, the shared queue, the network
// thread and the class defaults (the bandwidth, the session cookies and the credential stores
// have classes of their own). Each group has its own lock, and no request's own lock is ever
// taken while one of these is held.
#pragma once

#include "libs/http/HttpRequest.h"
#include "libs/http/detail/HttpMainThreadReports.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Stream.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPCookie.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CFNetwork {
class HTTPReadStream;
}
namespace Foundation {
class OperationQueue;
class Thread;
} // namespace Foundation
class HttpCacheDelegate;

// One pooled connection: requests of the same scheme, host and port take an idle entry in
// turn, and streams given the entry's id share one underlying connection.
struct HttpConnectionEntry {
    uint64_t id = 0;
    std::string host;
    int port = 0;
    std::string scheme;
    // The request using the entry; nothing while it is idle.
    std::optional<uint64_t> request;
    std::shared_ptr<CFNetwork::HTTPReadStream> stream;
    std::optional<Foundation::Date> expires;
};

struct HttpRequestClassState {
    // Makes the shared errors and the shared queue.
    HttpRequestClassState();

    // Connection lock: pool, counters, running requests, indicator flag.
    std::recursive_mutex connectionLock;
    std::vector<std::shared_ptr<HttpConnectionEntry>> connectionPool;
    uint64_t nextConnectionNumber = 0;
    uint64_t nextRequestNumber = 0;
    unsigned runningRequestCount = 0;
    bool shouldUpdateNetworkActivityIndicator = true;

    std::recursive_mutex progressLock;

    // One request at a time looks up, asks for or applies credentials.
    std::recursive_mutex delegateAuthenticationLock;

    Foundation::ErrorPtr requestTimedOutError;
    Foundation::ErrorPtr authenticationError;
    Foundation::ErrorPtr requestCancelledError;
    Foundation::ErrorPtr unableToCreateRequestError;
    Foundation::ErrorPtr tooManyRedirectsError;

    std::shared_ptr<Foundation::OperationQueue> sharedQueue;
    // Guards changes of the shared queue's width (widened while scripts are fetched).
    std::mutex sharedQueueWidthLock;
    std::atomic<double> defaultTimeOutSeconds{10.0};

    // The class's own lock: default user agent, default cache, the network thread.
    std::mutex classLock;
    std::optional<std::string> defaultUserAgent;
    std::shared_ptr<HttpCacheDelegate> defaultCache;
    std::shared_ptr<Foundation::Thread> networkThread;
    std::atomic<bool> networkThreadReady{false};
};

// Short reads and writes of a request's fields under its field lock (an old value is
// released after the lock).
namespace HttpRequestFields {
template <class T> T readLocked(std::mutex& mutex, const T& field)
{
    std::lock_guard lock(mutex);
    return field;
}

template <class T, class V> void writeLocked(std::mutex& mutex, T& field, V&& value)
{
    T old; // released outside the lock
    std::lock_guard lock(mutex);
    old = std::move(field);
    field = std::forward<V>(value);
}
} // namespace HttpRequestFields

// Whether two URLs name the same origin (scheme, host and port), which credentials and
// cookies given for one are limited to.
bool httpRequestSameOrigin(const Foundation::URL& a, const Foundation::URL& b);

// A new file name in the temporary folder, for bodies and downloads on their way.
std::string httpTemporaryFilePath();

// A decimal count ("Content-Length", the start of a "Content-Range"): digits after any
// blanks, up to the first other character; a leading 0 or 0x is no prefix of another base.
uint64_t httpParseDecimalCount(std::string_view text);

// The failure of a request that may only be answered from its cache and finds nothing there:
// code 1, with the platform's "cannot load from network" as the underlying error.
Foundation::ErrorPtr httpRequestNotInCacheError(const std::optional<Foundation::URL>& url);

// Made once, thread-safely, on first use, and never destroyed (the network thread may
// still use it while the process exits).
HttpRequestClassState& httpRequestClassState();

// The selectors and blocks a request keeps, read under its field lock.
struct HttpRequest::Selectors {
    HttpRequestSelector didStart = [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r) {
        d.requestStarted(r);
    };
    HttpHeadersSelector didReceiveResponseHeaders =
        [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r,
           const Foundation::Dictionary& headers) { d.requestDidReceiveResponseHeaders(r, headers); };
    HttpRedirectSelector willRedirect = [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r,
                                           const Foundation::URL& url) {
        d.requestWillRedirectToURL(r, url);
    };
    HttpRequestSelector didFinish = [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r) {
        d.requestFinished(r);
    };
    HttpRequestSelector didFail = [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r) {
        d.requestFailed(r);
    };
    HttpDataSelector didReceiveData = [](HttpRequestDelegate& d, const std::shared_ptr<HttpRequest>& r,
                                         const Foundation::Data& data) { d.requestDidReceiveData(r, data); };
    // A default selector is answered only by a delegate that implements the method; one the
    // owner set is answered by its delegate (the owner implements what it names).
    bool willRedirectIsDefault = true;
    bool didReceiveDataIsDefault = true;
};

struct HttpRequest::Blocks {
    Block started;
    HeadersBlock headersReceived;
    Block completion;
    Block failure;
    ProgressBlock bytesReceived;
    ProgressBlock bytesSent;
    SizeBlock downloadSizeIncremented;
    SizeBlock uploadSizeIncremented;
    DataBlock dataReceived;
    Block authenticationNeeded;
    Block proxyAuthenticationNeeded;
    Block requestRedirected;
};

// Hands the events of a stream the request reads to one of its handlers, on the request's
// thread; a request that went away is told nothing.
class HttpRequest::StreamClient : public Foundation::StreamDelegate {
public:
    using Handler = void (HttpRequest::*)(unsigned event);
    StreamClient(std::weak_ptr<HttpRequest> request, Handler handler)
        : m_request(std::move(request)), m_handler(handler)
    {
    }
    void stream(Foundation::Stream&, Foundation::StreamEvent event) override
    {
        HttpMainThreadReports step;
        if (auto request = m_request.lock())
            ((*request).*m_handler)(unsigned(event));
    }

private:
    std::weak_ptr<HttpRequest> m_request;
    Handler m_handler;
};
