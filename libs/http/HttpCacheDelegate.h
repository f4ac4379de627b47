// What an HttpRequest asks of the response cache its `downloadCache` names: whether a stored
// answer may stand in for (or after) a network load under the request's cache policy, where
// the stored headers and body are, the validators to send, storing a new answer and renewing
// the expiry of one the server confirmed. HttpDownloadCache is the library's own cache; any
// object implementing this can take its place.
//
// A request's `cachePolicy` is a set of the HttpCachePolicy bits below (0 takes the cache's
// default), its `cacheStoragePolicy` chooses the store a new answer goes to.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class HttpRequest;

// Keys a cache adds to the headers it stores: the expiry (seconds since 1970) and the status
// the answer is to be given with.
inline constexpr const char* HttpCachedHeadersExpiresKey = "X-HttpRequest-Expires";
inline constexpr const char* HttpCachedHeadersStatusCodeKey = "X-HttpRequest-Response-Status-Code";

enum HttpCachePolicy : int {
    // The cache's default policy.
    HttpCachePolicyDefault = 0,
    // Never answer from the cache.
    HttpCachePolicyDoNotRead = 1,
    // Never store the answer.
    HttpCachePolicyDoNotWrite = 2,
    // A stored answer while it is current, else a validated request.
    HttpCachePolicyAskServerWhenStale = 4,
    // Always a validated request; the stored answer when the server confirms it.
    HttpCachePolicyAskServer = 8,
    // Any stored answer, without asking.
    HttpCachePolicyOnlyIfNotCached = 16,
    // Never load: the cache answers or the request fails.
    HttpCachePolicyDontLoad = 32,
    // A stored answer when the load fails.
    HttpCachePolicyFallbackOnFailure = 64,
};

enum HttpCacheStoragePolicy : int {
    // Kept until the next `clearSession` (or a new storage path).
    HttpCacheStorageSession = 0,
    // Any other value: kept until removed.
    HttpCacheStoragePermanent = 1,
};

class HttpCacheDelegate {
public:
    virtual ~HttpCacheDelegate() = default;

    virtual int defaultCachePolicy() const = 0;
    // `maxAge` in seconds; 0 lets the response headers decide.
    virtual void storeResponseForRequest(HttpRequest& request, double maxAge) = 0;
    virtual void updateExpiryForRequest(HttpRequest& request, double maxAge) = 0;
    virtual std::optional<Foundation::Date> expiryDateForRequest(HttpRequest& request, double maxAge) = 0;
    virtual std::optional<Foundation::Dictionary> cachedResponseHeadersForURL(const Foundation::URL& url) = 0;
    virtual std::optional<Foundation::Data> cachedResponseDataForURL(const Foundation::URL& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseDataForURL(const Foundation::URL& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseHeadersForURL(const Foundation::URL& url) = 0;
    virtual std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(HttpRequest& request) = 0;
    virtual std::optional<std::string> pathToStoreCachedResponseDataForRequest(HttpRequest& request) = 0;
    virtual void removeCachedDataForURL(const Foundation::URL& url) = 0;
    virtual void removeCachedDataForRequest(HttpRequest& request) = 0;
    virtual bool isCachedDataCurrentForRequest(HttpRequest& request) = 0;
    virtual bool canUseCachedDataForRequest(HttpRequest& request) = 0;
    virtual void clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
};
