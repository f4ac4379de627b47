// Progress: what a request tells its progress receivers, its queue and its byte blocks about
// its upload and download, and the main-thread delivery every progress message goes through.
#include "libs/http/HttpRequest.h"

#include "libs/http/detail/HttpMainThreadReports.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/Thread.h"

using namespace Foundation;

namespace {

HttpProgressReceiver queueReceiver(const std::shared_ptr<HttpRequest>& request)
{
    return [weak = std::weak_ptr<HttpRequest>(request)]() -> std::shared_ptr<HttpProgressDelegate> {
        auto r = weak.lock();
        return r ? std::dynamic_pointer_cast<HttpProgressDelegate>(r->queue()) : nullptr;
    };
}

HttpProgressReceiver uploadReceiver(const std::shared_ptr<HttpRequest>& request)
{
    return [weak = std::weak_ptr<HttpRequest>(request)]() -> std::shared_ptr<HttpProgressDelegate> {
        auto r = weak.lock();
        return r ? r->uploadProgressDelegate() : nullptr;
    };
}

HttpProgressReceiver downloadReceiver(const std::shared_ptr<HttpRequest>& request)
{
    return [weak = std::weak_ptr<HttpRequest>(request)]() -> std::shared_ptr<HttpProgressDelegate> {
        auto r = weak.lock();
        return r ? r->downloadProgressDelegate() : nullptr;
    };
}

} // namespace

template <class B, class... Arguments> void HttpRequest::sendToBlock(B Blocks::*block, Arguments... arguments)
{
    {
        std::lock_guard lock(m_fieldsMutex);
        if (!((*m_blocks).*block))
            return;
    }
    performOnMainThread([me = self<HttpRequest>(), block, arguments...] {
        B current;
        {
            std::lock_guard lock(me->m_fieldsMutex);
            current = (*me->m_blocks).*block;
        }
        if (current)
            current(arguments...);
    });
}

void HttpRequest::performSelector(HttpProgressSelector selector, const HttpProgressReceiver& target,
                                  const std::shared_ptr<HttpRequest>& object, double amount,
                                  std::shared_ptr<const void> callerToRetain)
{
    if (!target)
        return;
    auto deliver = [selector, target, object, amount, callerToRetain] {
        // The field is read again now: a receiver cleared meanwhile gets nothing.
        auto receiver = target();
        if (!receiver)
            return;
        // Byte counts are whole; a fraction (which may be NaN for a total of 0) is never converted.
        auto bytes = [amount] { return static_cast<int64_t>(amount); };
        switch (selector) {
        case HttpProgressSelector::SetProgress:
            receiver->setProgress(static_cast<float>(amount));
            break;
        case HttpProgressSelector::RequestDidReceiveBytes:
            receiver->requestDidReceiveBytes(object, bytes());
            break;
        case HttpProgressSelector::RequestDidSendBytes:
            receiver->requestDidSendBytes(object, bytes());
            break;
        case HttpProgressSelector::RequestIncrementDownloadSizeBy:
            receiver->requestIncrementDownloadSizeBy(object, bytes());
            break;
        case HttpProgressSelector::RequestIncrementUploadSizeBy:
            receiver->requestIncrementUploadSizeBy(object, bytes());
            break;
        }
    };
    if (Thread::isMainThread())
        deliver();
    else if (target())
        // A message nobody would receive now is not sent: most requests have no progress
        // receivers, and each delivery is work for the main thread.
        HttpMainThreadReports::send(std::move(deliver));
}

void HttpRequest::updateProgressIndicator(const HttpProgressReceiver& indicator, uint64_t progress,
                                          uint64_t total)
{
    // A total of 0 gives a fraction that is not finite; the receiver gets it as it is.
    double fraction = double(progress) / double(total);
    if (Thread::isMainThread()) {
        // Delivered at once, in order; the lock would only make a receiver that touches a
        // request wait for that request's network step.
        performSelector(HttpProgressSelector::SetProgress, indicator, nullptr, static_cast<float>(fraction));
        return;
    }
    // Fractions of different requests for one receiver are queued in the order computed.
    std::lock_guard lock(httpRequestClassState().progressLock);
    performSelector(HttpProgressSelector::SetProgress, indicator, nullptr, static_cast<float>(fraction));
}

void HttpRequest::updateProgressIndicators()
{
    if (mainRequest())
        return;
    if (showAccurateProgress() || (complete() && !updatedProgress())) {
        updateUploadProgress();
        updateDownloadProgress();
    }
}

void HttpRequest::updateUploadProgress()
{
    if (cancelledFlag() || totalBytesSent() == 0)
        return;
    auto me = self<HttpRequest>();
    // The platform fills its send buffer at once: the first count says nothing about bytes
    // on the wire, so it comes off the expected total and progress is measured above it.
    if (uploadBufferSize() == 0 && totalBytesSent() != postLength()) {
        setUploadBufferSize(totalBytesSent());
        incrementUploadSizeBy(-int64_t(uploadBufferSize()));
    }
    int64_t amount;
    if (showAccurateProgress()) {
        if (totalBytesSent() < postLength() && lastBytesSent() == 0)
            return;
        amount = int64_t(totalBytesSent()) - int64_t(lastBytesSent());
    } else {
        amount = 1;
        m_updatedProgress.store(true);
    }
    if (amount == 0)
        return;
    performSelector(HttpProgressSelector::RequestDidSendBytes, queueReceiver(me), me, double(amount));
    performSelector(HttpProgressSelector::RequestDidSendBytes, uploadReceiver(me), me, double(amount));
    updateProgressIndicator(uploadReceiver(me), totalBytesSent() - uploadBufferSize(),
                            postLength() - uploadBufferSize());
    sendToBlock(&Blocks::bytesSent, uint64_t(amount), postLength());
}

void HttpRequest::updateDownloadProgress()
{
    if (!responseHeaders() || needsRedirect() || m_restartPending)
        return;
    if (contentLength() == 0 && !complete())
        return;
    auto me = self<HttpRequest>();
    uint64_t soFar = totalBytesRead() + partialDownloadSize();
    int64_t amount;
    if (showAccurateProgress() && contentLength() != 0) {
        amount = int64_t(soFar) - int64_t(lastBytesRead());
    } else {
        amount = 1;
        m_updatedProgress.store(true);
    }
    if (amount == 0)
        return;
    uint64_t total = contentLength() + partialDownloadSize();
    performSelector(HttpProgressSelector::RequestDidReceiveBytes, queueReceiver(me), me, double(amount));
    performSelector(HttpProgressSelector::RequestDidReceiveBytes, downloadReceiver(me), me, double(amount));
    updateProgressIndicator(downloadReceiver(me), soFar, total);
    sendToBlock(&Blocks::bytesReceived, uint64_t(amount), total);
    setLastBytesRead(soFar);
}

void HttpRequest::incrementDownloadSizeBy(int64_t length)
{
    auto me = self<HttpRequest>();
    performSelector(HttpProgressSelector::RequestIncrementDownloadSizeBy, queueReceiver(me), me,
                    double(length));
    performSelector(HttpProgressSelector::RequestIncrementDownloadSizeBy, downloadReceiver(me), me,
                    double(length));
    sendToBlock(&Blocks::downloadSizeIncremented, length);
}

void HttpRequest::incrementUploadSizeBy(int64_t length)
{
    auto me = self<HttpRequest>();
    performSelector(HttpProgressSelector::RequestIncrementUploadSizeBy, queueReceiver(me), me,
                    double(length));
    performSelector(HttpProgressSelector::RequestIncrementUploadSizeBy, uploadReceiver(me), me,
                    double(length));
    sendToBlock(&Blocks::uploadSizeIncremented, length);
}

void HttpRequest::removeUploadProgressSoFar()
{
    auto me = self<HttpRequest>();
    int64_t withdrawn = -int64_t(totalBytesSent());
    performSelector(HttpProgressSelector::RequestDidSendBytes, queueReceiver(me), me, double(withdrawn));
    performSelector(HttpProgressSelector::RequestDidSendBytes, uploadReceiver(me), me, double(withdrawn));
    updateProgressIndicator(uploadReceiver(me), 0, postLength());
    sendToBlock(&Blocks::bytesSent, uint64_t(withdrawn), postLength());
}
