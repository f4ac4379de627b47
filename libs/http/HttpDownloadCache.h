// The request library's on-disk HTTP response cache. It keeps the headers and body of
// successful GET answers under a key made from the URL, in a session store (emptied when the
// storage path is set and by `HttpRequest::clearSession`) or a permanent store, decides by a
// request's cache policy whether a stored answer may be used instead of (or after) a network
// load, and applies the server's caching headers and an expiry date. Requests reach it
// through their `downloadCache` (HttpCacheDelegate); several threads may share one cache.
//
//     auto cache = HttpDownloadCache::create();
//     cache->setStoragePath(cachesFolder + "/HttpRequestCache");
//     auto request = HttpRequest::requestWithURL(url, cache, HttpCachePolicyAskServerWhenStale);
//
// Layout under the storage path: "SessionStore" and "PermanentStore", each holding for a URL
// "<KEY>.cachedheaders" (a property list of the response headers plus "X-HttpRequest-Expires"
// and "X-HttpRequest-Response-Status-Code") and "<KEY>.<extension>" (the body, inflated).
// Lookups try the session store first. A file that cannot be read counts as not stored.
#pragma once

#include "libs/http/HttpCacheDelegate.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class HttpDownloadCache : public Foundation::Named<HttpDownloadCache, "HttpDownloadCache">,
                          public HttpCacheDelegate {
public:
    static std::shared_ptr<HttpDownloadCache> create();
    // Made once: its storage is "HttpRequestCache" in the user's Caches folder.
    static std::shared_ptr<HttpDownloadCache> sharedCache();

    HttpDownloadCache();

    // 0 is stored as HttpCachePolicyAskServerWhenStale.
    int defaultCachePolicy() const override;
    void setDefaultCachePolicy(int policy);
    std::optional<std::string> storagePath() const;
    // Empties the old path's session store, creates the folders of the new one (raises
    // "FileExistsAtCachePath" when a file is in the way, "FailedToCreateCacheDirectory" when
    // a folder cannot be made) and empties its session store.
    void setStoragePath(std::optional<std::string> path);
    bool shouldRespectCacheControlHeaders() const;
    void setShouldRespectCacheControlHeaders(bool respect);

    void storeResponseForRequest(HttpRequest& request, double maxAge) override;
    void updateExpiryForRequest(HttpRequest& request, double maxAge) override;
    std::optional<Foundation::Date> expiryDateForRequest(HttpRequest& request, double maxAge) override;
    std::optional<Foundation::Dictionary> cachedResponseHeadersForURL(const Foundation::URL& url) override;
    std::optional<Foundation::Data> cachedResponseDataForURL(const Foundation::URL& url) override;
    std::optional<std::string> pathToCachedResponseDataForURL(const Foundation::URL& url) override;
    std::optional<std::string> pathToCachedResponseHeadersForURL(const Foundation::URL& url) override;
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(HttpRequest& request) override;
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(HttpRequest& request) override;
    // The existing file of that name: the session store's, else the permanent store's.
    std::optional<std::string> pathToFile(const std::string& name);
    void removeCachedDataForURL(const Foundation::URL& url) override;
    void removeCachedDataForRequest(HttpRequest& request) override;
    bool isCachedDataCurrentForRequest(HttpRequest& request) override;
    bool canUseCachedDataForRequest(HttpRequest& request) override;
    // Raises "FailedToTraverseCacheDirectory" or "FailedToRemoveCacheFile" when the store
    // cannot be listed or emptied.
    void clearCachedResponsesForStoragePolicy(int storagePolicy) override;

    // NO for "Cache-Control" "no-cache" (the whole value) or a "no-store" directive, and for
    // "Pragma" "no-cache"; else YES.
    static bool serverAllowsResponseCachingForRequest(const HttpRequest& request);
    // The upper-case hex MD5 of the URL's absolute text without one trailing "/"; nothing
    // for an empty text.
    static std::optional<std::string> keyForURL(const Foundation::URL& url);
    // Extensions whose bodies are stored as ".html".
    static const std::vector<std::string>& fileExtensionsToHandleAsHTML();

private:
    std::optional<std::string> storeFolderForPolicy(int storagePolicy) const;
    // Whether the stored headers parse and the stored body can be opened.
    bool hasUsableStoredAnswer(const Foundation::URL& url);

    mutable std::recursive_mutex m_accessLock;
    int m_defaultCachePolicy = HttpCachePolicyAskServerWhenStale;
    std::optional<std::string> m_storagePath;
    bool m_shouldRespectCacheControlHeaders = true;
};
