#include "platform/network/URLConnection.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLError.h"
#include "platform/network/detail/HTTPURLProtocol.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace Foundation {

namespace {

const auto s_initHook = Runtime::defineHook<URLConnection::InitWithRequestDelegate>(
    URLConnection::staticClassName(), "initWithRequest:delegate:",
    [](const URLConnectionPtr& connection, const URLRequestPtr& request,
       const std::shared_ptr<URLConnectionDelegate>& delegate) {
        return URLConnection::initWithRequest(connection, request, delegate, true);
    });

const auto s_initStartHook = Runtime::defineHook<URLConnection::InitWithRequestDelegateStartImmediately>(
    URLConnection::staticClassName(), "initWithRequest:delegate:startImmediately:",
    [](const URLConnectionPtr& connection, const URLRequestPtr& request,
       const std::shared_ptr<URLConnectionDelegate>& delegate, bool startImmediately) {
        return URLConnection::initWithRequest(connection, request, delegate, startImmediately);
    });

// The process's URL-loading thread: connections that deliver to a delegate queue and were
// scheduled nowhere load on its run loop.
std::shared_ptr<RunLoop> loaderRunLoop()
{
    struct Loader {
        std::mutex mutex;
        std::condition_variable ready;
        std::shared_ptr<RunLoop> loop;
    };
    static Foundation::NoDestructor<Loader> s_loader;
    static std::once_flag once;
    std::call_once(once, [] {
        Thread::detachNewThread(
            [] {
                auto& loop = RunLoop::current();
                // Keeps the loop serving while no load is scheduled on it.
                auto keepAlive = RunLoopSource::create([] {});
                loop.addSource(keepAlive, DefaultRunLoopMode);
                {
                    std::lock_guard lock(s_loader->mutex);
                    s_loader->loop = loop.shared();
                }
                s_loader->ready.notify_all();
                for (;;)
                    loop.run();
            },
            "com.kelmora.URLConnectionLoader");
    });
    std::unique_lock lock(s_loader->mutex);
    s_loader->ready.wait(lock, [] { return s_loader->loop != nullptr; });
    return s_loader->loop;
}

bool isStorable(const URLRequest& request, const URLResponse& response)
{
    if (request.httpMethod() != "GET")
        return false;
    if (auto http = dynamic_cast<const HTTPURLResponse*>(&response)) {
        auto control = http->valueForHTTPHeaderField("Cache-Control");
        return http->statusCode() == 200 &&
               !(control && asciiLowercase(*control).find("no-store") != std::string::npos);
    }
    return true;
}

} // namespace

// The client the connection hands each protocol it starts: it carries the load's number, so
// that reports of a protocol the connection has since stopped are dropped.
class URLConnection::Client : public URLProtocolClient, public HTTPURLProtocol::Host {
public:
    Client(std::weak_ptr<URLConnection> connection, uint64_t loadId)
        : m_connection(std::move(connection)), m_loadId(loadId)
    {
    }

    void wasRedirectedToRequest(URLProtocol&, const URLRequestPtr& request,
                                const URLResponsePtr& redirectResponse) override
    {
        post([request, redirectResponse](URLConnection& c) { c.onRedirect(request, redirectResponse); });
    }
    void cachedResponseIsValid(URLProtocol&, const CachedURLResponsePtr& cachedResponse) override
    {
        post([cachedResponse](URLConnection& c) { c.onCachedResponseIsValid(cachedResponse); });
    }
    void didReceiveResponse(URLProtocol&, const URLResponsePtr& response,
                            URLCacheStoragePolicy policy) override
    {
        post([response, policy](URLConnection& c) { c.onResponse(response, policy); });
    }
    void didLoadData(URLProtocol&, const Data& data) override
    {
        post([data](URLConnection& c) { c.onData(data); });
    }
    void didFinishLoading(URLProtocol&) override
    {
        post([](URLConnection& c) { c.onFinish(); });
    }
    void didFailWithError(URLProtocol&, const ErrorPtr& error) override
    {
        post([error](URLConnection& c) { c.fail(error); });
    }
    void didReceiveAuthenticationChallenge(URLProtocol&,
                                           const URLAuthenticationChallengePtr& challenge) override
    {
        post([challenge](URLConnection& c) { c.onChallenge(challenge); });
    }
    void didCancelAuthenticationChallenge(URLProtocol&,
                                          const URLAuthenticationChallengePtr& challenge) override
    {
        post([challenge](URLConnection& c) { c.onChallengeCancelled(challenge); });
    }

    std::shared_ptr<RunLoop> loadingRunLoop() const override
    {
        auto c = m_connection.lock();
        if (!c)
            return nullptr;
        std::lock_guard lock(c->m_mutex);
        return c->m_loop;
    }
    std::vector<std::string> loadingModes() const override
    {
        auto c = m_connection.lock();
        if (!c)
            return {};
        std::lock_guard lock(c->m_mutex);
        return c->m_modes;
    }
    void didSendBodyData(int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpected) override
    {
        post([=](URLConnection& c) {
            c.onUploadProgress(bytesWritten, totalBytesWritten, totalBytesExpected);
        });
    }

private:
    void post(std::function<void(URLConnection&)> report)
    {
        if (auto c = m_connection.lock())
            c->post(m_loadId, [weak = m_connection, report = std::move(report)] {
                if (auto connection = weak.lock())
                    report(*connection);
            });
    }

    std::weak_ptr<URLConnection> m_connection;
    const uint64_t m_loadId;
};

// ---------------------------------------------------------------------------------------
// Creation and the public calls.

URLConnection::URLConnection(Key) {}

URLConnection::~URLConnection() = default;

URLConnectionPtr URLConnection::create(const URLRequestPtr& request,
                                       const std::shared_ptr<URLConnectionDelegate>& delegate)
{
    return s_initHook->call(std::make_shared<URLConnection>(Key{}), request, delegate);
}

URLConnectionPtr URLConnection::create(const URLRequestPtr& request,
                                       const std::shared_ptr<URLConnectionDelegate>& delegate,
                                       bool startImmediately)
{
    return s_initStartHook->call(std::make_shared<URLConnection>(Key{}), request, delegate, startImmediately);
}

URLConnectionPtr URLConnection::connectionWithRequest(const URLRequestPtr& request,
                                                      const std::shared_ptr<URLConnectionDelegate>& delegate)
{
    return create(request, delegate);
}

URLConnectionPtr URLConnection::initWithRequest(const URLConnectionPtr& connection,
                                                const URLRequestPtr& request,
                                                const std::shared_ptr<URLConnectionDelegate>& delegate,
                                                bool startImmediately)
{
    if (!connection || !request)
        return nullptr;
    {
        std::lock_guard lock(connection->m_mutex);
        connection->m_originalRequest = request->copy();
        connection->m_currentRequest = connection->m_originalRequest;
        connection->m_delegate = delegate;
    }
    if (startImmediately) {
        connection->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
        connection->start();
    }
    return connection;
}

bool URLConnection::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Done;
}

void URLConnection::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Created)
            return;
        m_state = State::Started;
        m_keepAlive = self<URLConnection>();
        if (!m_loop) {
            m_loop = m_delegateQueue ? loaderRunLoop() : RunLoop::current().shared();
            m_modes = {DefaultRunLoopMode};
        }
    }
    post(0, [weak = std::weak_ptr(self<URLConnection>())] {
        if (auto connection = weak.lock())
            connection->beginLoad();
    });
}

void URLConnection::cancel()
{
    bool started;
    URLConnectionPtr keep;
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<Timer> deadline;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Done)
            return;
        started = m_state == State::Started;
        m_state = State::Done;
        m_cancelled = true;
        delegate = std::move(m_delegate);
        m_events.clear();
        m_deliveries.clear();
        m_challenges.clear();
        keep = std::move(m_keepAlive);
        deadline = std::move(m_deadline);
    }
    if (deadline)
        deadline->invalidate();
    if (started)
        performOnLoadingThread([self = self<URLConnection>()] { self->stopProtocol(); });
}

void URLConnection::scheduleInRunLoop(RunLoop& loop, std::string_view mode)
{
    URLProtocolPtr protocol;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Done)
            return;
        auto shared = loop.shared();
        if (m_loop && m_loop != shared)
            return;
        m_loop = shared;
        if (std::find(m_modes.begin(), m_modes.end(), mode) != m_modes.end())
            return;
        m_modes.emplace_back(mode);
        protocol = m_protocol;
        if (m_deadline)
            loop.addTimer(m_deadline, mode);
    }
    if (auto http = std::dynamic_pointer_cast<HTTPURLProtocol>(protocol))
        http->scheduleInRunLoop(loop, mode);
}

void URLConnection::unscheduleFromRunLoop(RunLoop& loop, std::string_view mode)
{
    URLProtocolPtr protocol;
    {
        std::lock_guard lock(m_mutex);
        if (m_loop.get() != &loop)
            return;
        auto it = std::find(m_modes.begin(), m_modes.end(), mode);
        if (it == m_modes.end())
            return;
        m_modes.erase(it);
        protocol = m_protocol;
        if (m_deadline)
            loop.removeTimer(m_deadline, mode);
    }
    if (auto http = std::dynamic_pointer_cast<HTTPURLProtocol>(protocol))
        http->removeFromRunLoop(loop, mode);
}

void URLConnection::setDelegateQueue(std::shared_ptr<OperationQueue> queue)
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Created)
        m_delegateQueue = std::move(queue);
}

URLRequestPtr URLConnection::originalRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_originalRequest;
}

URLRequestPtr URLConnection::currentRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_currentRequest;
}

// ---------------------------------------------------------------------------------------
// Threads, reports and delegate calls.

bool URLConnection::onLoadingThread() const
{
    std::lock_guard lock(m_mutex);
    return m_loop && &RunLoop::current() == m_loop.get();
}

void URLConnection::performOnLoadingThread(std::function<void()> work)
{
    if (onLoadingThread()) {
        work();
        return;
    }
    std::shared_ptr<RunLoop> loop;
    std::vector<std::string> modes;
    {
        std::lock_guard lock(m_mutex);
        loop = m_loop;
        modes = m_modes;
    }
    if (loop)
        loop->perform(std::move(work), modes);
}

void URLConnection::post(uint64_t loadId, std::function<void()> action)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Done)
            return;
        m_events.push_back({loadId, std::move(action)});
    }
    scheduleDrain();
}

void URLConnection::scheduleDrain()
{
    std::shared_ptr<RunLoop> loop;
    std::vector<std::string> modes;
    {
        std::lock_guard lock(m_mutex);
        if (m_drainScheduled || m_events.empty() || !m_loop)
            return;
        m_drainScheduled = true;
        loop = m_loop;
        modes = m_modes;
    }
    loop->perform(
        [weak = std::weak_ptr(self<URLConnection>())] {
            if (auto connection = weak.lock())
                connection->drain();
        },
        modes);
}

void URLConnection::drain()
{
    auto keep = self<URLConnection>();
    {
        std::lock_guard lock(m_mutex);
        m_drainScheduled = false;
    }
    for (;;) {
        Event event;
        {
            std::lock_guard lock(m_mutex);
            if (m_paused || m_events.empty() || m_state == State::Done)
                return;
            event = std::move(m_events.front());
            m_events.pop_front();
        }
        if (event.loadId == m_loadId)
            event.action();
    }
}

void URLConnection::deliver(const DelegateCall& call)
{
    std::shared_ptr<URLConnectionDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
    }
    if (delegate)
        dispatch(delegate, call);
}

void URLConnection::dispatch(const std::shared_ptr<URLConnectionDelegate>& delegate, const DelegateCall& call)
{
    auto connection = self<URLConnection>();
    std::shared_ptr<OperationQueue> queue;
    bool startPump = false;
    {
        std::lock_guard lock(m_mutex);
        queue = m_delegateQueue;
        if (queue) {
            m_deliveries.push_back([delegate, connection, call] { call(*delegate, connection); });
            startPump = !m_delivering;
            m_delivering = true;
        }
    }
    if (!queue) {
        call(*delegate, connection);
        return;
    }
    if (startPump)
        queue->addOperationWithBlock([connection] { connection->pumpDeliveries(); });
}

// Runs the waiting delegate calls in order on the delegate queue, one operation at a time
// (the queue may be concurrent; the delegate must still hear one call after the other).
void URLConnection::pumpDeliveries()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_deliveries.empty()) {
                m_delivering = false;
                return;
            }
            call = std::move(m_deliveries.front());
            m_deliveries.pop_front();
        }
        call();
    }
}

template <class T>
void URLConnection::ask(std::function<T(URLConnectionDelegate&, const URLConnectionPtr&)> question,
                        T fallback, std::function<void(T)> then)
{
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
        queue = m_delegateQueue;
        if (delegate && queue)
            m_paused = true;
    }
    if (!delegate) {
        then(std::move(fallback));
        return;
    }
    if (!queue) {
        T answer = question(*delegate, self<URLConnection>());
        if (!isDone())
            then(std::move(answer));
        return;
    }
    uint64_t loadId = m_loadId;
    dispatch(delegate,
             [question, then, loadId](URLConnectionDelegate& d, const URLConnectionPtr& connection) {
                 T answer = question(d, connection);
                 connection->performOnLoadingThread([connection, answer, then, loadId] {
                     {
                         std::lock_guard lock(connection->m_mutex);
                         connection->m_paused = false;
                     }
                     if (!connection->isDone() && connection->m_loadId == loadId)
                         then(answer);
                     connection->scheduleDrain();
                 });
             });
}

// ---------------------------------------------------------------------------------------
// The load.

void URLConnection::beginLoad()
{
    auto original = originalRequest();
    m_bodyLimit = original->bodyLimit();
    if (auto limit = original->totalTimeLimit())
        armDeadline(*limit);
    askWillSendRequest(original, nullptr, [this](URLRequestPtr request) {
        // No request to send: nothing is loaded and nothing more is said.
        if (!request)
            complete(nullptr);
        else
            load(std::move(request));
    });
}

// The whole load, whatever it waits for (the server, redirects, the delegate), ends at the
// request's total time limit.
void URLConnection::armDeadline(std::chrono::milliseconds limit)
{
    double seconds = std::chrono::duration<double>(limit).count();
    auto deadline = Timer::create(seconds, false, [weak = weakSelf<URLConnection>(), seconds](Timer&) {
        auto connection = weak.lock();
        if (!connection || connection->isDone())
            return;
        auto request = connection->currentRequest();
        auto url = request ? request->url() : std::nullopt;
        log("URL loading: %s did not finish within %g s; it timed out",
            url ? url->absoluteString() : std::string(), seconds);
        connection->fail(urlError(URLErrorTimedOut, url));
    });
    std::lock_guard lock(m_mutex);
    m_deadline = deadline;
    for (const auto& mode : m_modes)
        m_loop->addTimer(deadline, mode);
}

// The body is past the request's limit: the transfer stops and the load fails.
void URLConnection::refuseTooLarge()
{
    auto request = currentRequest();
    auto url = request ? request->url() : std::nullopt;
    log("URL loading: %s is larger than the limit of %llu bytes; refused",
        url ? url->absoluteString() : std::string(), static_cast<unsigned long long>(*m_bodyLimit));
    fail(urlError(URLErrorDataLengthExceedsMaximum, url));
}

void URLConnection::askWillSendRequest(const URLRequestPtr& request, const URLResponsePtr& redirectResponse,
                                       std::function<void(URLRequestPtr)> then)
{
    ask<URLRequestPtr>(
        [request, redirectResponse](URLConnectionDelegate& d, const URLConnectionPtr& c) {
            return d.willSendRequest(c, request, redirectResponse);
        },
        request, std::move(then));
}

void URLConnection::load(URLRequestPtr request)
{
    {
        std::lock_guard lock(m_mutex);
        m_currentRequest = request;
    }
    // A body stream goes out once; sending the request again takes a fresh one.
    if (request->httpBodyStream() && m_bodyStreamSent) {
        ask<std::shared_ptr<InputStream>>(
            [request](URLConnectionDelegate& d, const URLConnectionPtr& c) {
                return d.needNewBodyStream(c, request);
            },
            nullptr,
            [this, request](std::shared_ptr<InputStream> stream) {
                if (!stream) {
                    fail(urlError(URLErrorRequestBodyStreamExhausted, request->url()));
                    return;
                }
                auto fresh = request->mutableCopy();
                fresh->setHTTPBodyStream(std::move(stream));
                m_bodyStreamSent = false;
                load(fresh->copy());
            });
        return;
    }
    auto protocolClass = URLProtocol::classForRequest(request);
    if (!protocolClass) {
        fail(urlError(URLErrorUnsupportedURL, request->url()));
        return;
    }
    if (request->httpBodyStream())
        m_bodyStreamSent = true;

    auto canonical = protocolClass->canonicalRequestForRequest(request);
    m_cacheKey = canonical ? canonical : request;
    CachedURLResponsePtr cached;
    auto policy = request->cachePolicy();
    bool readsCache = policy == URLRequestCachePolicy::UseProtocolCachePolicy ||
                      policy == URLRequestCachePolicy::ReturnCacheDataElseLoad ||
                      policy == URLRequestCachePolicy::ReturnCacheDataDontLoad;
    if (readsCache && m_cacheKey->httpMethod() == "GET")
        if (auto cache = URLCache::sharedURLCache())
            cached = cache->cachedResponseForRequest(*m_cacheKey);

    m_response.reset();
    m_collecting = false;
    m_collected = {};
    m_collectedBytes = 0;
    uint64_t loadId = ++m_loadId;
    auto protocol =
        protocolClass->create(request, cached, std::make_shared<Client>(self<URLConnection>(), loadId));
    {
        std::lock_guard lock(m_mutex);
        m_protocol = protocol;
    }
    protocol->startLoading();
}

void URLConnection::stopProtocol()
{
    URLProtocolPtr protocol;
    {
        std::lock_guard lock(m_mutex);
        protocol = std::move(m_protocol);
    }
    ++m_loadId;
    if (protocol)
        protocol->stopLoading();
}

// Ends the load: the delegate hears `finalCall` (nothing for a null one) and is let go.
void URLConnection::complete(DelegateCall finalCall)
{
    auto keep = self<URLConnection>();
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<Timer> deadline;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Done)
            return;
        m_state = State::Done;
        delegate = std::move(m_delegate);
        m_events.clear();
        m_keepAlive.reset();
        deadline = std::move(m_deadline);
    }
    if (deadline)
        deadline->invalidate();
    m_collecting = false;
    m_collected = {};
    m_collectedBytes = 0;
    stopProtocol();
    if (delegate && finalCall)
        dispatch(delegate, finalCall);
}

void URLConnection::fail(const ErrorPtr& error)
{
    complete([error](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.didFailWithError(c, error); });
}

void URLConnection::onRedirect(const URLRequestPtr& request, const URLResponsePtr& redirectResponse)
{
    if (!request)
        return;
    if (m_redirects >= MaximumRedirects) {
        fail(urlError(URLErrorHTTPTooManyRedirects, request->url()));
        return;
    }
    askWillSendRequest(request, redirectResponse, [this](URLRequestPtr next) {
        // Declined: the protocol goes on and its 3xx answer is what the delegate gets.
        if (!next)
            return;
        ++m_redirects;
        stopProtocol();
        load(std::move(next));
    });
}

void URLConnection::onCachedResponseIsValid(const CachedURLResponsePtr& cachedResponse)
{
    if (!cachedResponse)
        return;
    auto response = cachedResponse->response();
    Data data = cachedResponse->data();
    if (m_bodyLimit && data.length() > *m_bodyLimit) {
        refuseTooLarge();
        return;
    }
    m_response = response;
    deliver([response](URLConnectionDelegate& d, const URLConnectionPtr& c) {
        d.didReceiveResponse(c, response);
    });
    if (!data.empty())
        deliver([data](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.didReceiveData(c, data); });
    complete([](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.didFinishLoading(c); });
}

void URLConnection::onResponse(const URLResponsePtr& response, URLCacheStoragePolicy policy)
{
    if (!response)
        return;
    // A length announced past the limit is refused before any of the body is read.
    m_bodyReceived = 0;
    if (m_bodyLimit && response->expectedContentLength() > 0 &&
        uint64_t(response->expectedContentLength()) > *m_bodyLimit) {
        refuseTooLarge();
        return;
    }
    m_response = response;
    m_storagePolicy = policy;
    m_collected = {};
    m_collectedBytes = 0;
    auto cache = URLCache::sharedURLCache();
    auto request = currentRequest();
    m_collecting = policy != URLCacheStoragePolicy::NotAllowed && cache &&
                   (cache->memoryCapacity() > 0 || cache->diskCapacity() > 0) && request &&
                   isStorable(*request, *response) &&
                   response->expectedContentLength() <=
                       int64_t(std::max(cache->memoryCapacity(), cache->diskCapacity()));
    deliver([response](URLConnectionDelegate& d, const URLConnectionPtr& c) {
        d.didReceiveResponse(c, response);
    });
}

void URLConnection::onData(const Data& data)
{
    if (data.empty())
        return;
    m_bodyReceived += data.length();
    if (m_bodyLimit && m_bodyReceived > *m_bodyLimit) {
        refuseTooLarge();
        return;
    }
    if (m_collecting) {
        // Kept piece by piece and joined only for the cache, so no piece copies what came before.
        m_collected.push_back(data);
        m_collectedBytes += data.length();
        auto cache = URLCache::sharedURLCache();
        if (!cache || m_collectedBytes > std::max(cache->memoryCapacity(), cache->diskCapacity())) {
            m_collecting = false;
            m_collected = {};
            m_collectedBytes = 0;
        }
    }
    deliver([data](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.didReceiveData(c, data); });
}

void URLConnection::onFinish()
{
    auto finished = [](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.didFinishLoading(c); };
    if (!m_collecting || !m_response) {
        complete(finished);
        return;
    }
    m_collecting = false;
    Data body;
    body.reserve(m_collectedBytes);
    for (const Data& piece : m_collected)
        body.append(piece);
    m_collected = {};
    m_collectedBytes = 0;
    auto cached = std::make_shared<CachedURLResponse>(m_response, std::move(body), Value(), m_storagePolicy);
    auto key = m_cacheKey;
    ask<CachedURLResponsePtr>([cached](URLConnectionDelegate& d,
                                       const URLConnectionPtr& c) { return d.willCacheResponse(c, cached); },
                              cached,
                              [this, key, finished](CachedURLResponsePtr answer) {
                                  if (answer && key)
                                      if (auto cache = URLCache::sharedURLCache())
                                          cache->storeCachedResponse(answer, *key);
                                  complete(finished);
                              });
}

void URLConnection::onUploadProgress(int64_t written, int64_t total, int64_t expected)
{
    deliver([=](URLConnectionDelegate& d, const URLConnectionPtr& c) {
        d.didSendBodyData(c, written, total, expected);
    });
}

void URLConnection::onChallenge(const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    if (!challenge)
        return;
    auto space = challenge->protectionSpace();
    ask<bool>(
        [space](URLConnectionDelegate& d, const URLConnectionPtr& c) {
            return d.canAuthenticateAgainstProtectionSpace(c, space);
        },
        true,
        [this, challenge](bool delegateAnswers) {
            if (!delegateAnswers) {
                URLConnectionDelegate::performDefaultHandling(challenge);
                return;
            }
            auto forDelegate =
                std::make_shared<URLAuthenticationChallenge>(*challenge, self<URLConnection>());
            {
                std::lock_guard lock(m_mutex);
                m_challenges.push_back({forDelegate, challenge});
            }
            deliver([forDelegate](URLConnectionDelegate& d, const URLConnectionPtr& c) {
                d.didReceiveAuthenticationChallenge(c, forDelegate);
            });
        });
}

void URLConnection::onChallengeCancelled(const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    std::shared_ptr<URLAuthenticationChallenge> forDelegate;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_challenges.begin(), m_challenges.end(),
                               [&](const PendingChallenge& p) { return p.fromProtocol == challenge; });
        if (it == m_challenges.end())
            return;
        forDelegate = it->forDelegate;
        m_challenges.erase(it);
    }
    deliver([forDelegate](URLConnectionDelegate& d, const URLConnectionPtr& c) {
        d.didCancelAuthenticationChallenge(c, forDelegate);
    });
}

void URLConnection::relayAnswer(
    const std::shared_ptr<URLAuthenticationChallenge>& challenge,
    std::function<void(const std::shared_ptr<URLAuthenticationChallenge>&)> answer)
{
    std::shared_ptr<URLAuthenticationChallenge> original;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_challenges.begin(), m_challenges.end(),
                               [&](const PendingChallenge& p) { return p.forDelegate == challenge; });
        if (it == m_challenges.end())
            return;
        original = it->fromProtocol;
        m_challenges.erase(it);
    }
    if (original && original->sender())
        performOnLoadingThread([original, answer = std::move(answer)] { answer(original); });
}

void URLConnection::useCredential(const URLCredential& credential,
                                  const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    relayAnswer(challenge, [credential](const std::shared_ptr<URLAuthenticationChallenge>& original) {
        original->sender()->useCredential(credential, original);
    });
}

void URLConnection::continueWithoutCredentialForAuthenticationChallenge(
    const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    relayAnswer(challenge, [](const std::shared_ptr<URLAuthenticationChallenge>& original) {
        original->sender()->continueWithoutCredentialForAuthenticationChallenge(original);
    });
}

void URLConnection::cancelAuthenticationChallenge(
    const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    relayAnswer(challenge, [](const std::shared_ptr<URLAuthenticationChallenge>& original) {
        original->sender()->cancelAuthenticationChallenge(original);
    });
}

} // namespace Foundation
