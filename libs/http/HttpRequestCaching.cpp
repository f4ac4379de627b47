// Answering from the response cache: the stored answer stands in for the network (before
// sending, when the server confirms it with 304, or after a failed load), and the
// validators that let the server confirm it.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpCacheDelegate.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/URLError.h"

using namespace Foundation;

void HttpRequest::addCacheValidators(HttpCacheDelegate& cache, const URL& target)
{
    // Validators only for an answer that could stand in: a 304 for a copy that cannot be
    // read would leave the request with no body at all.
    auto headers = cache.cachedResponseHeadersForURL(target);
    auto body = cache.pathToCachedResponseDataForURL(target);
    if (!headers || !body || !Foundation::FileManager::defaultManager().isReadableFileAtPath(*body))
        return;
    if (auto etag = headerValue(*headers, "Etag"))
        addRequestHeader("If-None-Match", *etag);
    if (auto lastModified = headerValue(*headers, "Last-Modified"))
        addRequestHeader("If-Modified-Since", *lastModified);
}

bool HttpRequest::useDataFromCache()
{
    auto keep = self();
    auto cache = downloadCache();
    auto target = url();
    auto main = mainRequest();
    HttpRequest& owner = main ? *main : *this;

    std::optional<Dictionary> headers;
    std::optional<std::string> bodyPath;
    std::optional<Data> body;
    if (cache && target) {
        headers = cache->cachedResponseHeadersForURL(*target);
        bodyPath = cache->pathToCachedResponseDataForURL(*target);
    }
    if (headers && bodyPath) {
        if (owner.downloadDestinationPath()) {
            if (!Foundation::FileManager::defaultManager().isReadableFileAtPath(*bodyPath))
                bodyPath.reset();
        } else {
            body = FileManager::defaultManager().contentsAtPath(*bodyPath);
            if (!body)
                bodyPath.reset();
        }
    }
    if (!headers || !bodyPath) {
        // Nothing usable after all: the request goes on as if there were no cache.
        return false;
    }

    if (m_readStream) {
        // The server's answer (a 304) is done with: its connection is not kept for another
        // request, since the rest of it is never read.
        setStatusTimer(nullptr);
        m_connectionCanBeReused.store(false);
        releaseConnection(true);
        destroyReadStream();
    }
    m_didUseCachedResponse.store(true);
    owner.m_didUseCachedResponse.store(true);
    owner.setResponseStatusCode((*headers)[HttpCachedHeadersStatusCodeKey].intValue());
    owner.setResponseHeaders(*headers);
    if (owner.downloadDestinationPath())
        owner.setDownloadDestinationPath(*bodyPath);
    else
        owner.setRawResponseData(std::move(body));
    uint64_t length = httpParseDecimalCount(headerValue(*headers, "Content-Length").value_or(""));
    owner.setContentLength(length);
    owner.setTotalBytesRead(length);
    owner.parseStringEncodingFromHeaders();
    if (target)
        owner.setResponseCookies(HTTPCookie::cookiesWithResponseHeaderFields(*headers, *target));
    if (owner.willRedirect()) {
        // Followed on a later turn of the request's thread, as a redirect from the network is.
        auto redirecting = owner.self();
        owner.performOnRequestThread([redirecting] {
            std::lock_guard cancelled(redirecting->m_cancelledLock);
            // The end of the stream may have followed it already.
            if (redirecting->cancelledFlag() || redirecting->error() || !redirecting->needsRedirect())
                return;
            if (!redirecting->willAskDelegateToConfirmRedirect())
                redirecting->performRedirect();
        });
        return true;
    }

    owner.setComplete(true);
    owner.m_downloadComplete.store(true);
    if (owner.redirectCount() == 0) {
        std::lock_guard lock(owner.m_fieldsMutex);
        owner.m_originalURL = owner.m_url;
    }
    owner.updateProgressIndicators();
    owner.requestFinished();
    owner.markAsFinished();
    if (main)
        markAsFinished();
    return true;
}

// The failure of a request that may only be answered from the cache and finds nothing there.
Foundation::ErrorPtr httpRequestNotInCacheError(const std::optional<URL>& url)
{
    return makeHttpRequestError(HttpRequestConnectionFailureError, HttpRequestErrorText::ConnectionFailure,
                                urlError(URLErrorCannotLoadFromNetwork, url));
}
