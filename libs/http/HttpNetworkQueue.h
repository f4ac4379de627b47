// An operation queue for HttpRequest objects. It runs them at a fixed width (4 unless set),
// counts the requests added and not yet finished or failed, passes their start, headers,
// redirect, finish and failure on to one delegate through the functions its owner sets
// (and `queueDidFinishSelector` each time the count falls to 0), cancels everything left
// when one request fails (unless told not to), and adds the byte counts and sizes of all
// its requests into one upload and one download fraction for queue-level progress
// receivers. Every request it runs reports to it (it is the request's `queue`), on the
// main thread.
//
// A new queue is suspended: fill it, then `go`. With `showAccurateProgress`, a GET added
// while the queue is still suspended gets a HEAD twin that runs first and announces the
// download's size, so the fraction is right from the start; without it every request
// counts as one unit each way and the download fraction is the share of requests done.
//
//     auto queue = HttpNetworkQueue::queue();
//     queue->setDelegate(self);
//     queue->setRequestDidFinishSelector([](HttpRequestDelegate& d, const auto& r) { ... });
//     queue->setDownloadProgressDelegate(progressView);
//     queue->addOperation(request);
//     queue->go();
//
// A request stopped with `clearDelegatesAndCancel` no longer reports to its queue, so
// `requestsCount` keeps counting it and `queueDidFinishSelector` does not come for it; the
// queue's `operationCount` drops once the request has finished. Owners that stop requests
// that way look at `operations` / `operationCount`.
#pragma once

#include "libs/http/HttpProgressDelegate.h"
#include "libs/http/HttpRequestDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class HttpNetworkQueue;

// What the queue sends its delegate when its count of requests falls to 0.
using HttpQueueSelector = std::function<void(HttpRequestDelegate&, const std::shared_ptr<HttpNetworkQueue>&)>;

class HttpNetworkQueue
    : public Foundation::Named<HttpNetworkQueue, "HttpNetworkQueue", Foundation::OperationQueue>,
      public HttpRequestDelegate,
      public HttpProgressDelegate {
public:
    // A HEAD twin runs before everything of the named priorities (the highest is 8).
    static constexpr int HEADRequestPriority = 10;

    static std::shared_ptr<HttpNetworkQueue> queue();
    HttpNetworkQueue();
    // Requests still held forget their queue.
    ~HttpNetworkQueue() override;

    // Raises "AttemptToAddInvalidRequest" for anything but an HttpRequest.
    void addOperation(const std::shared_ptr<Foundation::Operation>& operation) override;
    // Adds a request as a HEAD request of top priority, not counted in `requestsCount`;
    // anything but an HttpRequest is ignored.
    void addHEADOperation(const std::shared_ptr<Foundation::Operation>& operation);
    void go();
    void setSuspended(bool suspended) override;
    // Zeroes the four byte counters, then cancels every request still held.
    void cancelAllOperations() override;
    // Cancels everything, forgets the delegate, the receivers and the selectors (all but
    // the redirect one) and suspends the queue, ready to be filled anew.
    void reset();
    // A new suspended queue of width 4 with this one's delegate, selectors, receivers,
    // flags and user info (not its width or its requests).
    virtual std::shared_ptr<HttpNetworkQueue> copyWithZone() const;

    std::shared_ptr<HttpRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
    HttpRequestSelector requestDidStartSelector() const;
    void setRequestDidStartSelector(HttpRequestSelector selector);
    HttpHeadersSelector requestDidReceiveResponseHeadersSelector() const;
    void setRequestDidReceiveResponseHeadersSelector(HttpHeadersSelector selector);
    HttpRedirectSelector requestWillRedirectSelector() const;
    void setRequestWillRedirectSelector(HttpRedirectSelector selector);
    HttpRequestSelector requestDidFinishSelector() const;
    void setRequestDidFinishSelector(HttpRequestSelector selector);
    HttpRequestSelector requestDidFailSelector() const;
    void setRequestDidFailSelector(HttpRequestSelector selector);
    HttpQueueSelector queueDidFinishSelector() const;
    void setQueueDidFinishSelector(HttpQueueSelector selector);

    // Held weakly; setting one sets its progress to 0.
    std::shared_ptr<HttpProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver);
    std::shared_ptr<HttpProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver);

    uint64_t bytesUploadedSoFar() const { return m_bytesUploadedSoFar.load(); }
    void setBytesUploadedSoFar(uint64_t bytes) { m_bytesUploadedSoFar.store(bytes); }
    uint64_t totalBytesToUpload() const { return m_totalBytesToUpload.load(); }
    void setTotalBytesToUpload(uint64_t bytes) { m_totalBytesToUpload.store(bytes); }
    uint64_t bytesDownloadedSoFar() const { return m_bytesDownloadedSoFar.load(); }
    void setBytesDownloadedSoFar(uint64_t bytes) { m_bytesDownloadedSoFar.store(bytes); }
    uint64_t totalBytesToDownload() const { return m_totalBytesToDownload.load(); }
    void setTotalBytesToDownload(uint64_t bytes) { m_totalBytesToDownload.store(bytes); }
    bool shouldCancelAllRequestsOnFailure() const { return m_shouldCancelAllRequestsOnFailure.load(); }
    void setShouldCancelAllRequestsOnFailure(bool cancel)
    {
        m_shouldCancelAllRequestsOnFailure.store(cancel);
    }
    int requestsCount() const { return m_requestsCount.load(); }
    bool showAccurateProgress() const { return m_showAccurateProgress.load(); }
    void setShowAccurateProgress(bool accurate) { m_showAccurateProgress.store(accurate); }
    Foundation::Dictionary userInfo() const;
    void setUserInfo(Foundation::Dictionary userInfo);

    // ---- What its requests call (on the main thread) ----

    void requestStarted(const std::shared_ptr<HttpRequest>& request) override;
    void requestDidReceiveResponseHeaders(const std::shared_ptr<HttpRequest>& request,
                                          const Foundation::Dictionary& responseHeaders) override;
    // Only with a redirect selector and a delegate to send it to: a request then waits for
    // the delegate's decision.
    bool implementsRequestWillRedirectToURL() const override;
    void requestWillRedirectToURL(const std::shared_ptr<HttpRequest>& request,
                                  const Foundation::URL& newURL) override;
    void requestFinished(const std::shared_ptr<HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<HttpRequest>& request) override;
    // The delegate's own answers.
    bool implementsAuthenticationNeededForRequest() const override;
    void authenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) override;
    bool implementsProxyAuthenticationNeededForRequest() const override;
    void proxyAuthenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) override;

    void requestDidReceiveBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes) override;
    void requestDidSendBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes) override;
    void requestIncrementDownloadSizeBy(const std::shared_ptr<HttpRequest>& request,
                                        int64_t newLength) override;
    void requestIncrementUploadSizeBy(const std::shared_ptr<HttpRequest>& request,
                                      int64_t newLength) override;

private:
    struct Selectors {
        HttpRequestSelector didStart;
        HttpHeadersSelector didReceiveResponseHeaders;
        HttpRedirectSelector willRedirect;
        HttpRequestSelector didFinish;
        HttpRequestSelector didFail;
        HttpQueueSelector queueDidFinish;
    };

    Selectors selectors() const;
    // Where deliveries find the receivers: the field as it is when the message arrives.
    HttpProgressReceiver uploadReceiver();
    HttpProgressReceiver downloadReceiver();
    void resetProgress(const HttpProgressReceiver& receiver);
    void sendQueueDidFinish();

    mutable std::mutex m_fieldsMutex;
    std::weak_ptr<HttpRequestDelegate> m_delegate;
    Selectors m_selectors;
    std::weak_ptr<HttpProgressDelegate> m_uploadProgressDelegate;
    std::weak_ptr<HttpProgressDelegate> m_downloadProgressDelegate;
    Foundation::Dictionary m_userInfo;

    std::atomic<uint64_t> m_bytesUploadedSoFar{0};
    std::atomic<uint64_t> m_totalBytesToUpload{0};
    std::atomic<uint64_t> m_bytesDownloadedSoFar{0};
    std::atomic<uint64_t> m_totalBytesToDownload{0};
    std::atomic<bool> m_shouldCancelAllRequestsOnFailure{true};
    std::atomic<int> m_requestsCount{0};
    std::atomic<bool> m_showAccurateProgress{false};
};
