#include "libs/http/HttpRequest.h"

#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/detail/HttpMainThreadReports.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/ReleaseOnMain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/ServiceSlot.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"

#include <chrono>

using namespace Foundation;
using HttpRequestFields::readLocked;
using HttpRequestFields::writeLocked;

// ---------------------------------------------------------------------------------------
// Class state, run-time registration and the application seam

HttpRequestClassState::HttpRequestClassState()
    : requestTimedOutError(makeHttpRequestError(HttpRequestTimedOutError, HttpRequestErrorText::TimedOut)),
      authenticationError(makeHttpRequestError(HttpRequestAuthenticationNeededError,
                                               HttpRequestErrorText::AuthenticationNeeded)),
      requestCancelledError(makeHttpRequestError(HttpRequestCancelledError, HttpRequestErrorText::Cancelled)),
      unableToCreateRequestError(makeHttpRequestError(HttpRequestUnableToCreateRequestError,
                                                      HttpRequestErrorText::UnableToCreateRequest)),
      tooManyRedirectsError(
          makeHttpRequestError(HttpRequestTooManyRedirectsError, HttpRequestErrorText::TooManyRedirects)),
      sharedQueue(OperationQueue::create("HttpRequest shared queue"))
{
    sharedQueue->setMaxConcurrentOperationCount(4);
}

HttpRequestClassState& httpRequestClassState()
{
    // Never destroyed: the network thread outlives static destruction at exit.
    static NoDestructor<HttpRequestClassState> s_state;
    return *s_state;
}

namespace {

const bool s_properties = [] {
    using Runtime::getterOf;
    Runtime::registerProperty(HttpRequest::staticClassName(), "url",
                              getterOf<HttpRequest>([](const HttpRequest& r) {
                                  auto url = r.url();
                                  return url ? Value(url->absoluteString()) : Value();
                              }));
    Runtime::registerProperty(
        HttpRequest::staticClassName(), "responseStatusCode",
        getterOf<HttpRequest>([](const HttpRequest& r) { return r.responseStatusCode(); }));
    Runtime::registerProperty(HttpRequest::staticClassName(), "totalBytesSent",
                              getterOf<HttpRequest>([](const HttpRequest& r) {
                                  return Value::unsignedNumber(r.totalBytesSent());
                              }));
    Runtime::registerProperty(HttpRequest::staticClassName(), "totalBytesRead",
                              getterOf<HttpRequest>([](const HttpRequest& r) {
                                  return Value::unsignedNumber(r.totalBytesRead());
                              }));
    Runtime::registerProperty(HttpRequest::staticClassName(), "responseHeaders",
                              getterOf<HttpRequest>([](const HttpRequest& r) {
                                  auto headers = r.responseHeaders();
                                  return headers ? Value(*headers) : Value();
                              }));
    Runtime::registerProperty(HttpRequest::staticClassName(), "responseData",
                              getterOf<HttpRequest>([](const HttpRequest& r) {
                                  auto data = r.responseData();
                                  return data ? Value(*data) : Value();
                              }));
    // What an agent sends by name: the header it adds, and the body it reads.
    Runtime::registerMethod(
        HttpRequest::staticClassName(),
        "addRequestHeader:value:", Runtime::methodOf<HttpRequest>([](HttpRequest& r, const Array& arguments) {
            r.addRequestHeader(arguments.at(0).stringValue(), arguments.at(1).stringValue());
        }));
    Runtime::registerMethod(HttpRequest::staticClassName(), "responseData",
                            Runtime::methodOf<HttpRequest>([](HttpRequest& r, const Array&) {
                                auto data = r.responseData();
                                return data ? Value(*data) : Value();
                            }));
    return true;
}();

// The application's answers; a default until the application installs its own.
ServiceSlot<HttpApplicationSupport>& applicationSupport()
{
    static NoDestructor<ServiceSlot<HttpApplicationSupport>> s_slot(
        [] { return std::make_shared<HttpApplicationSupport>(); });
    return *s_slot;
}

} // namespace

// The class's own implementations behind its hook points.
struct HttpRequestHookPoints {
    static void main(Object& request) { static_cast<HttpRequest&>(request).runMain(); }
    static void requestStarted(Object& request) { static_cast<HttpRequest&>(request).runRequestStarted(); }
    static void requestFinished(Object& request) { static_cast<HttpRequest&>(request).runRequestFinished(); }
    static void failWithError(Object& request, const ErrorPtr& error)
    {
        static_cast<HttpRequest&>(request).runFailWithError(error);
    }
};

namespace {

// Kept for the life of the process, never destroyed: the network thread may still run a
// request (a cancel arriving late, say) while static objects are torn down at exit, and a
// hook freed under it crashed the process on its way out.
template <class Signature> using ImmortalHook = NoDestructor<std::shared_ptr<Runtime::Hook<Signature>>>;

// The points an agent replaces (around-advice: its replacement runs the one it replaced).
ImmortalHook<void(Object&)> s_mainHook(Runtime::defineHook<void(Object&)>(HttpRequest::staticClassName(),
                                                                          "main",
                                                                          &HttpRequestHookPoints::main));
ImmortalHook<void(Object&)>
    s_requestStartedHook(Runtime::defineHook<void(Object&)>(HttpRequest::staticClassName(), "requestStarted",
                                                            &HttpRequestHookPoints::requestStarted));
ImmortalHook<void(Object&)> s_requestFinishedHook(Runtime::defineHook<void(Object&)>(
    HttpRequest::staticClassName(), "requestFinished", &HttpRequestHookPoints::requestFinished));
ImmortalHook<void(Object&, const ErrorPtr&)> s_failWithErrorHook(
    Runtime::defineHook<void(Object&, const ErrorPtr&)>(HttpRequest::staticClassName(), "failWithError",
                                                        &HttpRequestHookPoints::failWithError));

} // namespace

std::shared_ptr<HttpApplicationSupport> HttpApplicationSupport::shared()
{
    return applicationSupport().get();
}

void HttpApplicationSupport::setShared(std::shared_ptr<HttpApplicationSupport> support)
{
    applicationSupport().install(support ? std::move(support) : std::make_shared<HttpApplicationSupport>());
}

void HttpApplicationSupport::addSkipBackupAttributeToItemAtPath(const std::string& path)
{
    FileManager::defaultManager().setExcludedFromBackup(path, true);
}

// ---------------------------------------------------------------------------------------
// Receivers kept by a request

// ---------------------------------------------------------------------------------------
// Creation

HttpRequest::HttpRequest(std::optional<URL> url)
    : m_selectors(std::make_unique<Selectors>()), m_blocks(std::make_unique<Blocks>())
{
    httpRequestClassState();
    m_runLoopMode = DefaultRunLoopMode;
    m_timeOutSeconds.store(defaultTimeOutSeconds());
    m_url = std::move(url);
    m_downloadCache = defaultCache();
}

HttpRequest::~HttpRequest()
{
    m_destroying = true;
    m_authenticationNeeded.store(0);
    m_request.reset();
    m_clientCertificateIdentity.reset();
    // Only a request that ran has streams and files of its own to clean up: one that never
    // started leaves whatever is at its paths alone.
    if (m_requestRunLoop)
        cancelLoad();
    m_redirectURL.reset();
    if (m_statusTimer)
        m_statusTimer->invalidate();
    // Blocks (and what they captured) are released on the main thread.
    if (m_blocks)
        releaseOnMain(std::shared_ptr<Blocks>(std::move(m_blocks)));
}

std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(std::optional<URL> url)
{
    return std::make_shared<HttpRequest>(std::move(url));
}

std::shared_ptr<HttpRequest>
HttpRequest::requestWithURL(std::optional<URL> url, std::shared_ptr<HttpCacheDelegate> cache, int cachePolicy)
{
    auto request = requestWithURL(std::move(url));
    request->setDownloadCache(cache);
    request->setCachePolicy(cachePolicy);
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::requestOfSameClass(std::optional<URL> url) const
{
    return std::make_shared<HttpRequest>(std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::copyWithZone() const
{
    auto copy = requestOfSameClass(url());
    copy->setDelegate(m_delegate);
    copy->setRequestMethod(requestMethod());
    copy->setPostBody(postBody());
    copy->setShouldStreamPostDataFromDisk(shouldStreamPostDataFromDisk());
    copy->setPostBodyFilePath(postBodyFilePath());
    copy->setRequestHeaders(requestHeaders());
    copy->setRequestCookies(requestCookies());
    copy->setUseCookiePersistence(useCookiePersistence());
    copy->setUseKeychainPersistence(useKeychainPersistence());
    copy->setUseSessionPersistence(useSessionPersistence());
    copy->setAllowCompressedResponse(allowCompressedResponse());
    copy->setDownloadDestinationPath(downloadDestinationPath());
    copy->setTemporaryFileDownloadPath(temporaryFileDownloadPath());
    copy->setUsername(username());
    copy->setPassword(password());
    copy->setDomain(domain());
    copy->setProxyUsername(proxyUsername());
    copy->setProxyPassword(proxyPassword());
    copy->setProxyDomain(proxyDomain());
    copy->setProxyHost(proxyHost());
    copy->setProxyPort(proxyPort());
    copy->setProxyType(proxyType());
    {
        std::lock_guard lock(m_fieldsMutex);
        copy->m_uploadProgressDelegate = m_uploadProgressDelegate;
        copy->m_downloadProgressDelegate = m_downloadProgressDelegate;
        copy->m_selectors->didStart = m_selectors->didStart;
        copy->m_selectors->didFinish = m_selectors->didFinish;
        copy->m_selectors->didFail = m_selectors->didFail;
    }
    copy->setShouldPresentAuthenticationDialog(shouldPresentAuthenticationDialog());
    copy->setShouldPresentProxyAuthenticationDialog(shouldPresentProxyAuthenticationDialog());
    copy->setPostLength(postLength());
    copy->setHaveBuiltPostBody(haveBuiltPostBody());
    copy->setTimeOutSeconds(timeOutSeconds());
    copy->setShouldResetDownloadProgress(shouldResetDownloadProgress());
    copy->setShouldResetUploadProgress(shouldResetUploadProgress());
    copy->setShowAccurateProgress(showAccurateProgress());
    copy->setDefaultResponseEncoding(defaultResponseEncoding());
    copy->setAllowResumeForFileDownloads(allowResumeForFileDownloads());
    copy->setUserInfo(userInfo());
    copy->setTag(tag());
    copy->setUseHTTPVersionOne(useHTTPVersionOne());
    copy->setShouldRedirect(shouldRedirect());
    copy->setValidatesSecureCertificate(validatesSecureCertificate());
    copy->setClientCertificateIdentity(clientCertificateIdentity());
    copy->setClientCertificates(clientCertificates());
    copy->setPACurl(PACurl());
    copy->setShouldPresentCredentialsBeforeChallenge(shouldPresentCredentialsBeforeChallenge());
    copy->setNumberOfTimesToRetryOnTimeout(numberOfTimesToRetryOnTimeout());
    copy->setShouldUseRFC2616RedirectBehaviour(shouldUseRFC2616RedirectBehaviour());
    copy->setShouldAttemptPersistentConnection(shouldAttemptPersistentConnection());
    copy->setPersistentConnectionTimeoutSeconds(persistentConnectionTimeoutSeconds());
    copy->setAuthenticationScheme(authenticationScheme());
    return copy;
}

std::shared_ptr<HttpRequest> HttpRequest::HEADRequest()
{
    auto head = requestOfSameClass(url());
    head->setRequestHeaders(requestHeaders());
    head->setRequestCookies(requestCookies());
    head->setUseCookiePersistence(useCookiePersistence());
    head->setUseKeychainPersistence(useKeychainPersistence());
    head->setUseSessionPersistence(useSessionPersistence());
    head->setAllowCompressedResponse(allowCompressedResponse());
    head->setUsername(username());
    head->setPassword(password());
    head->setDomain(domain());
    head->setProxyUsername(proxyUsername());
    head->setProxyPassword(proxyPassword());
    head->setProxyDomain(proxyDomain());
    head->setProxyHost(proxyHost());
    head->setProxyPort(proxyPort());
    head->setProxyType(proxyType());
    head->setShouldPresentAuthenticationDialog(shouldPresentAuthenticationDialog());
    head->setShouldPresentProxyAuthenticationDialog(shouldPresentProxyAuthenticationDialog());
    head->setTimeOutSeconds(timeOutSeconds());
    head->setUseHTTPVersionOne(useHTTPVersionOne());
    head->setValidatesSecureCertificate(validatesSecureCertificate());
    head->setClientCertificateIdentity(clientCertificateIdentity());
    head->setClientCertificates(clientCertificates());
    head->setPACurl(PACurl());
    head->setShouldPresentCredentialsBeforeChallenge(shouldPresentCredentialsBeforeChallenge());
    head->setNumberOfTimesToRetryOnTimeout(numberOfTimesToRetryOnTimeout());
    head->setShouldUseRFC2616RedirectBehaviour(shouldUseRFC2616RedirectBehaviour());
    head->setShouldAttemptPersistentConnection(shouldAttemptPersistentConnection());
    head->setPersistentConnectionTimeoutSeconds(persistentConnectionTimeoutSeconds());
    head->setMainRequest(self<HttpRequest>());
    head->setRequestMethod("HEAD");
    return head;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void HttpRequest::startAsynchronous()
{
    sharedQueue()->addOperation(self<HttpRequest>());
}

void HttpRequest::start()
{
    m_inProgress.store(true);
    setExecuting(true);
    auto me = self<HttpRequest>();
    Thread::performOn(
        threadForRequest(me),
        [me] {
            HttpMainThreadReports step;
            me->main();
        },
        false);
}

void HttpRequest::startSynchronous()
{
    setSynchronous(true);
    setRunLoopMode(HttpRequestRunLoopMode);
    m_inProgress.store(true);
    setExecuting(true);
    if (!isCancelled() && !complete()) {
        auto keep = self<HttpRequest>();
        main();
        // The request's streams and timers are scheduled on this thread's loop in the
        // private mode; blocks performed onto it (a cancel) come in that mode too.
        while (!complete())
            RunLoop::current().runUntil([this] { return complete(); }, std::chrono::hours(24 * 365),
                                        HttpRequestRunLoopMode);
    }
    m_inProgress.store(false);
}

void HttpRequest::main()
{
    (*s_mainHook)->call(*this);
}

void HttpRequest::requestFinished()
{
    (*s_requestFinishedHook)->call(*this);
}

void HttpRequest::failWithError(const ErrorPtr& error)
{
    (*s_failWithErrorHook)->call(*this, error);
}

void HttpRequest::runMain()
{
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    {
        std::lock_guard lock(m_fieldsMutex);
        m_requestRunLoop = RunLoop::current().shared();
    }
    try {
        beginBackgroundTaskIfNeeded();
        if (error()) {
            setComplete(true);
            markAsFinished();
            return;
        }
        sendMainSteps();
    } catch (const Exception& exception) {
        Dictionary underlyingInfo = exception.userInfo();
        Dictionary info{{LocalizedDescriptionKey, Value(exception.name())},
                        {LocalizedFailureReasonErrorKey, Value(exception.reason())},
                        {UnderlyingErrorKey,
                         Value(Error::create(HttpRequestErrorDomain, HttpRequestUnexpectedExceptionError,
                                             std::move(underlyingInfo)))}};
        failWithError(
            Error::create(HttpRequestErrorDomain, HttpRequestUnexpectedExceptionError, std::move(info)));
    } catch (const std::exception& exception) {
        Dictionary info{{LocalizedDescriptionKey, Value("std::exception")},
                        {LocalizedFailureReasonErrorKey, Value(exception.what())},
                        {UnderlyingErrorKey,
                         Value(Error::create(HttpRequestErrorDomain, HttpRequestUnexpectedExceptionError))}};
        failWithError(
            Error::create(HttpRequestErrorDomain, HttpRequestUnexpectedExceptionError, std::move(info)));
    }
}

void HttpRequest::beginBackgroundTaskIfNeeded()
{
    if (!isMultitaskingSupported() || !shouldContinueWhenAppEntersBackground())
        return;
    unsigned task = m_backgroundTask.load();
    if (task != HttpApplicationSupport::InvalidBackgroundTask)
        return;
    std::weak_ptr<HttpRequest> weak = self<HttpRequest>();
    // The handler holds nothing strongly: the application keeps it until the task ends.
    m_backgroundTask.store(HttpApplicationSupport::shared()->beginBackgroundTask([weak] {
        // The system is about to suspend the application: the request gives up.
        Thread::performOnMain(
            [weak] {
                auto request = weak.lock();
                if (!request)
                    return;
                unsigned current =
                    request->m_backgroundTask.exchange(HttpApplicationSupport::InvalidBackgroundTask);
                if (current != HttpApplicationSupport::InvalidBackgroundTask)
                    HttpApplicationSupport::shared()->endBackgroundTask(current);
                request->cancel();
            },
            Thread::isMainThread());
    }));
}

void HttpRequest::endBackgroundTaskOnMainThread()
{
    if (!isMultitaskingSupported() || !shouldContinueWhenAppEntersBackground())
        return;
    std::weak_ptr<HttpRequest> weak;
    if (!m_destroying)
        weak = self<HttpRequest>();
    auto end = [this, weak, destroying = m_destroying] {
        auto request = weak.lock();
        if (!request && !destroying)
            return;
        unsigned current = m_backgroundTask.exchange(HttpApplicationSupport::InvalidBackgroundTask);
        if (current != HttpApplicationSupport::InvalidBackgroundTask)
            HttpApplicationSupport::shared()->endBackgroundTask(current);
    };
    if (Thread::isMainThread() || m_destroying)
        end();
    else
        HttpMainThreadReports::send(end);
}

void HttpRequest::markAsFinished()
{
    std::shared_ptr<HttpRequest> keep;
    if (!m_destroying)
        keep = self<HttpRequest>();
    {
        std::shared_ptr<CFNetwork::HTTPMessage> message;
        std::lock_guard lock(m_fieldsMutex);
        message = std::move(m_request);
    }
    releaseAuthentication();
    // The status check ends with the request (a synchronous request's thread may never run
    // its private mode again).
    setStatusTimer(nullptr);
    bool wasFinished = m_finished.exchange(true);
    m_inProgress.store(false);
    if (!wasFinished)
        setFinished(true);
    endBackgroundTaskOnMainThread();
}

void HttpRequest::cancel()
{
    auto me = self<HttpRequest>();
    performOnRequestThread([me] { me->cancelOnRequestThread(); });
}

void HttpRequest::cancelOnRequestThread()
{
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    // A request waiting for credentials is complete (its challenged answer has arrived) and
    // still ends here: nobody may ever answer it.
    if (cancelledFlag() || (complete() && !m_waitingForCredentials.exchange(false)))
        return;
    failWithError(httpRequestClassState().requestCancelledError);
    setComplete(true);
    cancelLoad();
    Operation::cancel();
}

void HttpRequest::clearDelegatesAndCancel()
{
    {
        std::lock_guard cancelled(m_cancelledLock);
        {
            std::lock_guard lock(m_fieldsMutex);
            m_delegate.reset();
            m_uploadProgressDelegate.reset();
            m_downloadProgressDelegate.reset();
        }
        setQueue(nullptr);
        releaseBlocksOnMainThread();
    }
    cancel();
}

bool HttpRequest::isCancelled() const
{
    std::lock_guard cancelled(m_cancelledLock);
    return cancelledFlag();
}

void HttpRequest::releaseBlocksOnMainThread()
{
    auto released = std::make_shared<Blocks>();
    {
        std::lock_guard lock(m_fieldsMutex);
        std::swap(*released, *m_blocks);
    }
    releaseOnMain(std::move(released));
}

// ---------------------------------------------------------------------------------------
// Threads and delivery

std::shared_ptr<Thread> HttpRequest::threadForRequest(const std::shared_ptr<HttpRequest>&)
{
    auto& state = httpRequestClassState();
    if (state.networkThreadReady.load())
        return state.networkThread;
    std::lock_guard lock(state.classLock);
    if (!state.networkThread) {
        state.networkThread = Thread::create(
            [] {
                // A source that never fires keeps the loop from running out of work.
                auto keepAlive = RunLoopSource::create([] {});
                RunLoop::current().addSource(keepAlive, DefaultRunLoopMode);
                for (;;)
                    RunLoop::current().runInMode(DefaultRunLoopMode, 1.0e10, true);
            },
            "HttpRequest");
        state.networkThread->start();
        state.networkThreadReady.store(true);
    }
    return state.networkThread;
}

void HttpRequest::performOnRequestThread(std::function<void()> work)
{
    std::shared_ptr<RunLoop> loop;
    std::string mode;
    {
        std::lock_guard lock(m_fieldsMutex);
        loop = m_requestRunLoop;
        mode = m_runLoopMode;
    }
    auto step = [work = std::move(work)] {
        HttpMainThreadReports reports;
        work();
    };
    if (loop && !loop->isDead()) {
        loop->perform(std::move(step), {mode});
        return;
    }
    Thread::performOn(threadForRequest(self<HttpRequest>()), std::move(step), false);
}

void HttpRequest::performOnMainThread(std::function<void()> work) const
{
    HttpMainThreadReports::send(std::move(work));
}

void HttpRequest::performBlockOnMainThread(Block block)
{
    performOnMainThread([block = std::move(block)] { callBlock(block); });
}

void HttpRequest::callBlock(const Block& block)
{
    if (block)
        block();
}

void HttpRequest::requestStarted()
{
    (*s_requestStartedHook)->call(*this);
}

void HttpRequest::runRequestStarted()
{
    if (error() || mainRequest())
        return;
    auto me = self<HttpRequest>();
    auto d = delegate();
    auto selector = didStartSelector();
    if (d && selector)
        selector(*d, me);
    Block block = readLocked(m_fieldsMutex, m_blocks->started);
    if (block)
        block();
    if (auto q = queue())
        q->requestStarted(me);
}

void HttpRequest::reportRequestStarted()
{
    auto me = self<HttpRequest>();
    performOnMainThread([me] { me->requestStarted(); });
}

void HttpRequest::reportReceivedResponseHeaders(const Dictionary& headers)
{
    auto me = self<HttpRequest>();
    performOnMainThread([me, headers] {
        if (me->error() || me->mainRequest())
            return;
        auto d = me->delegate();
        auto selector = me->didReceiveResponseHeadersSelector();
        if (d && selector)
            selector(*d, me, headers);
        HeadersBlock block = readLocked(me->m_fieldsMutex, me->m_blocks->headersReceived);
        if (block)
            block(headers);
        if (auto q = me->queue())
            q->requestDidReceiveResponseHeaders(me, headers);
    });
}

void HttpRequest::reportWillRedirectToURL(const URL& newURL)
{
    auto me = self<HttpRequest>();
    performOnMainThread([me, newURL] {
        if (me->error() || me->mainRequest())
            return;
        auto d = me->delegate();
        HttpRedirectSelector selector;
        bool isDefault;
        {
            std::lock_guard lock(me->m_fieldsMutex);
            selector = me->m_selectors->willRedirect;
            isDefault = me->m_selectors->willRedirectIsDefault;
        }
        if (d && selector && (!isDefault || d->implementsRequestWillRedirectToURL()))
            selector(*d, me, newURL);
        if (auto q = me->queue(); q && q->implementsRequestWillRedirectToURL())
            q->requestWillRedirectToURL(me, newURL);
    });
}

void HttpRequest::reportRedirected()
{
    auto me = self<HttpRequest>();
    performOnMainThread([me] {
        if (me->error() || me->mainRequest())
            return;
        if (auto d = me->delegate())
            d->requestRedirected(me);
        Block block = readLocked(me->m_fieldsMutex, me->m_blocks->requestRedirected);
        if (block)
            block();
    });
}

void HttpRequest::passOnReceivedData(const Data& data)
{
    auto me = self<HttpRequest>();
    performOnMainThread([me, data] {
        auto d = me->delegate();
        HttpDataSelector selector;
        bool isDefault;
        {
            std::lock_guard lock(me->m_fieldsMutex);
            selector = me->m_selectors->didReceiveData;
            isDefault = me->m_selectors->didReceiveDataIsDefault;
        }
        if (d && selector && (!isDefault || d->implementsRequestDidReceiveData()))
            selector(*d, me, data);
        DataBlock block = readLocked(me->m_fieldsMutex, me->m_blocks->dataReceived);
        if (block)
            block(data);
    });
}

void HttpRequest::reportFinished()
{
    auto me = self<HttpRequest>();
    auto d = delegate();
    auto selector = didFinishSelector();
    if (d && selector)
        selector(*d, me);
    Block block = readLocked(m_fieldsMutex, m_blocks->completion);
    if (block)
        block();
    if (auto q = queue())
        q->requestFinished(me);
}

void HttpRequest::reportFailure()
{
    auto me = self<HttpRequest>();
    auto d = delegate();
    auto selector = didFailSelector();
    if (d && selector)
        selector(*d, me);
    Block block = readLocked(m_fieldsMutex, m_blocks->failure);
    if (block)
        block();
    if (auto q = queue())
        q->requestFailed(me);
}

// ---------------------------------------------------------------------------------------
// Class operations

bool HttpRequest::isMultitaskingSupported()
{
    return HttpApplicationSupport::shared()->isMultitaskingSupported();
}
