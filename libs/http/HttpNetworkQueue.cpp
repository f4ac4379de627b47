#include "libs/http/HttpNetworkQueue.h"

#include "libs/http/HttpRequest.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/ThreadChecker.h"

namespace {

constexpr int kDefaultWidth = 4;

} // namespace

std::shared_ptr<HttpNetworkQueue> HttpNetworkQueue::queue()
{
    return std::make_shared<HttpNetworkQueue>();
}

HttpNetworkQueue::HttpNetworkQueue() : Named({}, false)
{
    setShouldCancelAllRequestsOnFailure(true);
    OperationQueue::setSuspended(true);
    setMaxConcurrentOperationCount(kDefaultWidth);
}

HttpNetworkQueue::~HttpNetworkQueue()
{
    for (const auto& operation : operations()) {
        if (auto request = std::dynamic_pointer_cast<HttpRequest>(operation))
            request->setQueue(nullptr);
    }
}

// ---- Control ----

void HttpNetworkQueue::addOperation(const std::shared_ptr<Foundation::Operation>& operation)
{
    auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
    if (!request)
        Foundation::Exception::raise(
            "AttemptToAddInvalidRequest",
            "Attempted to add an object that was not an HttpRequest to an HttpNetworkQueue");
    ++m_requestsCount;

    if (showAccurateProgress()) {
        // Building the body first lets it change the method (a GET with a form becomes a POST).
        request->buildPostBody();
        // Only while suspended can the HEAD twin be sure to run before its request.
        if (request->requestMethod() == "GET" && isSuspended()) {
            std::shared_ptr<HttpRequest> head = request->HEADRequest();
            addHEADOperation(head);
            request->addDependency(head);
            if (request->shouldResetDownloadProgress()) {
                resetProgress(downloadReceiver());
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        m_totalBytesToUpload.fetch_add(request->postLength());
    } else {
        m_totalBytesToDownload.fetch_add(1);
        m_totalBytesToUpload.fetch_add(1);
    }
    if (request->shouldResetUploadProgress()) {
        resetProgress(uploadReceiver());
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(showAccurateProgress());
    request->setQueue(self<HttpNetworkQueue>());
    OperationQueue::addOperation(request);
}

void HttpNetworkQueue::addHEADOperation(const std::shared_ptr<Foundation::Operation>& operation)
{
    auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
    if (!request)
        return;
    request->setRequestMethod("HEAD");
    request->setQueuePriority(static_cast<Foundation::Operation::QueuePriority>(HEADRequestPriority));
    request->setShowAccurateProgress(true);
    request->setQueue(self<HttpNetworkQueue>());
    OperationQueue::addOperation(request);
}

void HttpNetworkQueue::go()
{
    setSuspended(false);
}

void HttpNetworkQueue::setSuspended(bool suspended)
{
    OperationQueue::setSuspended(suspended);
}

void HttpNetworkQueue::cancelAllOperations()
{
    m_bytesUploadedSoFar.store(0);
    m_totalBytesToUpload.store(0);
    m_bytesDownloadedSoFar.store(0);
    m_totalBytesToDownload.store(0);
    OperationQueue::cancelAllOperations();
}

void HttpNetworkQueue::reset()
{
    cancelAllOperations();
    setDelegate({});
    setDownloadProgressDelegate({});
    setUploadProgressDelegate({});
    {
        std::lock_guard lock(m_fieldsMutex);
        m_selectors.didStart = nullptr;
        m_selectors.didReceiveResponseHeaders = nullptr;
        m_selectors.didFail = nullptr;
        m_selectors.didFinish = nullptr;
        m_selectors.queueDidFinish = nullptr;
    }
    setSuspended(true);
}

std::shared_ptr<HttpNetworkQueue> HttpNetworkQueue::copyWithZone() const
{
    auto copy = queue();
    Selectors copied;
    std::weak_ptr<HttpRequestDelegate> delegate;
    std::weak_ptr<HttpProgressDelegate> upload, download;
    Foundation::Dictionary userInfo;
    {
        std::lock_guard lock(m_fieldsMutex);
        copied = m_selectors;
        delegate = m_delegate;
        upload = m_uploadProgressDelegate;
        download = m_downloadProgressDelegate;
        userInfo = m_userInfo;
    }
    copy->setDelegate(delegate);
    {
        std::lock_guard lock(copy->m_fieldsMutex);
        copy->m_selectors = std::move(copied);
    }
    copy->setUploadProgressDelegate(upload);
    copy->setDownloadProgressDelegate(download);
    copy->setShouldCancelAllRequestsOnFailure(shouldCancelAllRequestsOnFailure());
    copy->setShowAccurateProgress(showAccurateProgress());
    copy->setUserInfo(std::move(userInfo));
    return copy;
}

// ---- Fields ----

std::shared_ptr<HttpRequestDelegate> HttpNetworkQueue::delegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_delegate.lock();
}

void HttpNetworkQueue::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate)
{
    std::lock_guard lock(m_fieldsMutex);
    m_delegate = std::move(delegate);
}

HttpNetworkQueue::Selectors HttpNetworkQueue::selectors() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_selectors;
}

HttpRequestSelector HttpNetworkQueue::requestDidStartSelector() const
{
    return selectors().didStart;
}

void HttpNetworkQueue::setRequestDidStartSelector(HttpRequestSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.didStart = std::move(selector);
}

HttpHeadersSelector HttpNetworkQueue::requestDidReceiveResponseHeadersSelector() const
{
    return selectors().didReceiveResponseHeaders;
}

void HttpNetworkQueue::setRequestDidReceiveResponseHeadersSelector(HttpHeadersSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.didReceiveResponseHeaders = std::move(selector);
}

HttpRedirectSelector HttpNetworkQueue::requestWillRedirectSelector() const
{
    return selectors().willRedirect;
}

void HttpNetworkQueue::setRequestWillRedirectSelector(HttpRedirectSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.willRedirect = std::move(selector);
}

HttpRequestSelector HttpNetworkQueue::requestDidFinishSelector() const
{
    return selectors().didFinish;
}

void HttpNetworkQueue::setRequestDidFinishSelector(HttpRequestSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.didFinish = std::move(selector);
}

HttpRequestSelector HttpNetworkQueue::requestDidFailSelector() const
{
    return selectors().didFail;
}

void HttpNetworkQueue::setRequestDidFailSelector(HttpRequestSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.didFail = std::move(selector);
}

HttpQueueSelector HttpNetworkQueue::queueDidFinishSelector() const
{
    return selectors().queueDidFinish;
}

void HttpNetworkQueue::setQueueDidFinishSelector(HttpQueueSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors.queueDidFinish = std::move(selector);
}

std::shared_ptr<HttpProgressDelegate> HttpNetworkQueue::uploadProgressDelegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_uploadProgressDelegate.lock();
}

void HttpNetworkQueue::setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver)
{
    {
        std::lock_guard lock(m_fieldsMutex);
        m_uploadProgressDelegate = std::move(receiver);
    }
    resetProgress(uploadReceiver());
}

std::shared_ptr<HttpProgressDelegate> HttpNetworkQueue::downloadProgressDelegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_downloadProgressDelegate.lock();
}

void HttpNetworkQueue::setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver)
{
    {
        std::lock_guard lock(m_fieldsMutex);
        m_downloadProgressDelegate = std::move(receiver);
    }
    resetProgress(downloadReceiver());
}

Foundation::Dictionary HttpNetworkQueue::userInfo() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_userInfo;
}

void HttpNetworkQueue::setUserInfo(Foundation::Dictionary userInfo)
{
    std::lock_guard lock(m_fieldsMutex);
    m_userInfo = std::move(userInfo);
}

// ---- Progress ----

HttpProgressReceiver HttpNetworkQueue::uploadReceiver()
{
    std::weak_ptr<HttpNetworkQueue> weak = self<HttpNetworkQueue>();
    return [weak]() -> std::shared_ptr<HttpProgressDelegate> {
        auto queue = weak.lock();
        return queue ? queue->uploadProgressDelegate() : nullptr;
    };
}

HttpProgressReceiver HttpNetworkQueue::downloadReceiver()
{
    std::weak_ptr<HttpNetworkQueue> weak = self<HttpNetworkQueue>();
    return [weak]() -> std::shared_ptr<HttpProgressDelegate> {
        auto queue = weak.lock();
        return queue ? queue->downloadProgressDelegate() : nullptr;
    };
}

void HttpNetworkQueue::resetProgress(const HttpProgressReceiver& receiver)
{
    if (receiver())
        HttpRequest::performSelector(HttpProgressSelector::SetProgress, receiver, nullptr, 0.0);
}

void HttpNetworkQueue::requestDidReceiveBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes)
{
    Foundation::checkMainThread();
    // Negative amounts (withdrawn bytes) wrap around, as the counters are unsigned.
    m_bytesDownloadedSoFar.fetch_add(static_cast<uint64_t>(bytes));
    if (downloadProgressDelegate())
        HttpRequest::updateProgressIndicator(downloadReceiver(), bytesDownloadedSoFar(),
                                             totalBytesToDownload());
}

void HttpNetworkQueue::requestDidSendBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes)
{
    Foundation::checkMainThread();
    m_bytesUploadedSoFar.fetch_add(static_cast<uint64_t>(bytes));
    if (uploadProgressDelegate())
        HttpRequest::updateProgressIndicator(uploadReceiver(), bytesUploadedSoFar(), totalBytesToUpload());
}

void HttpNetworkQueue::requestIncrementDownloadSizeBy(const std::shared_ptr<HttpRequest>& request,
                                                      int64_t newLength)
{
    Foundation::checkMainThread();
    m_totalBytesToDownload.fetch_add(static_cast<uint64_t>(newLength));
}

void HttpNetworkQueue::requestIncrementUploadSizeBy(const std::shared_ptr<HttpRequest>& request,
                                                    int64_t newLength)
{
    Foundation::checkMainThread();
    m_totalBytesToUpload.fetch_add(static_cast<uint64_t>(newLength));
}

// ---- Life-cycle hooks ----
// The owner's functions are sent without asking the delegate anything: whoever sets one
// implements it. Without a delegate (as after reset) nothing is sent.

void HttpNetworkQueue::requestStarted(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    auto selector = requestDidStartSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, request);
}

void HttpNetworkQueue::requestDidReceiveResponseHeaders(const std::shared_ptr<HttpRequest>& request,
                                                        const Foundation::Dictionary& responseHeaders)
{
    Foundation::checkMainThread();
    auto selector = requestDidReceiveResponseHeadersSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, request, responseHeaders);
}

bool HttpNetworkQueue::implementsRequestWillRedirectToURL() const
{
    return requestWillRedirectSelector() && delegate();
}

void HttpNetworkQueue::requestWillRedirectToURL(const std::shared_ptr<HttpRequest>& request,
                                                const Foundation::URL& newURL)
{
    Foundation::checkMainThread();
    auto selector = requestWillRedirectSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, request, newURL);
}

void HttpNetworkQueue::sendQueueDidFinish()
{
    auto selector = queueDidFinishSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, self<HttpNetworkQueue>());
}

void HttpNetworkQueue::requestFinished(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    --m_requestsCount;
    auto selector = requestDidFinishSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, request);
    // Read again: the delegate may have added requests.
    if (requestsCount() == 0)
        sendQueueDidFinish();
}

void HttpNetworkQueue::requestFailed(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    --m_requestsCount;
    auto selector = requestDidFailSelector();
    auto target = delegate();
    if (selector && target)
        selector(*target, request);
    if (requestsCount() == 0)
        sendQueueDidFinish();
    // Each request cancelled here fails in turn and comes back through this hook.
    if (shouldCancelAllRequestsOnFailure() && requestsCount() > 0)
        cancelAllOperations();
}

bool HttpNetworkQueue::implementsAuthenticationNeededForRequest() const
{
    auto target = delegate();
    return target && target->implementsAuthenticationNeededForRequest();
}

void HttpNetworkQueue::authenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    auto target = delegate();
    if (target && target->implementsAuthenticationNeededForRequest())
        target->authenticationNeededForRequest(request);
}

bool HttpNetworkQueue::implementsProxyAuthenticationNeededForRequest() const
{
    auto target = delegate();
    return target && target->implementsProxyAuthenticationNeededForRequest();
}

void HttpNetworkQueue::proxyAuthenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request)
{
    Foundation::checkMainThread();
    auto target = delegate();
    if (target && target->implementsProxyAuthenticationNeededForRequest())
        target->proxyAuthenticationNeededForRequest(request);
}
