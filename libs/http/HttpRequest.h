// One HTTP exchange of the request library: a request is made for a URL, configured
// (method, headers, body, where the answer goes, receivers of its reports), started, and
// then reports its start, its response headers, its progress and exactly one completion or
// failure. It is a concurrent Operation: `startAsynchronous` puts it on the library's shared
// queue (at most 4 at once; an HttpNetworkQueue runs it the same way), whose worker only
// hands `main` to the library's one network thread, where every asynchronous request's
// streams and timers live. `startSynchronous` runs it on the calling thread instead, spinning
// that thread's run loop in the private mode "HttpRequestRunLoopMode" until it is complete.
// Every report — delegate selector, block, queue hook, progress message — arrives on the main
// thread; the receivers are read when the report is delivered, so `clearDelegatesAndCancel`
// silences everything still on its way.
//
//     auto request = HttpRequest::requestWithURL(url);
//     request->setDelegate(self);                      // held weakly
//     request->setDownloadDestinationPath(path);
//     request->setTemporaryFileDownloadPath(path + ".download");
//     request->setAllowResumeForFileDownloads(true);
//     request->startAsynchronous();                    // requestFinished / requestFailed later
//
// The body of an answer ends up in exactly one place: handed to a receiver that takes the
// data, in the destination file (written to the temporary file first, resumed with "Range",
// inflated when gzip-encoded, moved into place when complete), or in `responseData`.
// Failures are errors of HttpRequestErrorDomain (HttpRequestError.h); no status code is a
// failure: callers judge `responseStatusCode`.
//
// Connections are kept alive and shared between requests to the same scheme, host and port
// (one request at a time per connection), for 60 seconds after use or what the server's
// "Keep-Alive" says. Bandwidth is measured across all requests and can be throttled (class
// operations below).
//
// A 401 or 407 answer is met with the credentials the request can find (its own, the URL's,
// the session's, the credential storage's) in a new exchange; otherwise the delegate (or its
// queue), the authentication block or the login sheet is asked on the main thread and the
// request waits for `retryUsingSuppliedCredentials` or `cancelAuthentication`. Basic, Digest
// and NTLM are answered; Negotiate challenges fail with code 3. Credentials that worked
// are kept for the session in memory. The proxy is the one set on the request or the system's
// for the URL (HTTP, CONNECT for https, SOCKS), which may be chosen by an auto-configuration
// script the request fetches and runs first. With a `downloadCache` a GET may be answered
// from the cache, validated with the server, or stored after it arrives.
//
// Performance monitoring instruments the class at run time: it is registered as
// "HttpRequest", `main`, `requestStarted`, `requestFinished` and `failWithError` run through
// replaceable hook points (signatures on Foundation::Object, see platform/runtime/Hook.h),
// and "url", "responseStatusCode", "totalBytesSent", "totalBytesRead", "responseHeaders" and
// "responseData" can be read by key.
#pragma once

#include "libs/http/HttpProgressDelegate.h"
#include "libs/http/HttpRequestDelegate.h"
#include "libs/http/HttpRequestError.h"
#include "libs/http/HttpSessionCredentials.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/network/HTTPCookie.h"
#include "platform/network/URLCredential.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class InputStream;
class OutputStream;
class OperationQueue;
class RunLoop;
class Stream;
class Thread;
class Timer;
} // namespace Foundation

namespace CFNetwork {
class Certificate;
class ClientIdentity;
class HTTPAuthentication;
class HTTPMessage;
class HTTPReadStream;
} // namespace CFNetwork

class HttpCacheDelegate;
class HttpDataDecompressor;
struct HttpConnectionEntry;

inline constexpr const char* HttpRequestRunLoopMode = "HttpRequestRunLoopMode";

// The platform's string encodings a response can be decoded with (the numbers the platform
// gives them).
enum HttpStringEncoding : uint32_t {
    HttpASCIIStringEncoding = 1,
    HttpUTF8StringEncoding = 4,
    HttpISOLatin1StringEncoding = 5,
    HttpWindowsCP1251StringEncoding = 11,
    HttpWindowsCP1252StringEncoding = 12,
};

class HttpRequest : public Foundation::Named<HttpRequest, "HttpRequest", Foundation::Operation> {
public:
    using Block = std::function<void()>;
    using HeadersBlock = std::function<void(const Foundation::Dictionary&)>;
    using DataBlock = std::function<void(const Foundation::Data&)>;
    // The amount of this report and the total expected.
    using ProgressBlock = std::function<void(uint64_t size, uint64_t total)>;
    using SizeBlock = std::function<void(int64_t size)>;

    // ---- Creation ----

    // Nothing as the URL makes a request that fails with code 5 when it starts.
    explicit HttpRequest(std::optional<Foundation::URL> url);
    ~HttpRequest() override;
    static std::shared_ptr<HttpRequest> requestWithURL(std::optional<Foundation::URL> url);
    // A request whose answers go through `cache` (held weakly) under `cachePolicy`.
    static std::shared_ptr<HttpRequest> requestWithURL(std::optional<Foundation::URL> url,
                                                       std::shared_ptr<HttpCacheDelegate> cache,
                                                       int cachePolicy = 0);
    // A new request of the same class and URL with the configuration the owner set (delegate,
    // method, body, headers, cookies, paths, credentials, proxy, progress receivers, the start,
    // finish and fail selectors, time-out, resume, user info, tag, TLS settings, ...); blocks,
    // the queue and the other selectors are not copied.
    virtual std::shared_ptr<HttpRequest> copyWithZone() const;
    // A request of the same class that asks the same URL with "HEAD" to learn the download's
    // size before it starts (its `mainRequest` is this one); reports nothing of its own.
    std::shared_ptr<HttpRequest> HEADRequest();

    // ---- Request description ----

    std::optional<Foundation::URL> url() const;
    // Another URL drops the message built for the old one.
    void setURL(std::optional<Foundation::URL> url);
    std::optional<Foundation::URL> originalURL() const;
    std::optional<Foundation::URL> redirectURL() const;
    std::string requestMethod() const;
    // "POST" and "PUT" (any method while a body is set) turn persistent connections off.
    void setRequestMethod(const std::string& method);
    // Nothing until the first addRequestHeader.
    std::optional<Foundation::Dictionary> requestHeaders() const;
    void setRequestHeaders(std::optional<Foundation::Dictionary> headers);
    // A later value for the same name replaces the earlier one.
    void addRequestHeader(const std::string& header, const std::string& value);
    bool haveBuiltRequestHeaders() const;
    void setHaveBuiltRequestHeaders(bool built);
    std::vector<Foundation::HTTPCookiePtr> requestCookies() const;
    void setRequestCookies(std::vector<Foundation::HTTPCookiePtr> cookies);
    bool useCookiePersistence() const;
    void setUseCookiePersistence(bool use);
    // Nothing: the class default is sent.
    std::optional<std::string> userAgentString() const;
    void setUserAgentString(std::optional<std::string> userAgent);
    bool useHTTPVersionOne() const;
    void setUseHTTPVersionOne(bool use);

    // ---- Body ----

    std::optional<Foundation::Data> postBody() const;
    void setPostBody(std::optional<Foundation::Data> body);
    std::optional<Foundation::Data> compressedPostBody() const;
    void setCompressedPostBody(std::optional<Foundation::Data> body);
    bool shouldStreamPostDataFromDisk() const;
    void setShouldStreamPostDataFromDisk(bool stream);
    std::optional<std::string> postBodyFilePath() const;
    void setPostBodyFilePath(std::optional<std::string> path);
    std::optional<std::string> compressedPostBodyFilePath() const;
    void setCompressedPostBodyFilePath(std::optional<std::string> path);
    bool didCreateTemporaryPostDataFile() const;
    void setDidCreateTemporaryPostDataFile(bool created);
    std::shared_ptr<Foundation::OutputStream> postBodyWriteStream() const;
    void setPostBodyWriteStream(std::shared_ptr<Foundation::OutputStream> stream);
    std::shared_ptr<Foundation::InputStream> postBodyReadStream() const;
    void setPostBodyReadStream(std::shared_ptr<Foundation::InputStream> stream);
    uint64_t postLength() const { return m_postLength.load(); }
    void setPostLength(uint64_t length) { m_postLength.store(length); }
    bool haveBuiltPostBody() const { return m_haveBuiltPostBody.load(); }
    void setHaveBuiltPostBody(bool built) { m_haveBuiltPostBody.store(built); }
    bool shouldCompressRequestBody() const;
    void setShouldCompressRequestBody(bool compress);
    uint64_t uploadBufferSize() const { return m_uploadBufferSize.load(); }
    void setUploadBufferSize(uint64_t size) { m_uploadBufferSize.store(size); }

    // Makes the body holder (a file in the temporary folder when streaming from disk).
    void setupPostBody();
    void appendPostData(const Foundation::Data& data);
    // Copies the file in pieces of 256 KiB.
    void appendPostDataFromFile(const std::string& file);
    // Fixes the body and its length once (compressing it when asked); subclasses that make
    // their own body call this at their end.
    virtual void buildPostBody();

    // ---- Response ----

    std::optional<Foundation::Dictionary> responseHeaders() const;
    void setResponseHeaders(std::optional<Foundation::Dictionary> headers);
    std::vector<Foundation::HTTPCookiePtr> responseCookies() const;
    void setResponseCookies(std::vector<Foundation::HTTPCookiePtr> cookies);
    int responseStatusCode() const { return m_responseStatusCode.load(); }
    void setResponseStatusCode(int code) { m_responseStatusCode.store(code); }
    // The whole status line ("HTTP/1.1 200 OK").
    std::optional<std::string> responseStatusMessage() const;
    void setResponseStatusMessage(std::optional<std::string> message);
    // The body as received, when it is kept in memory.
    std::optional<Foundation::Data> rawResponseData() const;
    void setRawResponseData(std::optional<Foundation::Data> data);
    uint64_t contentLength() const { return m_contentLength.load(); }
    void setContentLength(uint64_t length) { m_contentLength.store(length); }
    uint64_t partialDownloadSize() const { return m_partialDownloadSize.load(); }
    void setPartialDownloadSize(uint64_t size) { m_partialDownloadSize.store(size); }
    uint32_t responseEncoding() const { return m_responseEncoding.load(); }
    void setResponseEncoding(uint32_t encoding) { m_responseEncoding.store(encoding); }
    uint32_t defaultResponseEncoding() const { return m_defaultResponseEncoding.load(); }
    void setDefaultResponseEncoding(uint32_t encoding) { m_defaultResponseEncoding.store(encoding); }
    bool allowCompressedResponse() const { return m_allowCompressedResponse.load(); }
    void setAllowCompressedResponse(bool allow) { m_allowCompressedResponse.store(allow); }
    bool shouldWaitToInflateCompressedResponses() const { return m_shouldWaitToInflate.load(); }
    void setShouldWaitToInflateCompressedResponses(bool wait) { m_shouldWaitToInflate.store(wait); }
    std::shared_ptr<HttpDataDecompressor> dataDecompressor() const;
    void setDataDecompressor(std::shared_ptr<HttpDataDecompressor> decompressor);

    // The body: inflated anew on each call when it arrived gzip-encoded and inflation was
    // deferred (nothing when that fails), otherwise the body as kept.
    std::optional<Foundation::Data> responseData() const;
    // The body decoded with `responseEncoding`; nothing when there is no body or its bytes are
    // not valid in that encoding.
    std::optional<std::string> responseString() const;
    // Whether the response's "Content-Encoding" contains "gzip".
    bool isResponseCompressed() const;

    // ---- Download to a file ----

    std::optional<std::string> downloadDestinationPath() const;
    void setDownloadDestinationPath(std::optional<std::string> path);
    std::optional<std::string> temporaryFileDownloadPath() const;
    void setTemporaryFileDownloadPath(std::optional<std::string> path);
    std::optional<std::string> temporaryUncompressedDataDownloadPath() const;
    void setTemporaryUncompressedDataDownloadPath(std::optional<std::string> path);
    std::shared_ptr<Foundation::OutputStream> fileDownloadOutputStream() const;
    std::shared_ptr<Foundation::OutputStream> inflatedFileDownloadOutputStream() const;
    bool allowResumeForFileDownloads() const { return m_allowResumeForFileDownloads.load(); }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResumeForFileDownloads.store(allow); }
    bool downloadComplete() const { return m_downloadComplete.load(); }

    // ---- Counters and progress ----

    uint64_t totalBytesRead() const { return m_totalBytesRead.load(); }
    void setTotalBytesRead(uint64_t bytes) { m_totalBytesRead.store(bytes); }
    uint64_t totalBytesSent() const { return m_totalBytesSent.load(); }
    void setTotalBytesSent(uint64_t bytes) { m_totalBytesSent.store(bytes); }
    uint64_t lastBytesRead() const { return m_lastBytesRead.load(); }
    void setLastBytesRead(uint64_t bytes) { m_lastBytesRead.store(bytes); }
    uint64_t lastBytesSent() const { return m_lastBytesSent.load(); }
    void setLastBytesSent(uint64_t bytes) { m_lastBytesSent.store(bytes); }
    bool showAccurateProgress() const { return m_showAccurateProgress.load(); }
    void setShowAccurateProgress(bool accurate) { m_showAccurateProgress.store(accurate); }
    bool shouldResetDownloadProgress() const { return m_shouldResetDownloadProgress.load(); }
    void setShouldResetDownloadProgress(bool reset) { m_shouldResetDownloadProgress.store(reset); }
    bool shouldResetUploadProgress() const { return m_shouldResetUploadProgress.load(); }
    void setShouldResetUploadProgress(bool reset) { m_shouldResetUploadProgress.store(reset); }
    bool updatedProgress() const { return m_updatedProgress.load(); }

    void updateProgressIndicators();
    void updateUploadProgress();
    void updateDownloadProgress();
    void incrementDownloadSizeBy(int64_t length);
    void incrementUploadSizeBy(int64_t length);
    void removeUploadProgressSoFar();

    // ---- Receivers ----

    // Held weakly: a delegate that went away receives nothing.
    std::shared_ptr<HttpRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
    // The queue running the request (an HttpNetworkQueue, also a progress receiver); retained.
    std::shared_ptr<HttpRequestDelegate> queue() const;
    void setQueue(std::shared_ptr<HttpRequestDelegate> queue);
    std::shared_ptr<HttpProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver);
    std::shared_ptr<HttpProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver);

    // The selectors sent to the delegate; the defaults send the protocol's own methods.
    HttpRequestSelector didStartSelector() const;
    void setDidStartSelector(HttpRequestSelector selector);
    HttpHeadersSelector didReceiveResponseHeadersSelector() const;
    void setDidReceiveResponseHeadersSelector(HttpHeadersSelector selector);
    HttpRedirectSelector willRedirectSelector() const;
    void setWillRedirectSelector(HttpRedirectSelector selector);
    HttpRequestSelector didFinishSelector() const;
    void setDidFinishSelector(HttpRequestSelector selector);
    HttpRequestSelector didFailSelector() const;
    void setDidFailSelector(HttpRequestSelector selector);
    HttpDataSelector didReceiveDataSelector() const;
    void setDidReceiveDataSelector(HttpDataSelector selector);

    // Blocks run on the main thread after the delegate and before the queue.
    void setStartedBlock(Block block);
    void setHeadersReceivedBlock(HeadersBlock block);
    void setCompletionBlock(Block block);
    void setFailedBlock(Block block);
    void setBytesReceivedBlock(ProgressBlock block);
    void setBytesSentBlock(ProgressBlock block);
    void setDownloadSizeIncrementedBlock(SizeBlock block);
    void setUploadSizeIncrementedBlock(SizeBlock block);
    void setDataReceivedBlock(DataBlock block);
    void setAuthenticationNeededBlock(Block block);
    void setProxyAuthenticationNeededBlock(Block block);
    void setRequestRedirectedBlock(Block block);

    Foundation::Dictionary userInfo() const;
    void setUserInfo(Foundation::Dictionary userInfo);
    int tag() const { return m_tag.load(); }
    void setTag(int tag) { m_tag.store(tag); }

    // ---- Life cycle ----

    void startAsynchronous();
    // Runs the request on the calling thread; returns when it is complete (at once for a
    // request that is already complete or cancelled). Read `error` afterwards.
    void startSynchronous();
    // What an operation queue calls: hands `main` to the network thread and returns.
    void start() override;
    // Builds the message and headers and starts the exchange (hook point "main").
    void main() override;
    bool isConcurrent() const override { return true; }
    // Carried out on the request's own thread; a complete request ignores it.
    void cancel() override;
    // Forgets the delegate, the queue, both progress receivers and every block, then cancels:
    // nothing already on its way to the main thread reaches them.
    void clearDelegatesAndCancel();
    bool isCancelled() const;

    bool inProgress() const { return m_inProgress.load(); }
    bool complete() const { return m_complete.load(); }
    bool isSynchronous() const { return m_isSynchronous.load(); }
    void setSynchronous(bool synchronous) { m_isSynchronous.store(synchronous); }
    // The request's failure; nothing until it fails.
    Foundation::ErrorPtr error() const;
    std::string runLoopMode() const;
    void setRunLoopMode(std::string mode);
    std::optional<Foundation::Date> lastActivityTime() const;
    void setLastActivityTime(std::optional<Foundation::Date> date);
    double timeOutSeconds() const { return m_timeOutSeconds.load(); }
    void setTimeOutSeconds(double seconds) { m_timeOutSeconds.store(seconds); }
    int numberOfTimesToRetryOnTimeout() const { return m_numberOfTimesToRetryOnTimeout.load(); }
    void setNumberOfTimesToRetryOnTimeout(int times) { m_numberOfTimesToRetryOnTimeout.store(times); }
    int retryCount() const { return m_retryCount.load(); }
    bool willRetryRequest() const { return m_willRetryRequest.load(); }
    // The request a HEAD twin was made for (held weakly).
    std::shared_ptr<HttpRequest> mainRequest() const;
    void setMainRequest(std::weak_ptr<HttpRequest> request);
    bool shouldRedirect() const { return m_shouldRedirect.load(); }
    void setShouldRedirect(bool redirect) { m_shouldRedirect.store(redirect); }
    bool needsRedirect() const { return m_needsRedirect.load(); }
    int redirectCount() const { return m_redirectCount.load(); }
    bool shouldUseRFC2616RedirectBehaviour() const { return m_shouldUseRFC2616RedirectBehaviour.load(); }
    void setShouldUseRFC2616RedirectBehaviour(bool rfc) { m_shouldUseRFC2616RedirectBehaviour.store(rfc); }
    bool shouldContinueWhenAppEntersBackground() const { return m_shouldContinueInBackground.load(); }
    void setShouldContinueWhenAppEntersBackground(bool c) { m_shouldContinueInBackground.store(c); }

    // ---- Connection ----

    bool shouldAttemptPersistentConnection() const { return m_shouldAttemptPersistentConnection.load(); }
    void setShouldAttemptPersistentConnection(bool attempt)
    {
        m_shouldAttemptPersistentConnection.store(attempt);
    }
    double persistentConnectionTimeoutSeconds() const { return m_persistentConnectionTimeoutSeconds.load(); }
    void setPersistentConnectionTimeoutSeconds(double s) { m_persistentConnectionTimeoutSeconds.store(s); }
    bool connectionCanBeReused() const { return m_connectionCanBeReused.load(); }
    // The number of the pooled connection the request uses, or nothing.
    std::optional<uint64_t> connectionID() const;
    std::optional<uint64_t> requestID() const;

    // ---- Security ----

    bool validatesSecureCertificate() const { return m_validatesSecureCertificate.load(); }
    void setValidatesSecureCertificate(bool validates) { m_validatesSecureCertificate.store(validates); }
    std::shared_ptr<CFNetwork::ClientIdentity> clientCertificateIdentity() const;
    void setClientCertificateIdentity(std::shared_ptr<CFNetwork::ClientIdentity> identity);
    std::vector<std::shared_ptr<CFNetwork::Certificate>> clientCertificates() const;
    void setClientCertificates(std::vector<std::shared_ptr<CFNetwork::Certificate>> certificates);

    // ---- Credentials and proxy ----

    std::optional<std::string> username() const;
    void setUsername(std::optional<std::string> username);
    std::optional<std::string> password() const;
    void setPassword(std::optional<std::string> password);
    std::optional<std::string> domain() const;
    void setDomain(std::optional<std::string> domain);
    std::optional<std::string> authenticationScheme() const;
    void setAuthenticationScheme(std::optional<std::string> scheme);
    bool shouldPresentCredentialsBeforeChallenge() const
    {
        return m_presentCredentialsBeforeChallenge.load();
    }
    void setShouldPresentCredentialsBeforeChallenge(bool p) { m_presentCredentialsBeforeChallenge.store(p); }
    bool shouldPresentAuthenticationDialog() const { return m_shouldPresentAuthenticationDialog.load(); }
    void setShouldPresentAuthenticationDialog(bool p) { m_shouldPresentAuthenticationDialog.store(p); }
    bool shouldPresentProxyAuthenticationDialog() const { return m_shouldPresentProxyDialog.load(); }
    void setShouldPresentProxyAuthenticationDialog(bool p) { m_shouldPresentProxyDialog.store(p); }
    // 0 none, 1 the server asked (401), 2 the proxy asked (407).
    int authenticationNeeded() const { return m_authenticationNeeded.load(); }
    bool useKeychainPersistence() const { return m_useKeychainPersistence.load(); }
    void setUseKeychainPersistence(bool use) { m_useKeychainPersistence.store(use); }
    bool useSessionPersistence() const { return m_useSessionPersistence.load(); }
    void setUseSessionPersistence(bool use) { m_useSessionPersistence.store(use); }
    std::optional<std::string> proxyUsername() const;
    void setProxyUsername(std::optional<std::string> username);
    std::optional<std::string> proxyPassword() const;
    void setProxyPassword(std::optional<std::string> password);
    std::optional<std::string> proxyDomain() const;
    void setProxyDomain(std::optional<std::string> domain);
    std::optional<std::string> proxyHost() const;
    void setProxyHost(std::optional<std::string> host);
    int proxyPort() const { return m_proxyPort.load(); }
    void setProxyPort(int port) { m_proxyPort.store(port); }
    // CFNetwork's proxy type (ProxyTypeHTTP, ProxyTypeSOCKS); nothing means HTTP.
    std::optional<std::string> proxyType() const;
    void setProxyType(std::optional<std::string> type);
    std::optional<Foundation::URL> PACurl() const;
    void setPACurl(std::optional<Foundation::URL> url);
    // A request that fetches a proxy auto-configuration script reports on its own thread.
    bool isPACFileRequest() const { return m_isPACFileRequest.load(); }
    void setIsPACFileRequest(bool is) { m_isPACFileRequest.store(is); }
    // The request fetching this request's script, while it runs.
    std::shared_ptr<HttpRequest> PACFileRequest() const;
    void setPACFileRequest(std::shared_ptr<HttpRequest> request);
    // The stream reading a script from a local file, and the script's bytes read so far.
    std::shared_ptr<Foundation::InputStream> PACFileReadStream() const;
    void setPACFileReadStream(std::shared_ptr<Foundation::InputStream> stream);
    std::optional<Foundation::Data> PACFileData() const;
    void setPACFileData(std::optional<Foundation::Data> data);
    // Sets the "Authorization" header to Basic with the UTF-8 "user:password" in Base64.
    void addBasicAuthenticationHeaderWithUsername(const std::string& username, const std::string& password);
    std::optional<std::string> authenticationRealm() const;
    void setAuthenticationRealm(std::optional<std::string> realm);
    std::optional<std::string> proxyAuthenticationScheme() const;
    void setProxyAuthenticationScheme(std::optional<std::string> scheme);
    std::optional<std::string> proxyAuthenticationRealm() const;
    void setProxyAuthenticationRealm(std::optional<std::string> realm);
    int authenticationRetryCount() const { return m_authenticationRetryCount.load(); }
    int proxyAuthenticationRetryCount() const { return m_proxyAuthenticationRetryCount.load(); }
    // The credentials last applied to the message.
    HttpCredentials requestCredentials() const;
    HttpCredentials proxyCredentials() const;

    // ---- Answering challenges (401 from the server, 407 from a proxy) ----

    // Run on the request's thread once a challenged response has arrived: the credentials
    // that are known go out in a new exchange, or the delegate, the block or the login sheet
    // is asked and the request waits; with nobody to ask it fails with code 3.
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    // From the URL, the main request, the request, the credential storage (in that order).
    HttpCredentials findCredentials();
    HttpCredentials findProxyCredentials();
    bool applyCredentials(const HttpCredentials& credentials);
    bool applyProxyCredentials(const HttpCredentials& credentials);
    std::optional<HttpSessionCredentials> findSessionAuthenticationCredentials();
    std::optional<HttpSessionCredentials> findSessionProxyAuthenticationCredentials();
    // YES after the question was scheduled on the main thread; NO when nobody can answer.
    bool willAskDelegateForCredentials();
    bool willAskDelegateForProxyCredentials();
    void askDelegateForCredentials();
    void askDelegateForProxyCredentials();
    // YES after the login sheet was asked for; NO for a synchronous request, when the sheet
    // is switched off for the request, or when no sheet can be shown.
    bool showAuthenticationDialog();
    bool showProxyAuthenticationDialog();
    // What the delegate or the sheet calls after filling in the user name and password.
    void retryUsingSuppliedCredentials();
    // What they call instead: the request fails with code 3.
    void cancelAuthentication();
    void failAuthentication();
    void saveCredentialsToKeychain(const Foundation::Dictionary& credentials);
    void saveProxyCredentialsToKeychain(const Foundation::Dictionary& credentials);

    // ---- Response cache (nothing is cached until a cache is set) ----

    std::shared_ptr<HttpCacheDelegate> downloadCache() const;
    void setDownloadCache(std::weak_ptr<HttpCacheDelegate> cache);
    int cachePolicy() const { return m_cachePolicy.load(); }
    void setCachePolicy(int policy) { m_cachePolicy.store(policy); }
    int cacheStoragePolicy() const { return m_cacheStoragePolicy.load(); }
    void setCacheStoragePolicy(int policy) { m_cacheStoragePolicy.store(policy); }
    bool didUseCachedResponse() const { return m_didUseCachedResponse.load(); }
    double secondsToCache() const { return m_secondsToCache.load(); }
    void setSecondsToCache(double seconds) { m_secondsToCache.store(seconds); }

    // Answers the request from its cache (the main request, for a HEAD twin); NO when the
    // cache holds nothing usable after all.
    bool useDataFromCache();

    // ---- Building and sending ----

    void buildRequestHeaders();
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void updatePartialDownloadSize();
    // Chooses the proxy: the one set, or the system's for the URL, which may be what an
    // auto-configuration script answers. YES when the request may start at once; NO when it
    // waits for its script (it starts, or fails with code 6, once the script is handled) or
    // has failed.
    bool configureProxies();
    // Fetches the script at `PACurl` (a request of its own for http and https, a read on the
    // request's run loop for a file; any other scheme starts the request without a proxy),
    // runs it, then starts the request. A script that cannot be fetched or run leaves the
    // request without a proxy (it goes direct).
    void fetchPACFile();
    // Runs `script` for the request's URL and takes the first proxy it names; a script that
    // cannot be run, or answers nothing usable, changes nothing (no proxy).
    void runPACScript(const std::string& script);
    // The finish and the fail selector of the script request (on the network thread).
    void finishedDownloadingPACFile(const std::shared_ptr<HttpRequest>& request);
    // Ends a local script read that took longer than `timeOutSeconds`.
    void timeOutPACRead();
    // Opens the read stream for the message built by `main` (also the restart after a
    // time-out, a dropped connection or credentials).
    void startRequest();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    void checkRequestStatus();
    bool shouldTimeOut();

    // ---- Reading the answer ----

    void readResponseHeaders();
    void parseStringEncodingFromHeaders();
    bool willRedirect();
    bool willAskDelegateToConfirmRedirect();
    // What the receiver of `requestWillRedirectToURL` calls (from any thread) with the URL
    // to go to; the request then follows it on its own thread.
    void redirectToURL(const Foundation::URL& newURL);
    void performRedirect();
    void handleBytesAvailable();
    void handleStreamComplete();
    void handleStreamError();
    bool retryUsingNewConnection();
    // Stops the transfer: streams closed, partial files removed (or kept for resume).
    void cancelLoad();
    // The one way a request fails: reported once (hook point "failWithError").
    void failWithError(const Foundation::ErrorPtr& error);
    // Reports the finish (hook point "requestFinished").
    void requestFinished();
    // Reports the start (hook point "requestStarted").
    void requestStarted();
    void markAsFinished();

    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();

    // ---- Bandwidth ----

    // Takes the request's stream off its run loop while the bandwidth limit is exceeded and
    // puts it back when the wake-up time has passed.
    void performThrottling();

    // ---- Main-thread delivery ----

    void performBlockOnMainThread(Block block);
    static void callBlock(const Block& block);

    // ---- Class operations ----

    static std::shared_ptr<Foundation::OperationQueue> sharedQueue();
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    static std::shared_ptr<HttpCacheDelegate> defaultCache();
    static void setDefaultCache(std::shared_ptr<HttpCacheDelegate> cache);
    // The library's one network thread (made on first use, never ends).
    static std::shared_ptr<Foundation::Thread> threadForRequest(const std::shared_ptr<HttpRequest>& request);
    static bool isMultitaskingSupported();

    static void setShouldUpdateNetworkActivityIndicator(bool update);
    static bool isNetworkInUse();
    static void showNetworkActivityIndicator();
    static void hideNetworkActivityIndicator();
    static void hideNetworkActivityIndicatorAfterDelay();
    static void hideNetworkActivityIndicatorIfNeeeded();

    // Built once from the bundle and the device; nothing when the bundle has no name.
    static std::optional<std::string> defaultUserAgentString();
    static void setDefaultUserAgentString(std::optional<std::string> agent);
    static std::string base64forData(const Foundation::Data& data);
    // Nothing when nothing exists at the path; "application/octet-stream" for an unknown type.
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
    // Drops the idle pooled connections whose time is up.
    static void expirePersistentConnections();

    // YES when nothing is at the path or it was removed; else the code 8 error.
    static bool removeFileAtPath(const std::string& path, Foundation::ErrorPtr* error = nullptr);
    // A header's value by field name, compared without case (servers choose the case of their
    // field names); an exact match first.
    static std::optional<std::string> headerValue(const Foundation::Dictionary& headers,
                                                  std::string_view name);
    // From "text/html; charset=windows-1251": the MIME type and the platform's encoding (either
    // may be left untouched).
    static void parseMimeType(std::string* mimeType, std::optional<uint32_t>* stringEncoding,
                              const std::optional<std::string>& contentType);
    // "application/json" and the "+json" types, in any case: bodies that are UTF-8 when their
    // Content-Type names no charset.
    static bool isJSONMimeType(std::string_view mimeType);
    // The platform's encoding number for an IANA charset name, and the reverse.
    static std::optional<uint32_t> stringEncodingForCharsetName(const std::string& name);
    static std::optional<std::string> charsetNameForStringEncoding(uint32_t encoding);
    static std::optional<Foundation::Date> expiryDateForRequest(const HttpRequest& request, double maxAge);
    static std::optional<Foundation::Date> dateFromRFC1123String(const std::string& string);

    // Sends the receiver that `indicator` holds at delivery time the fraction progress/total
    // (divided in double precision, narrowed to a float; a total of 0 is passed on unchanged).
    static void updateProgressIndicator(const HttpProgressReceiver& indicator, uint64_t progress,
                                        uint64_t total);
    // Delivers one progress message on the main thread (at once when already there) to the
    // receiver `target` answers at delivery time. The amount is taken as the message needs
    // it: a 32-bit float for SetProgress, a signed 64-bit count for the byte messages, whose
    // first argument is `object`. `callerToRetain` is kept alive until delivery.
    static void performSelector(HttpProgressSelector selector, const HttpProgressReceiver& target,
                                const std::shared_ptr<HttpRequest>& object, double amount,
                                std::shared_ptr<const void> callerToRetain = nullptr);

    // The session's cookies (what responses set while persisting cookies).
    static std::vector<Foundation::HTTPCookiePtr> sessionCookies();
    // Deletes the old list's cookies from the shared cookie storage, then keeps the new list.
    static void setSessionCookies(std::vector<Foundation::HTTPCookiePtr> cookies);
    static void addSessionCookie(const Foundation::HTTPCookiePtr& cookie);

    // The session credential stores (in memory, for this run).
    static std::vector<HttpSessionCredentials> sessionCredentialsStore();
    static std::vector<HttpSessionCredentials> sessionProxyCredentialsStore();
    // Replaces the entry holding the same credentials object, or appends.
    static void storeAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry);
    static void storeProxyAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry);
    // Drops the first entry holding that very credentials object.
    static void removeAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials);
    // The platform's credential storage: the default credential of a server's or a proxy's
    // protection space, saved permanently.
    static void saveCredentialsForHost(const Foundation::URLCredential& credential, const std::string& host,
                                       int port, const std::string& protocol,
                                       const std::optional<std::string>& realm);
    static void saveCredentialsForProxy(const Foundation::URLCredential& credential, const std::string& host,
                                        int port, const std::optional<std::string>& realm);
    static std::optional<Foundation::URLCredential>
    savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                            const std::optional<std::string>& realm);
    static std::optional<Foundation::URLCredential>
    savedCredentialsForProxy(const std::string& host, int port, const std::string& protocol,
                             const std::optional<std::string>& realm);
    static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::optional<std::string>& realm);
    static void removeCredentialsForProxy(const std::string& host, int port,
                                          const std::optional<std::string>& realm);
    // Forgets the server credentials and the cookies of the session (proxy credentials stay)
    // and the default cache's session answers.
    static void clearSession();

    // Bandwidth measurement and throttling, shared by every request (0 means no limit).
    static bool isBandwidthThrottled();
    static uint32_t maxBandwidthPerSecond();
    static void setMaxBandwidthPerSecond(uint32_t bytes);
    static void incrementBandwidthUsedInLastSecond(uint64_t bytes);
    static void measureBandwidthUsage();
    // The caller holds the bandwidth lock (measureBandwidthUsage does).
    static void recordBandwidthUsage();
    static uint32_t averageBandwidthUsedPerSecond();
    // How many body bytes the next upload read may take.
    static uint64_t maxUploadReadLength();
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void throttleBandwidthForWWANUsingLimit(uint32_t limit);
    static void registerForNetworkReachabilityNotifications();
    static void unsubscribeFromNetworkReachabilityNotifications();
    static bool isNetworkReachableViaWWAN();
    static void reachabilityChanged();
    // Until then throttled streams stay off their run loops; nothing when unset.
    static std::optional<Foundation::Date> throttleWakeUpTime();

protected:
    // Makes the request `copyWithZone` and `HEADRequest` fill in: a subclass answers one of
    // its own class.
    virtual std::shared_ptr<HttpRequest> requestOfSameClass(std::optional<Foundation::URL> url) const;
    std::recursive_mutex& cancelledLock() const { return m_cancelledLock; }

private:
    friend struct HttpRequestHookPoints;
    struct Selectors;
    struct Blocks;
    class StreamClient;
    enum class ResumeAnswer { None, Append, Rewrite, Restart, KeepPartial };

    // Removes one of the request's temporary files (failing the request when that fails) and
    // forgets its path through the setter.
    bool removeTemporaryFile(const std::optional<std::string>& path,
                             void (HttpRequest::*forget)(std::optional<std::string>));

    // The implementations behind the hook points.
    void runMain();
    void runRequestStarted();
    void runRequestFinished();
    void runFailWithError(const Foundation::ErrorPtr& error);

    void sendMainSteps();
    void writeLockedMessage(std::shared_ptr<CFNetwork::HTTPMessage> message);
    std::shared_ptr<CFNetwork::HTTPMessage> message() const;
    std::shared_ptr<Foundation::RunLoop> requestRunLoop() const;
    void handleNetworkEvent(unsigned event);
    // Read events of a local auto-configuration script.
    void handlePACFileEvent(unsigned event);
    void endPACFileRead(bool atEnd, const Foundation::ErrorPtr& failure);
    // After a script request: its text run as the script, then the request starts.
    void runDownloadedPACFile(const HttpRequest& fetch);
    // Settings that name a script at no usable address: the request fails with code 6.
    void failForProxyInformation(const Foundation::ErrorPtr& underlying);
    // Logs why a request that was to ask a script for its proxy goes direct.
    void logDirect(const std::string& why);
    // The proxy the first entry of a platform proxy list names (none for a direct entry).
    void takeFirstProxy(const Foundation::Array& proxies);
    void cancelOnRequestThread();
    void updateStatus();
    void chooseConnection(std::shared_ptr<CFNetwork::HTTPReadStream>& replacedStream);
    // The steps of startRequest, in their order.
    void resetForNewStream();
    std::shared_ptr<CFNetwork::HTTPReadStream> createReadStream(const std::shared_ptr<HttpRequest>& keep);
    void applySSLSettings(CFNetwork::HTTPReadStream& stream,
                          const std::optional<Foundation::URL>& target) const;
    void applyProxySettings(CFNetwork::HTTPReadStream& stream, const std::optional<Foundation::URL>& target);
    bool openReadStream(const std::shared_ptr<HttpRequest>& keep,
                        const std::shared_ptr<CFNetwork::HTTPReadStream>& stream,
                        const std::shared_ptr<CFNetwork::HTTPReadStream>& replacedStream);
    void resetProgress(const std::shared_ptr<HttpRequest>& keep);
    void startStatusTimer(const std::shared_ptr<HttpRequest>& keep);
    void releaseConnection(bool removeFromPool);
    void performOnRequestThread(std::function<void()> work);
    void performOnMainThread(std::function<void()> work) const;
    // Runs the block the field `block` holds with `arguments` on the main thread, reading the
    // field again there (a block cleared meanwhile is not run); nothing is sent while the field
    // is empty.
    template <class B, class... Arguments> void sendToBlock(B Blocks::*block, Arguments... arguments);
    void reportRequestStarted();
    void reportReceivedResponseHeaders(const Foundation::Dictionary& headers);
    void reportWillRedirectToURL(const Foundation::URL& newURL);
    void reportRedirected();
    void passOnReceivedData(const Foundation::Data& data);
    void reportFinished();
    void reportFailure();
    void releaseBlocksOnMainThread();
    void beginBackgroundTaskIfNeeded();
    void endBackgroundTaskOnMainThread();
    void setStatusTimer(std::shared_ptr<Foundation::Timer> timer);
    std::optional<std::string> responseHeader(std::string_view name) const;
    void rebuildCookieHeaderForURL(const Foundation::URL& url);
    ResumeAnswer resumeAnswerForResponse() const;
    void restartDownloadWithoutRange();
    bool openDownloadOutputs();
    void closeDownloadOutputs();
    void finishDownloadFile(Foundation::ErrorPtr& fileError);
    // Whether this exchange goes over a pooled connection that stays open after it.
    bool usesPersistentConnection() const;
    bool moveIntoPlace(const std::string& source, const std::string& destination,
                       Foundation::ErrorPtr& fileError);
    bool receiverTakesData() const;
    bool bodyGoesToFile() const;
    bool sentRangeHeader() const;
    void refreshRangeForRetry();
    void setError(Foundation::ErrorPtr error);
    void setComplete(bool complete) { m_complete.store(complete); }
    bool cancelledFlag() const { return Operation::isCancelled(); }
    // The server and proxy flows, told apart by `proxy`.
    void attemptToApplyCredentials(bool proxy);
    // Its steps.
    std::shared_ptr<CFNetwork::HTTPAuthentication> challengeAuthentication(bool proxy);
    void answerRefusedCredentials(bool proxy, const CFNetwork::HTTPAuthentication& authentication);
    void applyHeldCredentials(bool proxy, const HttpCredentials& held);
    void findAndApplyCredentials(bool proxy, const CFNetwork::HTTPAuthentication& authentication);
    bool applyCredentialsFor(bool proxy, const HttpCredentials& credentials);
    void cancelAndFail(const Foundation::ErrorPtr& failure);
    bool askSomeoneForCredentials(bool proxy);
    void restartWithCredentials();
    void releaseAuthentication();
    // Whether the owner's user name and password may go to the current URL: not after a
    // redirect to another origin.
    bool ownCredentialsBelongToURL() const;
    // After an answer that needed no challenge: the owner's Basic credentials that went out
    // with it are kept for the session.
    void keepPreemptiveCredentialsForSession();
    // "If-None-Match" and "If-Modified-Since" from a stored answer the request could use.
    void addCacheValidators(HttpCacheDelegate& cache, const Foundation::URL& target);

    // The field lock: short accesses of text and object fields only, never held while calling out.
    mutable std::mutex m_fieldsMutex;
    mutable std::recursive_mutex m_cancelledLock;

    std::optional<Foundation::URL> m_url;
    std::optional<Foundation::URL> m_originalURL;
    std::optional<Foundation::URL> m_redirectURL;
    std::string m_requestMethod = "GET";
    std::optional<Foundation::Dictionary> m_requestHeaders;
    std::vector<Foundation::HTTPCookiePtr> m_requestCookies;
    std::optional<std::string> m_userAgentString;
    std::shared_ptr<CFNetwork::HTTPMessage> m_request;
    std::atomic<bool> m_haveBuiltRequestHeaders{false};
    std::atomic<bool> m_useCookiePersistence{true};
    std::atomic<bool> m_useHTTPVersionOne{false};

    std::optional<Foundation::Data> m_postBody;
    std::optional<Foundation::Data> m_compressedPostBody;
    std::optional<std::string> m_postBodyFilePath;
    std::optional<std::string> m_compressedPostBodyFilePath;
    std::shared_ptr<Foundation::OutputStream> m_postBodyWriteStream;
    std::shared_ptr<Foundation::InputStream> m_postBodyReadStream;
    std::atomic<bool> m_shouldStreamPostDataFromDisk{false};
    std::atomic<bool> m_didCreateTemporaryPostDataFile{false};
    std::atomic<uint64_t> m_postLength{0};
    std::atomic<bool> m_haveBuiltPostBody{false};
    std::atomic<bool> m_shouldCompressRequestBody{false};
    std::atomic<uint64_t> m_uploadBufferSize{0};

    std::optional<Foundation::Dictionary> m_responseHeaders;
    std::vector<Foundation::HTTPCookiePtr> m_responseCookies;
    std::optional<std::string> m_responseStatusMessage;
    std::string m_responseVersion;
    std::optional<Foundation::Data> m_rawResponseData;
    std::shared_ptr<HttpDataDecompressor> m_dataDecompressor;
    std::atomic<int> m_responseStatusCode{0};
    std::atomic<uint64_t> m_contentLength{0};
    std::atomic<uint64_t> m_partialDownloadSize{0};
    std::atomic<uint32_t> m_responseEncoding{HttpISOLatin1StringEncoding};
    std::atomic<uint32_t> m_defaultResponseEncoding{HttpISOLatin1StringEncoding};
    std::atomic<bool> m_allowCompressedResponse{true};
    std::atomic<bool> m_shouldWaitToInflate{true};

    std::optional<std::string> m_downloadDestinationPath;
    std::optional<std::string> m_temporaryFileDownloadPath;
    std::optional<std::string> m_temporaryUncompressedDataDownloadPath;
    std::shared_ptr<Foundation::OutputStream> m_fileDownloadOutputStream;
    std::shared_ptr<Foundation::OutputStream> m_inflatedFileDownloadOutputStream;
    std::atomic<bool> m_allowResumeForFileDownloads{false};
    std::atomic<bool> m_downloadComplete{false};
    // How the answer of a resumed download is taken (decided when its headers arrive).
    ResumeAnswer m_resumeAnswer = ResumeAnswer::None;
    bool m_restartPending = false;

    std::atomic<uint64_t> m_totalBytesRead{0};
    std::atomic<uint64_t> m_totalBytesSent{0};
    std::atomic<uint64_t> m_lastBytesRead{0};
    std::atomic<uint64_t> m_lastBytesSent{0};
    std::atomic<bool> m_showAccurateProgress{true};
    std::atomic<bool> m_shouldResetDownloadProgress{true};
    std::atomic<bool> m_shouldResetUploadProgress{true};
    std::atomic<bool> m_updatedProgress{false};

    std::weak_ptr<HttpRequestDelegate> m_delegate;
    std::shared_ptr<HttpRequestDelegate> m_queue;
    std::weak_ptr<HttpProgressDelegate> m_uploadProgressDelegate;
    std::weak_ptr<HttpProgressDelegate> m_downloadProgressDelegate;
    std::unique_ptr<Selectors> m_selectors;
    std::unique_ptr<Blocks> m_blocks;
    Foundation::Dictionary m_userInfo;
    std::atomic<int> m_tag{0};

    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_finished{false};
    Foundation::ErrorPtr m_error;
    std::atomic<bool> m_isSynchronous{false};
    std::string m_runLoopMode;
    std::shared_ptr<Foundation::RunLoop> m_requestRunLoop;
    std::shared_ptr<Foundation::Timer> m_statusTimer;
    std::optional<Foundation::Date> m_lastActivityTime;
    std::atomic<double> m_timeOutSeconds;
    std::atomic<int> m_numberOfTimesToRetryOnTimeout{0};
    std::atomic<int> m_retryCount{0};
    std::atomic<bool> m_willRetryRequest{false};
    std::weak_ptr<HttpRequest> m_mainRequest;
    std::atomic<bool> m_shouldRedirect{true};
    std::atomic<bool> m_needsRedirect{false};
    std::atomic<int> m_redirectCount{0};
    std::atomic<bool> m_shouldUseRFC2616RedirectBehaviour{false};
    std::atomic<bool> m_shouldContinueInBackground{false};
    std::atomic<unsigned> m_backgroundTask{0};
    // Set while the destructor cleans up: nothing is reported from there.
    bool m_destroying = false;

    std::shared_ptr<CFNetwork::HTTPReadStream> m_readStream;
    std::shared_ptr<StreamClient> m_streamClient;
    bool m_readStreamIsScheduled = false;
    std::atomic<bool> m_shouldAttemptPersistentConnection{true};
    std::atomic<double> m_persistentConnectionTimeoutSeconds{60.0};
    std::atomic<bool> m_connectionCanBeReused{false};
    std::shared_ptr<HttpConnectionEntry> m_connectionInfo;
    std::optional<uint64_t> m_requestID;

    std::atomic<bool> m_validatesSecureCertificate{true};
    std::shared_ptr<CFNetwork::ClientIdentity> m_clientCertificateIdentity;
    std::vector<std::shared_ptr<CFNetwork::Certificate>> m_clientCertificates;

    std::optional<std::string> m_username;
    std::optional<std::string> m_password;
    std::optional<std::string> m_domain;
    std::optional<std::string> m_authenticationScheme;
    std::atomic<bool> m_presentCredentialsBeforeChallenge{true};
    std::atomic<bool> m_shouldPresentAuthenticationDialog{false};
    std::atomic<bool> m_shouldPresentProxyDialog{true};
    std::atomic<int> m_authenticationNeeded{0};
    std::atomic<bool> m_useKeychainPersistence{false};
    std::atomic<bool> m_useSessionPersistence{true};
    std::optional<std::string> m_proxyUsername;
    std::optional<std::string> m_proxyPassword;
    std::optional<std::string> m_proxyDomain;
    std::optional<std::string> m_proxyHost;
    std::atomic<int> m_proxyPort{0};
    std::optional<std::string> m_proxyType;
    std::optional<Foundation::URL> m_PACurl;
    std::atomic<bool> m_isPACFileRequest{false};
    std::shared_ptr<HttpRequest> m_PACFileRequest;
    std::shared_ptr<Foundation::InputStream> m_PACFileReadStream;
    std::optional<Foundation::Data> m_PACFileData;
    std::shared_ptr<StreamClient> m_PACFileClient;
    std::shared_ptr<Foundation::Timer> m_PACReadTimer;
    std::shared_ptr<CFNetwork::HTTPAuthentication> m_requestAuthentication;
    std::shared_ptr<CFNetwork::HTTPAuthentication> m_proxyAuthentication;
    HttpCredentials m_requestCredentials;
    HttpCredentials m_proxyCredentials;
    std::optional<std::string> m_authenticationRealm;
    std::optional<std::string> m_proxyAuthenticationScheme;
    std::optional<std::string> m_proxyAuthenticationRealm;
    std::atomic<int> m_authenticationRetryCount{0};
    std::atomic<int> m_proxyAuthenticationRetryCount{0};
    // Set while the delegate, the block or the login sheet has been asked: the request is
    // complete then, and still ends when cancelled.
    std::atomic<bool> m_waitingForCredentials{false};

    std::weak_ptr<HttpCacheDelegate> m_downloadCache;
    std::atomic<int> m_cachePolicy{0};
    std::atomic<int> m_cacheStoragePolicy{0};
    std::atomic<bool> m_didUseCachedResponse{false};
    std::atomic<double> m_secondsToCache{0};
};
