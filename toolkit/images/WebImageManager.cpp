#include "toolkit/images/WebImageManager.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/URLError.h"
#include "toolkit/images/detail/WebImageRequest.h"

#include <algorithm>

namespace {

// Image addresses come from the catalogue, that is from outside: only the web is asked.
bool isFetchable(const Foundation::URL& url)
{
    if (!url.scheme())
        return false;
    std::string scheme = Foundation::asciiLowercase(*url.scheme());
    return scheme == "http" || scheme == "https";
}

void answerWithImage(WebImageManager& manager, const WebImage::Request& request,
                     const std::shared_ptr<UIKit::Image>& image)
{
    auto delegate = request.delegate.lock();
    if (!delegate)
        return;
    delegate->webImageManagerDidFinishWithImage(manager, image);
    delegate->webImageManagerDidFinishWithImageForURL(manager, image, request.url);
    if (request.success)
        request.success(image);
}

void answerWithFailure(WebImageManager& manager, const WebImage::Request& request,
                       const Foundation::ErrorPtr& error)
{
    auto delegate = request.delegate.lock();
    if (!delegate)
        return;
    delegate->webImageManagerDidFailWithError(manager, error);
    delegate->webImageManagerDidFailWithErrorForURL(manager, error, request.url);
    if (request.failure)
        request.failure(error);
}

} // namespace

std::shared_ptr<WebImageManager> WebImageManager::sharedManager()
{
    static Foundation::NoDestructor<std::shared_ptr<WebImageManager>> s_shared(
        create(WebImageCache::sharedImageCache()));
    return *s_shared;
}

std::shared_ptr<WebImageManager> WebImageManager::create(std::shared_ptr<WebImageCache> imageCache)
{
    return std::make_shared<WebImageManager>(Key(), std::move(imageCache));
}

WebImageManager::WebImageManager(Key, std::shared_ptr<WebImageCache> imageCache)
    : m_imageCache(std::move(imageCache))
{
}

void WebImageManager::downloadWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                      WebImageOptions options, WebImageSuccessBlock success,
                                      WebImageFailureBlock failure)
{
    Foundation::checkMainThread();
    if (!url || !delegate)
        return;
    auto request =
        std::make_shared<WebImage::Request>(delegate, *url, options, std::move(success), std::move(failure));
    // Every way a request ends reaches the requester: a tile waiting for its poster stops its
    // spinner and keeps its placeholder on any of these.
    if (!isFetchable(*url)) {
        answerWithFailure(*this, *request, Foundation::urlError(Foundation::URLErrorUnsupportedURL, *url));
        return;
    }
    if (!(options & WebImageRetryFailed) && m_failedURLs.contains(url->absoluteString())) {
        answerWithFailure(*this, *request, nullptr);
        return;
    }
    m_cacheLookups.push_back(request);
    m_imageCache->queryDiskCacheForKey(url->absoluteString(),
                                       std::shared_ptr<WebImageCacheDelegate>(self<WebImageManager>()),
                                       Foundation::Value(request));
}

void WebImageManager::downloadWithURL(std::string_view urlText,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                      WebImageOptions options, WebImageSuccessBlock success,
                                      WebImageFailureBlock failure)
{
    Foundation::checkMainThread();
    auto url = Foundation::URL::fromString(urlText);
    if (url || !delegate) {
        downloadWithURL(url, delegate, options, std::move(success), std::move(failure));
        return;
    }
    // Text from the catalogue that makes no address (a space, letters an address cannot hold)
    // still ends the request: a requester waiting with a spinner must hear of it.
    auto error = Foundation::urlError(Foundation::URLErrorBadURL);
    delegate->webImageManagerDidFailWithError(*this, error);
    if (failure)
        failure(error);
}

void WebImageManager::downloadWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                      WebImageOptions options)
{
    downloadWithURL(url, delegate, options, nullptr, nullptr);
}

void WebImageManager::downloadWithURL(const std::optional<Foundation::URL>& url,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate)
{
    downloadWithURL(url, delegate, 0, nullptr, nullptr);
}

void WebImageManager::downloadWithURL(std::string_view urlText,
                                      const std::shared_ptr<WebImageManagerDelegate>& delegate)
{
    downloadWithURL(urlText, delegate, 0, nullptr, nullptr);
}

void WebImageManager::downloadWithURLRetryFailed(const std::optional<Foundation::URL>& url,
                                                 const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                                 bool retryFailed)
{
    downloadWithURL(url, delegate, retryFailed ? WebImageRetryFailed : 0);
}

void WebImageManager::downloadWithURLRetryFailed(const std::optional<Foundation::URL>& url,
                                                 const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                                 bool retryFailed, bool lowPriority)
{
    downloadWithURL(url, delegate,
                    (retryFailed ? WebImageRetryFailed : 0) | (lowPriority ? WebImageLowPriority : 0));
}

std::shared_ptr<UIKit::Image> WebImageManager::imageWithURL(const std::optional<Foundation::URL>& url)
{
    Foundation::checkMainThread();
    return url ? m_imageCache->imageFromKey(url->absoluteString()) : nullptr;
}

void WebImageManager::cancelForDelegate(const std::shared_ptr<WebImageManagerDelegate>& delegate)
{
    Foundation::checkMainThread();
    if (!delegate)
        return;
    std::erase_if(m_cacheLookups, [&](const RequestPtr& request) { return request->isFrom(delegate); });

    std::vector<std::shared_ptr<WebImageDownloader>> left;
    std::erase_if(m_downloads, [&](const Waiter& waiter) {
        if (!waiter.request->isFrom(delegate))
            return false;
        left.push_back(waiter.downloader);
        return true;
    });
    // A download shared with another requester goes on for it.
    for (const auto& downloader : left) {
        bool stillWanted = std::any_of(m_downloads.begin(), m_downloads.end(),
                                       [&](const Waiter& waiter) { return waiter.downloader == downloader; });
        if (stillWanted || !downloader)
            continue;
        downloader->cancel();
        forgetDownloader(*downloader);
    }
}

size_t WebImageManager::indexOfDelegate(const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                        const Foundation::URL& url) const
{
    for (size_t i = 0; i < m_cacheLookups.size(); ++i) {
        const auto& request = *m_cacheLookups[i];
        if (request.isFrom(delegate) && request.url.absoluteString() == url.absoluteString())
            return i;
    }
    return NotFound;
}

bool WebImageManager::takeCacheLookup(const RequestPtr& request)
{
    auto found = std::find(m_cacheLookups.begin(), m_cacheLookups.end(), request);
    if (found == m_cacheLookups.end())
        return false;
    m_cacheLookups.erase(found);
    return true;
}

void WebImageManager::imageCacheDidFindImage(WebImageCache& cache, const std::shared_ptr<UIKit::Image>& image,
                                             const std::string& key, const Foundation::Value& userInfo)
{
    auto request = userInfo.objectAs<WebImage::Request>();
    if (!request || !takeCacheLookup(request))
        return;
    answerWithImage(*this, *request, image);
}

void WebImageManager::imageCacheDidNotFindImageForKey(WebImageCache& cache, const std::string& key,
                                                      const Foundation::Value& userInfo)
{
    auto request = userInfo.objectAs<WebImage::Request>();
    // A request cancelled while its lookup ran stays cancelled: a reused cell must not later
    // show the image of the address it showed before.
    if (!request || !takeCacheLookup(request))
        return;
    bool lowPriority = request->options & WebImageLowPriority;
    auto& running = m_downloaderForURL[request->url.absoluteString()];
    if (running) {
        running->setLowPriority(lowPriority);
    } else {
        auto downloader = WebImageDownloader::downloaderWithURL(
            request->url, std::shared_ptr<WebImageDownloaderDelegate>(self<WebImageManager>()),
            Foundation::Value(), lowPriority);
        if (!downloader->connection()) {
            // It could not start (and has told us already, with nobody waiting yet).
            m_downloaderForURL.erase(request->url.absoluteString());
            answerWithFailure(*this, *request, nullptr);
            return;
        }
        running = downloader;
    }
    m_downloads.push_back({request, running});
}

void WebImageManager::imageDownloaderDidFinishWithImage(WebImageDownloader& downloader,
                                                        const std::shared_ptr<UIKit::Image>& image)
{
    finishDownload(downloader, image, nullptr);
}

void WebImageManager::imageDownloaderDidFailWithError(WebImageDownloader& downloader,
                                                      const Foundation::ErrorPtr& error)
{
    finishDownload(downloader, nullptr, error);
}

void WebImageManager::finishDownload(WebImageDownloader& downloader,
                                     const std::shared_ptr<UIKit::Image>& image,
                                     const Foundation::ErrorPtr& error)
{
    Foundation::checkMainThread();
    if (!downloader.url())
        return;
    auto keepAlive = downloader.self<WebImageDownloader>();
    std::string key = downloader.url()->absoluteString();
    auto waitsHere = [&](const Waiter& waiter) { return waiter.downloader.get() == &downloader; };

    // The cache and the failed list are settled before anyone is told, so a requester that asks
    // for the same address again from its answer finds the image in memory (or fails at once).
    // Options come from the waiting requests: a file unless all of them asked for memory only,
    // the failed list unless one of them asked to retry.
    bool toDisk = true;
    bool retryFailed = false;
    for (const Waiter& waiter : m_downloads) {
        if (!waitsHere(waiter))
            continue;
        toDisk = toDisk && !(waiter.request->options & WebImageCacheMemoryOnly);
        retryFailed = retryFailed || (waiter.request->options & WebImageRetryFailed);
    }
    forgetDownloader(downloader);
    if (image)
        m_imageCache->storeImage(image, downloader.sharedImageData(), key, toDisk);
    else if (!error && !retryFailed)
        m_failedURLs.insert(key);

    while (true) {
        auto last = std::find_if(m_downloads.rbegin(), m_downloads.rend(), waitsHere);
        if (last == m_downloads.rend())
            break;
        RequestPtr request = last->request;
        m_downloads.erase(std::next(last).base());
        if (image)
            answerWithImage(*this, *request, image);
        else
            answerWithFailure(*this, *request, error);
    }
}

void WebImageManager::forgetDownloader(const WebImageDownloader& downloader)
{
    if (!downloader.url())
        return;
    auto slot = m_downloaderForURL.find(downloader.url()->absoluteString());
    if (slot != m_downloaderForURL.end() && slot->second.get() == &downloader)
        m_downloaderForURL.erase(slot);
}
