#include "libs/http/HttpDownloadCache.h"

#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/String.h"
#include "platform/system/Crypto.h"

#include <algorithm>

using namespace Foundation;

namespace {

constexpr const char* kSessionStore = "SessionStore";
constexpr const char* kPermanentStore = "PermanentStore";
constexpr const char* kHeadersExtension = "cachedheaders";
constexpr const char* kSharedCacheFolder = "HttpRequestCache";

void removeHeader(Dictionary& headers, std::string_view name)
{
    for (const auto& key : headers.keys())
        if (equalIgnoringCase(key, name))
            headers.remove(key);
}

// Whether a "Cache-Control" value names the no-store directive among others.
bool hasNoStoreDirective(const std::string& cacheControl)
{
    for (const auto& part : componentsSeparatedByString(lowercase(cacheControl), ",")) {
        std::string directive = trim(part);
        if (directive == "no-store" || hasPrefix(directive, "no-store="))
            return true;
    }
    return false;
}

std::optional<Dictionary> readHeadersFile(const std::string& path)
{
    auto plist = PropertyList::fromFile(path);
    if (!plist || !plist->isDictionary())
        return std::nullopt;
    return plist->dictionary();
}

void writeHeadersFile(const std::string& path, const Dictionary& headers)
{
    // Written atomically; a failed write leaves no stored answer (the body alone is not one).
    auto data = PropertyList::toData(Value(headers), PropertyList::Format::XML);
    if (!data || !FileManager::defaultManager().createFileAtPath(path, *data))
        FileManager::defaultManager().removeItemAtPath(path);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creation and settings

std::shared_ptr<HttpDownloadCache> HttpDownloadCache::create()
{
    return std::make_shared<HttpDownloadCache>();
}

std::shared_ptr<HttpDownloadCache> HttpDownloadCache::sharedCache()
{
    // Never destroyed: requests on the network thread may still use it while the process exits.
    static NoDestructor<std::shared_ptr<HttpDownloadCache>> s_shared([] {
        auto cache = create();
        auto caches = FileManager::searchPathForDirectories(FileManager::Directory::Caches);
        cache->setStoragePath(appendingPathComponent(caches.at(0), kSharedCacheFolder));
        return cache;
    }());
    return *s_shared;
}

HttpDownloadCache::HttpDownloadCache()
{
    setDefaultCachePolicy(HttpCachePolicyDefault);
}

int HttpDownloadCache::defaultCachePolicy() const
{
    std::lock_guard lock(m_accessLock);
    return m_defaultCachePolicy;
}

void HttpDownloadCache::setDefaultCachePolicy(int policy)
{
    std::lock_guard lock(m_accessLock);
    m_defaultCachePolicy = policy == HttpCachePolicyDefault ? HttpCachePolicyAskServerWhenStale : policy;
}

std::optional<std::string> HttpDownloadCache::storagePath() const
{
    std::lock_guard lock(m_accessLock);
    return m_storagePath;
}

bool HttpDownloadCache::shouldRespectCacheControlHeaders() const
{
    std::lock_guard lock(m_accessLock);
    return m_shouldRespectCacheControlHeaders;
}

void HttpDownloadCache::setShouldRespectCacheControlHeaders(bool respect)
{
    std::lock_guard lock(m_accessLock);
    m_shouldRespectCacheControlHeaders = respect;
}

void HttpDownloadCache::setStoragePath(std::optional<std::string> path)
{
    std::lock_guard lock(m_accessLock);
    clearCachedResponsesForStoragePolicy(HttpCacheStorageSession);
    m_storagePath = std::move(path);
    if (!m_storagePath)
        return;
    auto& files = FileManager::defaultManager();
    for (const std::string& folder : {*m_storagePath, appendingPathComponent(*m_storagePath, kSessionStore),
                                      appendingPathComponent(*m_storagePath, kPermanentStore)}) {
        bool isDirectory = false;
        if (files.fileExistsAtPath(folder, isDirectory)) {
            if (!isDirectory)
                Exception::raise("FileExistsAtCachePath",
                                 format("Cannot create a directory for the cache at '%@', because a file "
                                        "already exists",
                                        folder));
            continue;
        }
        files.createDirectoryAtPath(folder, false);
        if (!files.fileExistsAtPath(folder, isDirectory) || !isDirectory)
            Exception::raise("FailedToCreateCacheDirectory",
                             format("Failed to create a directory for the cache at '%@'", folder));
    }
    clearCachedResponsesForStoragePolicy(HttpCacheStorageSession);
}

// ---------------------------------------------------------------------------------------
// Storing

void HttpDownloadCache::storeResponseForRequest(HttpRequest& request, double maxAge)
{
    std::lock_guard lock(m_accessLock);
    auto responseHeaders = request.responseHeaders();
    if (request.error() || !responseHeaders || (request.cachePolicy() & HttpCachePolicyDoNotWrite))
        return;
    int status = request.responseStatusCode();
    if (status != 200 && status != 301 && status != 302 && status != 303 && status != 307)
        return;
    // "no-store" forbids keeping the answer at all, whatever else the header says and whether
    // or not the other caching headers are respected.
    if (auto cacheControl = HttpRequest::headerValue(*responseHeaders, "Cache-Control");
        cacheControl && hasNoStoreDirective(*cacheControl))
        return;
    if (shouldRespectCacheControlHeaders() && !serverAllowsResponseCachingForRequest(request))
        return;
    auto headerPath = pathToStoreCachedResponseHeadersForRequest(request);
    auto dataPath = pathToStoreCachedResponseDataForRequest(request);
    if (!headerPath || !dataPath)
        return;

    Dictionary headers = *responseHeaders;
    auto body = request.responseData();
    if (request.isResponseCompressed()) {
        // The body is kept inflated, so it no longer has the encoding or the length it came with.
        removeHeader(headers, "Content-Encoding");
        if (body) {
            removeHeader(headers, "Content-Length");
            headers.set("Content-Length", format("%llu", (unsigned long long)body->length()));
        }
    }
    if (auto expires = expiryDateForRequest(request, maxAge))
        headers.set(HttpCachedHeadersExpiresKey, expires->timeIntervalSince1970());
    headers.set(HttpCachedHeadersStatusCodeKey, status == 304 ? 200 : status);
    writeHeadersFile(*headerPath, headers);

    auto& files = FileManager::defaultManager();
    if (body) {
        files.createFileAtPath(*dataPath, *body);
        return;
    }
    auto downloaded = request.downloadDestinationPath();
    if (downloaded && *downloaded != *dataPath) {
        if (files.fileExistsAtPath(*dataPath))
            files.removeItemAtPath(*dataPath);
        auto support = HttpApplicationSupport::shared();
        support->addSkipBackupAttributeToItemAtPath(*downloaded);
        files.copyItemAtPath(*downloaded, *dataPath);
        support->addSkipBackupAttributeToItemAtPath(*dataPath);
    }
}

void HttpDownloadCache::updateExpiryForRequest(HttpRequest& request, double maxAge)
{
    std::lock_guard lock(m_accessLock);
    auto headerPath = pathToStoreCachedResponseHeadersForRequest(request);
    if (!headerPath)
        return;
    auto headers = readHeadersFile(*headerPath);
    if (!headers)
        return;
    auto expires = expiryDateForRequest(request, maxAge);
    if (!expires)
        return;
    headers->set(HttpCachedHeadersExpiresKey, expires->timeIntervalSince1970());
    writeHeadersFile(*headerPath, *headers);
}

std::optional<Date> HttpDownloadCache::expiryDateForRequest(HttpRequest& request, double maxAge)
{
    return HttpRequest::expiryDateForRequest(request, maxAge);
}

// ---------------------------------------------------------------------------------------
// Lookups

std::optional<std::string> HttpDownloadCache::keyForURL(const URL& url)
{
    std::string text = url.absoluteString();
    if (text.empty())
        return std::nullopt;
    if (text.back() == '/')
        text.pop_back();
    return System::Crypto::md5(text).hexString(true);
}

const std::vector<std::string>& HttpDownloadCache::fileExtensionsToHandleAsHTML()
{
    static const NoDestructor<std::vector<std::string>> s_extensions(
        std::vector<std::string>{"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"});
    return *s_extensions;
}

namespace {

std::optional<std::string> headersFileName(const URL& url)
{
    auto key = HttpDownloadCache::keyForURL(url);
    return key ? std::optional(*key + "." + kHeadersExtension) : std::nullopt;
}

std::optional<std::string> dataFileName(const URL& url)
{
    auto key = HttpDownloadCache::keyForURL(url);
    if (!key)
        return std::nullopt;
    std::string extension = url.pathExtension();
    const auto& html = HttpDownloadCache::fileExtensionsToHandleAsHTML();
    if (extension.empty() || std::find(html.begin(), html.end(), lowercase(extension)) != html.end())
        extension = "html";
    return *key + "." + extension;
}

} // namespace

std::optional<std::string> HttpDownloadCache::pathToFile(const std::string& name)
{
    std::lock_guard lock(m_accessLock);
    if (!m_storagePath)
        return std::nullopt;
    auto& files = FileManager::defaultManager();
    for (const char* store : {kSessionStore, kPermanentStore}) {
        std::string path = appendingPathComponent(appendingPathComponent(*m_storagePath, store), name);
        if (files.fileExistsAtPath(path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> HttpDownloadCache::pathToCachedResponseHeadersForURL(const URL& url)
{
    auto name = headersFileName(url);
    return name ? pathToFile(*name) : std::nullopt;
}

std::optional<std::string> HttpDownloadCache::pathToCachedResponseDataForURL(const URL& url)
{
    auto name = dataFileName(url);
    return name ? pathToFile(*name) : std::nullopt;
}

std::optional<std::string> HttpDownloadCache::storeFolderForPolicy(int storagePolicy) const
{
    std::lock_guard lock(m_accessLock);
    if (!m_storagePath)
        return std::nullopt;
    return appendingPathComponent(*m_storagePath,
                                  storagePolicy == HttpCacheStorageSession ? kSessionStore : kPermanentStore);
}

std::optional<std::string> HttpDownloadCache::pathToStoreCachedResponseHeadersForRequest(HttpRequest& request)
{
    auto folder = storeFolderForPolicy(request.cacheStoragePolicy());
    auto url = request.url();
    auto name = url ? headersFileName(*url) : std::nullopt;
    return folder && name ? std::optional(appendingPathComponent(*folder, *name)) : std::nullopt;
}

std::optional<std::string> HttpDownloadCache::pathToStoreCachedResponseDataForRequest(HttpRequest& request)
{
    auto folder = storeFolderForPolicy(request.cacheStoragePolicy());
    auto url = request.url();
    auto name = url ? dataFileName(*url) : std::nullopt;
    return folder && name ? std::optional(appendingPathComponent(*folder, *name)) : std::nullopt;
}

std::optional<Dictionary> HttpDownloadCache::cachedResponseHeadersForURL(const URL& url)
{
    std::lock_guard lock(m_accessLock);
    auto path = pathToCachedResponseHeadersForURL(url);
    return path ? readHeadersFile(*path) : std::nullopt;
}

std::optional<Data> HttpDownloadCache::cachedResponseDataForURL(const URL& url)
{
    std::lock_guard lock(m_accessLock);
    auto path = pathToCachedResponseDataForURL(url);
    return path ? FileManager::defaultManager().contentsAtPath(*path) : std::nullopt;
}

bool HttpDownloadCache::hasUsableStoredAnswer(const URL& url)
{
    std::lock_guard lock(m_accessLock);
    auto dataPath = pathToCachedResponseDataForURL(url);
    return cachedResponseHeadersForURL(url) && dataPath &&
           Foundation::FileManager::defaultManager().isReadableFileAtPath(*dataPath);
}

void HttpDownloadCache::removeCachedDataForURL(const URL& url)
{
    std::lock_guard lock(m_accessLock);
    auto& files = FileManager::defaultManager();
    if (auto path = pathToCachedResponseHeadersForURL(url))
        files.removeItemAtPath(*path);
    if (auto path = pathToCachedResponseDataForURL(url))
        files.removeItemAtPath(*path);
}

void HttpDownloadCache::removeCachedDataForRequest(HttpRequest& request)
{
    if (auto url = request.url())
        removeCachedDataForURL(*url);
}

// ---------------------------------------------------------------------------------------
// Decisions

bool HttpDownloadCache::isCachedDataCurrentForRequest(HttpRequest& request)
{
    std::lock_guard lock(m_accessLock);
    auto url = request.url();
    if (!m_storagePath || !url || !hasUsableStoredAnswer(*url))
        return false;
    auto cached = cachedResponseHeadersForURL(*url);
    if (!cached)
        return false;
    if (request.responseStatusCode() == 304)
        return true;
    // A full answer the server has just sent stands unless it is the stored one (same "Etag"
    // and "Last-Modified"): a new body must not be replaced by an older copy.
    if (auto headers = request.responseHeaders()) {
        for (const char* validator : {"Etag", "Last-Modified"}) {
            auto fresh = HttpRequest::headerValue(*headers, validator);
            auto stored = HttpRequest::headerValue(*cached, validator);
            if (!fresh || !stored || *fresh != *stored)
                return false;
        }
    }
    if (!shouldRespectCacheControlHeaders())
        return true;
    const Value* expires = cached->find(HttpCachedHeadersExpiresKey);
    return expires && expires->isNumber() && Date(expires->doubleValue()) >= Date::now();
}

bool HttpDownloadCache::canUseCachedDataForRequest(HttpRequest& request)
{
    int policy = request.cachePolicy();
    if (policy & HttpCachePolicyDoNotRead)
        return false;
    if (policy & HttpCachePolicyDontLoad)
        return true;
    auto url = request.url();
    if (!url || !hasUsableStoredAnswer(*url))
        return false;
    if ((policy & HttpCachePolicyOnlyIfNotCached) ||
        ((policy & HttpCachePolicyFallbackOnFailure) && request.complete()))
        return true;
    if ((policy & HttpCachePolicyAskServerWhenStale) ||
        ((policy & HttpCachePolicyAskServer) && request.responseHeaders()))
        return isCachedDataCurrentForRequest(request);
    return false;
}

void HttpDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy)
{
    std::lock_guard lock(m_accessLock);
    auto folder = storeFolderForPolicy(storagePolicy);
    auto& files = FileManager::defaultManager();
    bool isDirectory = false;
    if (!folder || !files.fileExistsAtPath(*folder, isDirectory))
        return;
    ErrorPtr error;
    auto names = files.contentsOfDirectoryAtPath(*folder, &error);
    if (!names)
        Exception::raise("FailedToTraverseCacheDirectory",
                         format("Listing cache directory failed at path '%@'", *folder));
    for (const auto& name : *names)
        if (!files.removeItemAtPath(appendingPathComponent(*folder, name), &error))
            Exception::raise("FailedToRemoveCacheFile",
                             format("Failed to remove cached data at path '%@'", *folder));
}

bool HttpDownloadCache::serverAllowsResponseCachingForRequest(const HttpRequest& request)
{
    auto headers = request.responseHeaders();
    if (!headers)
        return true;
    if (auto cacheControl = HttpRequest::headerValue(*headers, "Cache-Control")) {
        std::string value = lowercase(*cacheControl);
        if (value == "no-cache" || value == "no-store" || hasNoStoreDirective(value))
            return false;
    }
    if (auto pragma = HttpRequest::headerValue(*headers, "Pragma");
        pragma && lowercase(*pragma) == "no-cache")
        return false;
    return true;
}
