// The broker between everything that shows a downloaded image and the image cache: a requester
// asks for an address and is answered on the main thread with the image — from memory at once,
// from the disk cache a turn later, or once downloaded — or with the failure. However many
// requesters wait for one address, it is downloaded once, and each requester is answered with
// its own blocks, the one that asked last first. A downloaded image enters the cache (memory,
// and a file unless every waiting requester asked for memory only).
//
//     WebImageManager::sharedManager()->downloadWithURL(url, self<WebImageManagerDelegate>(), 0,
//         [](const std::shared_ptr<UIKit::Image>& image) { ... },
//         [](const Foundation::ErrorPtr& error) { ... });
//     WebImageManager::sharedManager()->cancelForDelegate(self<WebImageManagerDelegate>());
//
// Addresses come from outside data: only http and https addresses are fetched, any other fails
// at once with the URL error "unsupported URL". An address given as text that makes no address
// (empty, with a space, with letters an address cannot hold) fails at once with "bad URL",
// through the failure method without the address and the failure block, so every request of a
// requester ends in an image or a failure. Bytes that make no image fail with no error
// and put the address on a failed list; later requests for it fail at once, without a
// download, unless they ask to retry (WebImageRetryFailed). A failed connection or an HTTP
// status of 400 or above does not: the next request downloads again.
//
// Requesters are held weakly and compared by identity; one that went away is answered no more.
// Main thread only: every call and every answer.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"
#include "toolkit/images/WebImageCache.h"
#include "toolkit/images/WebImageCacheDelegate.h"
#include "toolkit/images/WebImageDownloader.h"
#include "toolkit/images/WebImageDownloaderDelegate.h"
#include "toolkit/images/WebImageManagerDelegate.h"
#include "toolkit/images/WebImageOptions.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace WebImage {
class Request;
}

class WebImageManager : public Foundation::Named<WebImageManager, "WebImageManager">,
                        public WebImageCacheDelegate,
                        public WebImageDownloaderDelegate {
    class Key {
        friend class WebImageManager;
        Key() = default;
    };

public:
    // What indexOfDelegate answers when the requester does not wait for the address.
    static constexpr size_t NotFound = 2147483647;

    // Over the shared image cache.
    static std::shared_ptr<WebImageManager> sharedManager();
    // A manager of its own over the given cache (a later launch over the same files).
    static std::shared_ptr<WebImageManager> create(std::shared_ptr<WebImageCache> imageCache);

    WebImageManager(Key, std::shared_ptr<WebImageCache> imageCache);

    // Nothing happens without an address or without a requester; text that is no address fails.
    void downloadWithURL(const std::optional<Foundation::URL>& url,
                         const std::shared_ptr<WebImageManagerDelegate>& delegate, WebImageOptions options,
                         WebImageSuccessBlock success, WebImageFailureBlock failure);
    void downloadWithURL(std::string_view urlText, const std::shared_ptr<WebImageManagerDelegate>& delegate,
                         WebImageOptions options, WebImageSuccessBlock success, WebImageFailureBlock failure);
    void downloadWithURL(const std::optional<Foundation::URL>& url,
                         const std::shared_ptr<WebImageManagerDelegate>& delegate, WebImageOptions options);
    void downloadWithURL(const std::optional<Foundation::URL>& url,
                         const std::shared_ptr<WebImageManagerDelegate>& delegate);
    void downloadWithURL(std::string_view urlText, const std::shared_ptr<WebImageManagerDelegate>& delegate);
    void downloadWithURLRetryFailed(const std::optional<Foundation::URL>& url,
                                    const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                    bool retryFailed);
    void downloadWithURLRetryFailed(const std::optional<Foundation::URL>& url,
                                    const std::shared_ptr<WebImageManagerDelegate>& delegate,
                                    bool retryFailed, bool lowPriority);

    // Synchronous: the cached image (memory, then disk), or null.
    std::shared_ptr<UIKit::Image> imageWithURL(const std::optional<Foundation::URL>& url);

    // Forgets every request of the requester; a download nobody else waits for is cancelled.
    void cancelForDelegate(const std::shared_ptr<WebImageManagerDelegate>& delegate);
    // The first cache lookup of the requester for the address, or NotFound.
    size_t indexOfDelegate(const std::shared_ptr<WebImageManagerDelegate>& delegate,
                           const Foundation::URL& url) const;

    const std::shared_ptr<WebImageCache>& imageCache() const { return m_imageCache; }

    void imageCacheDidFindImage(WebImageCache& cache, const std::shared_ptr<UIKit::Image>& image,
                                const std::string& key, const Foundation::Value& userInfo) override;
    void imageCacheDidNotFindImageForKey(WebImageCache& cache, const std::string& key,
                                         const Foundation::Value& userInfo) override;

    bool implementsImageDownloaderDidFinishWithImage() const override { return true; }
    void imageDownloaderDidFinishWithImage(WebImageDownloader& downloader,
                                           const std::shared_ptr<UIKit::Image>& image) override;
    void imageDownloaderDidFailWithError(WebImageDownloader& downloader,
                                         const Foundation::ErrorPtr& error) override;

private:
    using RequestPtr = std::shared_ptr<WebImage::Request>;
    // A requester waiting for a running download.
    struct Waiter {
        RequestPtr request;
        std::shared_ptr<WebImageDownloader> downloader;
    };

    // Takes the request out of the cache lookups; false when it is no longer there (cancelled).
    bool takeCacheLookup(const RequestPtr& request);
    // The download is over: it leaves the address's slot, and its waiters are answered one by
    // one, the last to ask first (each taken out before it is told, so an answer that cancels
    // another waiter is respected).
    void finishDownload(WebImageDownloader& downloader, const std::shared_ptr<UIKit::Image>& image,
                        const Foundation::ErrorPtr& error);
    void forgetDownloader(const WebImageDownloader& downloader);

    std::shared_ptr<WebImageCache> m_imageCache;
    // cacheDelegates / cacheURLs: requests whose cache lookup is under way, in order.
    std::vector<RequestPtr> m_cacheLookups;
    // downloadDelegates / downloaders: requests waiting for a download, in order.
    std::vector<Waiter> m_downloads;
    std::unordered_map<std::string, std::shared_ptr<WebImageDownloader>> m_downloaderForURL;
    std::unordered_set<std::string> m_failedURLs;
};
