// One load of a URL request, as the platform's URL connection runs it: made with a request
// and a delegate (started at once, or later with start()), it finds the URL protocol that
// takes the request (registered ones first, then the HTTP loader), follows redirects (at
// most MaximumRedirects, each offered to the delegate's willSendRequest first), answers from
// the shared URL cache as the request's cache policy says and stores cacheable answers
// there, and tells its delegate what happened (see URLConnectionDelegate).
//
// The bounds of the request it was made with hold for the whole load, redirects included: a
// body past the request's body limit (announced by its length, or reached) fails the load with
// -1103 before the delegate hears of the bytes past it, and a load not over within the total
// time limit fails with -1001. Either way the transfer stops at once, one log line says why,
// and nothing of the body is kept, in the URL cache neither; a stored answer above the body
// limit is not served.
//
// Where it runs: on the run loop and modes it is scheduled in (a connection started at once
// is scheduled in the current run loop's default mode; one started later without any
// schedule takes the current run loop then). With a delegate queue set before start, the
// delegate is called on that operation queue, one call after the other, and a connection
// that was not scheduled anywhere loads on the URL-loading thread of the process. The
// connection keeps itself and its delegate alive until the load ends or is cancelled;
// after cancel() the delegate hears nothing more.
//
// sendSynchronousRequest runs the load on the calling thread's run loop in a private mode
// (so it works on any thread, a dispatch worker included) and returns the body;
// sendAsynchronousRequest hands the outcome to a block on the given operation queue.
//
// The performance agent wraps the two initialisers: they go through the run-time hook
// points "initWithRequest:delegate:" and "initWithRequest:delegate:startImmediately:" of
// the class "NSURLConnection" (signatures InitWithRequestDelegate and
// InitWithRequestDelegateStartImmediately below). An implementation gets the new connection,
// the request as the caller gave it and the delegate, and answers the connection (or null);
// the original copies the request and takes the delegate.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/URLAuthenticationChallengeSender.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/network/URLProtocol.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class Timer;

class URLConnection : public Named<URLConnection, "NSURLConnection">,
                      public URLAuthenticationChallengeSender {
    class Key {
        friend class URLConnection;
        Key() = default;
    };

public:
    static constexpr int MaximumRedirects = 16;
    static constexpr const char* SynchronousRunLoopMode = "KelmoraURLConnectionSynchronousMode";

    using InitWithRequestDelegate = std::shared_ptr<URLConnection>(
        const std::shared_ptr<URLConnection>& connection, const URLRequestPtr& request,
        const std::shared_ptr<URLConnectionDelegate>& delegate);
    using InitWithRequestDelegateStartImmediately = std::shared_ptr<URLConnection>(
        const std::shared_ptr<URLConnection>& connection, const URLRequestPtr& request,
        const std::shared_ptr<URLConnectionDelegate>& delegate, bool startImmediately);
    using CompletionHandler = std::function<void(const URLResponsePtr& response,
                                                 const std::optional<Data>& data, const ErrorPtr& error)>;

    // initWithRequest:delegate: (started at once); null for a null request.
    static std::shared_ptr<URLConnection> create(const URLRequestPtr& request,
                                                 const std::shared_ptr<URLConnectionDelegate>& delegate);
    // initWithRequest:delegate:startImmediately:
    static std::shared_ptr<URLConnection> create(const URLRequestPtr& request,
                                                 const std::shared_ptr<URLConnectionDelegate>& delegate,
                                                 bool startImmediately);
    static std::shared_ptr<URLConnection>
    connectionWithRequest(const URLRequestPtr& request,
                          const std::shared_ptr<URLConnectionDelegate>& delegate);
    // Whether some URL protocol (a registered one or the HTTP loader) takes the request.
    static bool canHandleRequest(const URLRequestPtr& request);

    // The body (the answer's, whatever its status), or nothing with the error.
    static std::optional<Data> sendSynchronousRequest(const URLRequestPtr& request, URLResponsePtr* response,
                                                      ErrorPtr* error);
    // The contents of an http or https URL (a GET loaded on the calling thread, as
    // dataWithContentsOfURL: does): the body of a 2xx answer read within the limits; nothing
    // for another scheme, another status or a failed load.
    static std::optional<Data> contentsOfURL(const URL& url, uint64_t bodyLimit,
                                             std::chrono::milliseconds timeLimit);
    // `handler` runs on `queue` (the main queue when none is given): with the response and
    // the body, or with the error (no response, no data).
    static void sendAsynchronousRequest(const URLRequestPtr& request,
                                        const std::shared_ptr<OperationQueue>& queue,
                                        CompletionHandler handler);

    explicit URLConnection(Key);
    ~URLConnection() override;

    void start();
    void cancel();
    // All schedules must be on one run loop (the first one named); others are ignored.
    void scheduleInRunLoop(RunLoop& loop, std::string_view mode);
    void unscheduleFromRunLoop(RunLoop& loop, std::string_view mode);
    // Before start only.
    void setDelegateQueue(std::shared_ptr<OperationQueue> queue);

    URLRequestPtr originalRequest() const;
    URLRequestPtr currentRequest() const;

    // The sender of the challenges the delegate receives.
    void useCredential(const URLCredential& credential,
                       const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void continueWithoutCredentialForAuthenticationChallenge(
        const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void cancelAuthenticationChallenge(const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;

    // What the initialisers do when nobody wrapped them (the hook points' originals).
    static std::shared_ptr<URLConnection>
    initWithRequest(const std::shared_ptr<URLConnection>& connection, const URLRequestPtr& request,
                    const std::shared_ptr<URLConnectionDelegate>& delegate, bool startImmediately);

private:
    class Client;
    using DelegateCall = std::function<void(URLConnectionDelegate&, const std::shared_ptr<URLConnection>&)>;
    enum class State { Created, Started, Done };
    struct Event {
        uint64_t loadId;
        std::function<void()> action;
    };
    struct PendingChallenge {
        std::shared_ptr<URLAuthenticationChallenge> forDelegate;
        std::shared_ptr<URLAuthenticationChallenge> fromProtocol;
    };

    bool isDone() const;
    bool onLoadingThread() const;
    void performOnLoadingThread(std::function<void()> work);

    // Reports from the loading protocol, taken over to the loading thread in order.
    void post(uint64_t loadId, std::function<void()> action);
    void scheduleDrain();
    void drain();

    // Delegate calls: at once on the loading thread, or in order on the delegate queue.
    void deliver(const DelegateCall& call);
    void dispatch(const std::shared_ptr<URLConnectionDelegate>& delegate, const DelegateCall& call);
    void pumpDeliveries();
    // A question to the delegate: reports wait until its answer is back on the loading thread.
    template <class T>
    void ask(std::function<T(URLConnectionDelegate&, const std::shared_ptr<URLConnection>&)> question,
             T fallback, std::function<void(T)> then);

    void beginLoad();
    void armDeadline(std::chrono::milliseconds limit);
    void refuseTooLarge();
    void askWillSendRequest(const URLRequestPtr& request, const URLResponsePtr& redirectResponse,
                            std::function<void(URLRequestPtr)> then);
    void load(URLRequestPtr request);
    void stopProtocol();
    void complete(DelegateCall finalCall);
    void fail(const ErrorPtr& error);

    void onRedirect(const URLRequestPtr& request, const URLResponsePtr& redirectResponse);
    void onCachedResponseIsValid(const CachedURLResponsePtr& cachedResponse);
    void onResponse(const URLResponsePtr& response, URLCacheStoragePolicy policy);
    void onData(const Data& data);
    void onFinish();
    void onChallenge(const std::shared_ptr<URLAuthenticationChallenge>& challenge);
    void onChallengeCancelled(const std::shared_ptr<URLAuthenticationChallenge>& challenge);
    void onUploadProgress(int64_t written, int64_t total, int64_t expected);
    void relayAnswer(const std::shared_ptr<URLAuthenticationChallenge>& challenge,
                     std::function<void(const std::shared_ptr<URLAuthenticationChallenge>&)> answer);

    mutable std::mutex m_mutex;
    State m_state = State::Created;
    bool m_cancelled = false;
    URLRequestPtr m_originalRequest;
    URLRequestPtr m_currentRequest;
    std::shared_ptr<URLConnectionDelegate> m_delegate;
    std::shared_ptr<OperationQueue> m_delegateQueue;
    std::shared_ptr<RunLoop> m_loop;
    std::vector<std::string> m_modes;
    std::shared_ptr<URLConnection> m_keepAlive;
    std::deque<Event> m_events;
    bool m_drainScheduled = false;
    bool m_paused = false;
    std::deque<std::function<void()>> m_deliveries;
    bool m_delivering = false;
    URLProtocolPtr m_protocol;
    std::vector<PendingChallenge> m_challenges;

    // Loading-thread state.
    uint64_t m_loadId = 0;
    int m_redirects = 0;
    bool m_bodyStreamSent = false;
    URLRequestPtr m_cacheKey;
    URLResponsePtr m_response;
    URLCacheStoragePolicy m_storagePolicy = URLCacheStoragePolicy::NotAllowed;
    bool m_collecting = false;
    std::vector<Data> m_collected; // for the URL cache
    uint64_t m_collectedBytes = 0;
    std::optional<uint64_t> m_bodyLimit;
    uint64_t m_bodyReceived = 0;
    std::shared_ptr<Timer> m_deadline; // guarded by m_mutex
};

using URLConnectionPtr = std::shared_ptr<URLConnection>;

} // namespace Foundation
