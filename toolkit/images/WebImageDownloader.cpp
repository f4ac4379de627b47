#include "toolkit/images/WebImageDownloader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLRequest.h"
#include "toolkit/images/WebImageDecoder.h"

std::shared_ptr<WebImageDownloader>
WebImageDownloader::downloaderWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate)
{
    return downloaderWithURL(url, delegate, Foundation::Value());
}

std::shared_ptr<WebImageDownloader>
WebImageDownloader::downloaderWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate,
                                      const Foundation::Value& userInfo)
{
    return downloaderWithURL(url, delegate, userInfo, false);
}

std::shared_ptr<WebImageDownloader>
WebImageDownloader::downloaderWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate,
                                      const Foundation::Value& userInfo, bool lowPriority)
{
    auto downloader = std::make_shared<WebImageDownloader>(Key());
    downloader->m_url = url;
    downloader->m_delegate = delegate;
    downloader->m_userInfo = userInfo;
    downloader->m_lowPriority = lowPriority;
    if (Foundation::Thread::isMainThread())
        downloader->start();
    else
        Dispatch::Queue::main().sync([&] { downloader->start(); });
    return downloader;
}

void WebImageDownloader::start()
{
    Foundation::checkMainThread();
    auto request = Foundation::URLRequest::requestWithURL(
        m_url, Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, TimeoutInterval);
    m_cancelled = false;
    m_connection =
        m_url ? Foundation::URLConnection::create(request, self<WebImageDownloader>(), false) : nullptr;
    if (!m_connection) {
        if (auto delegate = m_delegate.lock())
            delegate->imageDownloaderDidFailWithError(*this, nullptr);
        return;
    }
    // A high-priority image keeps loading while a table is dragged (the tracking mode).
    m_connection->scheduleInRunLoop(Foundation::RunLoop::current(), m_lowPriority
                                                                        ? Foundation::DefaultRunLoopMode
                                                                        : Foundation::RunLoopCommonModes);
    m_connection->start();
    m_imageData = std::make_shared<Foundation::Data>();
    Foundation::NotificationCenter::defaultCenter().post(WebImageDownloadStartNotification);
}

void WebImageDownloader::cancel()
{
    Foundation::checkMainThread();
    m_cancelled = true;
    if (!m_connection)
        return;
    m_connection->cancel();
    endConnection();
}

void WebImageDownloader::endConnection()
{
    m_connection.reset();
    Foundation::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
}

void WebImageDownloader::refuseBody()
{
    auto keepAlive = self<WebImageDownloader>();
    if (m_connection)
        m_connection->cancel();
    endConnection();
    m_imageData = std::make_shared<Foundation::Data>();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    delegate->imageDownloaderDidFinish(*this);
    if (!m_cancelled && delegate->implementsImageDownloaderDidFinishWithImage())
        delegate->imageDownloaderDidFinishWithImage(*this, nullptr);
}

void WebImageDownloader::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                            const Foundation::URLResponsePtr& response)
{
    const int64_t announced = response ? response->expectedContentLength() : -1;
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http || http->statusCode() < 400) {
        if (announced > int64_t(MaximumImageBytes)) {
            refuseBody();
            return;
        }
        // Room for what is announced, so the bytes are not moved again as they grow.
        if (announced > 0)
            m_imageData->reserve(size_t(announced));
        return;
    }
    auto keepAlive = self<WebImageDownloader>();
    connection->cancel();
    endConnection();
    m_imageData = std::make_shared<Foundation::Data>();
    if (auto delegate = m_delegate.lock())
        delegate->imageDownloaderDidFailWithError(
            *this, Foundation::Error::create(Foundation::URLErrorDomain, http->statusCode()));
}

void WebImageDownloader::didReceiveData(const Foundation::URLConnectionPtr& connection,
                                        const Foundation::Data& data)
{
    if (data.length() > MaximumImageBytes - m_imageData->length()) {
        refuseBody();
        return;
    }
    m_imageData->append(data);
}

void WebImageDownloader::didFinishLoading(const Foundation::URLConnectionPtr& connection)
{
    auto keepAlive = self<WebImageDownloader>();
    endConnection();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    delegate->imageDownloaderDidFinish(*this);
    // Turning the bytes into pixels is decoding too: it happens on the decoder's queue, and
    // bytes that make no image come back from there as a finish without an image.
    if (!m_cancelled && delegate->implementsImageDownloaderDidFinishWithImage())
        WebImageDecoder::sharedImageDecoder()->decodeImageData(
            m_imageData, m_url ? m_url->absoluteString() : std::string(),
            std::shared_ptr<WebImageDecoderDelegate>(keepAlive), Foundation::Value());
}

void WebImageDownloader::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                          const Foundation::ErrorPtr& error)
{
    auto keepAlive = self<WebImageDownloader>();
    endConnection();
    m_imageData = std::make_shared<Foundation::Data>();
    if (auto delegate = m_delegate.lock())
        delegate->imageDownloaderDidFailWithError(*this, error);
}

void WebImageDownloader::imageDecoderDidFinishDecodingImage(WebImageDecoder& decoder,
                                                            const std::shared_ptr<UIKit::Image>& image,
                                                            const Foundation::Value& userInfo)
{
    if (m_cancelled)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->imageDownloaderDidFinishWithImage(*this, image);
}
