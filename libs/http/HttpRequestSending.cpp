// Building and sending: the body, the header set, the read stream with its TLS and proxy
// settings, the connection pool, and the status check with its time-outs.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpCacheDelegate.h"
#include "libs/http/HttpDataCompressor.h"
#include "libs/http/detail/HttpInputStream.h"
#include "libs/http/detail/HttpMainThreadReports.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/Proxies.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"

#include <map>
#include <vector>

using namespace Foundation;

namespace {

constexpr size_t kFileCopyChunk = 262144;
// Bytes available, error, end of stream.
constexpr unsigned kClientEvents = 26;
constexpr double kStatusInterval = 0.25;
constexpr const char* kStreamIDProperty = "HttpStreamID";

int effectivePort(const URL& url)
{
    if (url.port())
        return *url.port();
    std::string scheme = url.scheme() ? lowercase(*url.scheme()) : std::string();
    return scheme == "https" ? 443 : 80;
}

} // namespace

std::string httpTemporaryFilePath()
{
    return FileManager::temporaryDirectory() + ProcessInfo::processInfo().globallyUniqueString();
}

bool httpRequestSameOrigin(const URL& a, const URL& b)
{
    auto lower = [](const std::optional<std::string>& s) { return s ? lowercase(*s) : std::string(); };
    return lower(a.scheme()) == lower(b.scheme()) && lower(a.host()) == lower(b.host()) &&
           effectivePort(a) == effectivePort(b);
}

// ---------------------------------------------------------------------------------------
// Body

void HttpRequest::setupPostBody()
{
    if (shouldStreamPostDataFromDisk()) {
        if (!postBodyFilePath()) {
            setPostBodyFilePath(httpTemporaryFilePath());
            setDidCreateTemporaryPostDataFile(true);
        }
        if (!postBodyWriteStream()) {
            auto stream = OutputStream::toFileAtPath(*postBodyFilePath(), false);
            stream->open();
            setPostBodyWriteStream(stream);
        }
    } else {
        std::lock_guard lock(m_fieldsMutex);
        if (!m_postBody)
            m_postBody.emplace();
    }
}

void HttpRequest::appendPostData(const Data& data)
{
    setupPostBody();
    if (data.empty())
        return;
    if (shouldStreamPostDataFromDisk()) {
        if (auto stream = postBodyWriteStream())
            stream->write(data.bytes(), data.length());
    } else {
        std::lock_guard lock(m_fieldsMutex);
        m_postBody->append(data);
    }
}

void HttpRequest::appendPostDataFromFile(const std::string& file)
{
    setupPostBody();
    auto input = InputStream::withFileAtPath(file);
    input->open();
    std::vector<uint8_t> buffer(kFileCopyChunk);
    for (;;) {
        int64_t read = input->read(buffer.data(), buffer.size());
        if (read <= 0)
            break;
        appendPostData(Data(buffer.data(), size_t(read)));
        if (!input->hasBytesAvailable())
            break;
    }
    input->close();
}

void HttpRequest::buildPostBody()
{
    if (haveBuiltPostBody())
        return;
    if (auto bodyFile = postBodyFilePath()) {
        if (auto writer = postBodyWriteStream()) {
            writer->close();
            setPostBodyWriteStream(nullptr);
        }
        std::string measured = *bodyFile;
        if (shouldCompressRequestBody()) {
            if (!compressedPostBodyFilePath()) {
                setCompressedPostBodyFilePath(httpTemporaryFilePath());
                ErrorPtr compressionError;
                if (!HttpDataCompressor::compressDataFromFile(*bodyFile, *compressedPostBodyFilePath(),
                                                              &compressionError)) {
                    failWithError(compressionError);
                    return;
                }
            }
            measured = *compressedPostBodyFilePath();
        }
        ErrorPtr fileError;
        auto attributes = FileManager::defaultManager().attributesOfItemAtPath(measured, &fileError);
        if (!attributes) {
            failWithError(makeHttpRequestError(
                HttpRequestFileError, format(HttpRequestErrorText::FileAttributes, measured), fileError));
            return;
        }
        setPostLength((*attributes)[FileSize].unsignedLongLongValue());
    } else {
        auto body = postBody();
        if (shouldCompressRequestBody() && body) {
            ErrorPtr compressionError;
            auto compressed = HttpDataCompressor::compressData(*body, &compressionError);
            if (compressionError) {
                failWithError(compressionError);
                return;
            }
            setCompressedPostBody(compressed);
            setPostLength(compressed ? compressed->length() : 0);
        } else {
            setPostLength(body ? body->length() : 0);
        }
    }
    if (postLength() > 0) {
        std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", format("%llu", (unsigned long long)postLength()));
    }
    setHaveBuiltPostBody(true);
}

// ---------------------------------------------------------------------------------------
// Headers

void HttpRequest::sendMainSteps()
{
    setComplete(false);
    m_didUseCachedResponse.store(false);
    auto target = url();
    if (!target) {
        failWithError(httpRequestClassState().unableToCreateRequestError);
        return;
    }
    if (!mainRequest())
        buildPostBody();
    if (error())
        return;
    if (requestMethod() != "GET")
        setDownloadCache({});

    auto message = CFNetwork::HTTPMessage::createRequest(requestMethod(), *target,
                                                         useHTTPVersionOne() ? CFNetwork::HTTPVersion1_0
                                                                             : CFNetwork::HTTPVersion1_1);
    if (!message) {
        failWithError(httpRequestClassState().unableToCreateRequestError);
        return;
    }
    writeLockedMessage(message);

    if (auto main = mainRequest())
        main->buildRequestHeaders();
    buildRequestHeaders();
    if (error())
        return;
    if (auto cache = downloadCache()) {
        if (cachePolicy() == HttpCachePolicyDefault)
            setCachePolicy(cache->defaultCachePolicy());
        if (cache->canUseCachedDataForRequest(*this)) {
            if (useDataFromCache())
                return;
            if (cachePolicy() & HttpCachePolicyDontLoad) {
                failWithError(httpRequestNotInCacheError(target));
                return;
            }
        }
        if (cachePolicy() & (HttpCachePolicyAskServerWhenStale | HttpCachePolicyAskServer))
            addCacheValidators(*cache, *target);
    }
    applyAuthorizationHeader();
    if (auto headers = requestHeaders())
        for (const auto& [name, value] : *headers)
            message->setHeaderFieldValue(name, value.stringValue());

    if (configureProxies())
        startRequest();
}

void HttpRequest::writeLockedMessage(std::shared_ptr<CFNetwork::HTTPMessage> message)
{
    std::shared_ptr<CFNetwork::HTTPMessage> old;
    std::lock_guard lock(m_fieldsMutex);
    old = std::move(m_request);
    m_request = std::move(message);
}

std::shared_ptr<CFNetwork::HTTPMessage> HttpRequest::message() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_request;
}

void HttpRequest::buildRequestHeaders()
{
    if (m_haveBuiltRequestHeaders.exchange(true))
        return;
    if (auto main = mainRequest()) {
        if (auto headers = main->requestHeaders())
            for (const auto& [name, value] : *headers)
                addRequestHeader(name, value.stringValue());
        return;
    }
    applyCookieHeader();
    auto headers = requestHeaders();
    if (!headers || !headers->contains("User-Agent")) {
        auto agent = userAgentString();
        if (!agent)
            agent = defaultUserAgentString();
        if (agent)
            addRequestHeader("User-Agent", *agent);
    }
    if (allowCompressedResponse())
        addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody())
        addRequestHeader("Content-Encoding", "gzip");
    updatePartialDownloadSize();
    if (partialDownloadSize() > 0)
        addRequestHeader("Range", format("bytes=%llu-", (unsigned long long)partialDownloadSize()));
}

void HttpRequest::applyCookieHeader()
{
    auto target = url();
    // The stored cookies are added to the request's own on every call, as they always were;
    // headers are built once per request, so each cookie goes out once.
    if (useCookiePersistence() && target) {
        auto stored = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(target->absoluteURL());
        std::lock_guard lock(m_fieldsMutex);
        m_requestCookies.insert(m_requestCookies.end(), stored.begin(), stored.end());
    }
    auto main = mainRequest();
    auto cookies = main ? main->requestCookies() : requestCookies();
    if (cookies.empty())
        return;
    std::string header;
    for (const auto& cookie : cookies) {
        if (header.empty())
            header = format("%@=%@", cookie->name(), cookie->value());
        else
            header = format("%@; %@=%@", header, cookie->name(), cookie->value());
    }
    addRequestHeader("Cookie", header);
}

void HttpRequest::rebuildCookieHeaderForURL(const URL& target)
{
    {
        std::lock_guard lock(m_fieldsMutex);
        if (m_requestHeaders)
            m_requestHeaders->remove("Cookie");
        m_requestCookies.clear();
    }
    if (!useCookiePersistence())
        return;
    auto cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(target.absoluteURL());
    std::string header;
    for (const auto& cookie : cookies)
        header = header.empty() ? format("%@=%@", cookie->name(), cookie->value())
                                : format("%@; %@=%@", header, cookie->name(), cookie->value());
    if (!header.empty())
        addRequestHeader("Cookie", header);
}

void HttpRequest::updatePartialDownloadSize()
{
    auto temporary = temporaryFileDownloadPath();
    if (!allowResumeForFileDownloads() || !downloadDestinationPath() || !temporary ||
        !FileManager::defaultManager().fileExistsAtPath(*temporary))
        return;
    ErrorPtr fileError;
    auto attributes = FileManager::defaultManager().attributesOfItemAtPath(*temporary, &fileError);
    if (!attributes) {
        failWithError(makeHttpRequestError(
            HttpRequestFileError, format(HttpRequestErrorText::FileAttributes, *temporary), fileError));
        return;
    }
    setPartialDownloadSize((*attributes)[FileSize].unsignedLongLongValue());
}

// ---------------------------------------------------------------------------------------
// The read stream

void HttpRequest::startRequest()
{
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    if (cancelledFlag())
        return;
    reportRequestStarted();
    resetForNewStream();
    auto stream = createReadStream(keep);
    if (!stream) {
        failWithError(makeHttpRequestError(HttpRequestCannotBuildRequestError,
                                           HttpRequestErrorText::UnableToCreateReadStream));
        return;
    }
    auto target = url();
    applySSLSettings(*stream, target);
    applyProxySettings(*stream, target);

    expirePersistentConnections();
    std::shared_ptr<CFNetwork::HTTPReadStream> replacedStream;
    chooseConnection(replacedStream);

    if (!m_readStreamIsScheduled) {
        auto wakeUp = throttleWakeUpTime();
        if (!wakeUp || *wakeUp <= Date::now())
            scheduleReadStream();
    }
    if (!openReadStream(keep, stream, replacedStream))
        return;
    if (!mainRequest())
        resetProgress(keep);
    startStatusTimer(keep);
}

void HttpRequest::resetForNewStream()
{
    m_downloadComplete.store(false);
    setComplete(false);
    setTotalBytesRead(0);
    setLastBytesRead(0);
    m_resumeAnswer = ResumeAnswer::None;
    m_restartPending = false;
    if (redirectCount() == 0) {
        std::lock_guard lock(m_fieldsMutex);
        m_originalURL = m_url;
    }
    if (lastBytesSent() > 0)
        removeUploadProgressSoFar();
    // The new stream counts its body from 0: the withdrawn bytes are not counted again.
    setTotalBytesSent(0);
    setLastBytesSent(0);
    setContentLength(0);
    setResponseHeaders(std::nullopt);
    if (!downloadDestinationPath())
        setRawResponseData(Data());
    m_readStreamIsScheduled = false;
}

// The read stream for the message, with the body (a file, compressed when there is the
// compressed one, or the bytes in memory) as its body stream; nothing when it cannot be made.
std::shared_ptr<CFNetwork::HTTPReadStream>
HttpRequest::createReadStream(const std::shared_ptr<HttpRequest>& keep)
{
    auto request = message();
    std::shared_ptr<InputStream> bodyStream;
    auto bodyFile = postBodyFilePath();
    auto& files = FileManager::defaultManager();
    if (shouldStreamPostDataFromDisk() && bodyFile && files.fileExistsAtPath(*bodyFile)) {
        auto compressedFile = compressedPostBodyFilePath();
        bool useCompressed = compressedFile && files.fileExistsAtPath(*compressedFile);
        bodyStream =
            HttpInputStream::inputStreamWithFileAtPath(useCompressed ? *compressedFile : *bodyFile, keep);
    } else if (auto body = postBody(); body && !body->empty()) {
        auto compressed = compressedPostBody();
        bodyStream = HttpInputStream::inputStreamWithData(
            shouldCompressRequestBody() && compressed ? *compressed : *body, keep);
    }
    setPostBodyReadStream(bodyStream);
    std::shared_ptr<CFNetwork::HTTPReadStream> stream;
    if (request)
        stream = bodyStream ? CFNetwork::HTTPReadStream::createForStreamedHTTPRequest(request, bodyStream)
                            : CFNetwork::HTTPReadStream::createForHTTPRequest(request);
    m_readStream = stream;
    return stream;
}

void HttpRequest::applySSLSettings(CFNetwork::HTTPReadStream& stream, const std::optional<URL>& target) const
{
    if (!target || !target->scheme() || lowercase(*target->scheme()) != "https")
        return;
    if (!validatesSecureCertificate()) {
        Dictionary ssl;
        ssl.set(CFNetwork::StreamSSLAllowsExpiredCertificates, Value(true));
        ssl.set(CFNetwork::StreamSSLAllowsAnyRoot, Value(true));
        ssl.set(CFNetwork::StreamSSLValidatesCertificateChain, Value(false));
        ssl.set(CFNetwork::StreamSSLPeerName, Value());
        stream.setPropertyForKey(Value(std::move(ssl)), CFNetwork::StreamPropertySSLSettings);
    }
    if (auto identity = clientCertificateIdentity()) {
        // These settings replace the ones above, as they always have: a request that
        // presents a client certificate validates the server's again.
        Array certificates{Value(identity)};
        for (const auto& certificate : clientCertificates())
            certificates.push_back(Value(certificate));
        Dictionary ssl;
        ssl.set(CFNetwork::StreamSSLCertificates, Value(std::move(certificates)));
        stream.setPropertyForKey(Value(std::move(ssl)), CFNetwork::StreamPropertySSLSettings);
    }
}

// The proxy chosen for the request (HTTP unless said otherwise), on the stream.
void HttpRequest::applyProxySettings(CFNetwork::HTTPReadStream& stream, const std::optional<URL>& target)
{
    auto host = proxyHost();
    if (!host || proxyPort() == 0)
        return;
    auto type = proxyType();
    if (!type) {
        type = std::string(CFNetwork::ProxyTypeHTTP);
        setProxyType(type);
    }
    Dictionary proxy;
    if (*type == CFNetwork::ProxyTypeSOCKS) {
        proxy.set(CFNetwork::StreamPropertySOCKSProxyHost, Value(*host));
        proxy.set(CFNetwork::StreamPropertySOCKSProxyPort, Value(proxyPort()));
        stream.setPropertyForKey(Value(std::move(proxy)), CFNetwork::StreamPropertySOCKSProxy);
    } else {
        bool https = target && target->scheme() && lowercase(*target->scheme()) == "https";
        proxy.set(https ? CFNetwork::StreamPropertyHTTPSProxyHost : CFNetwork::StreamPropertyHTTPProxyHost,
                  Value(*host));
        proxy.set(https ? CFNetwork::StreamPropertyHTTPSProxyPort : CFNetwork::StreamPropertyHTTPProxyPort,
                  Value(proxyPort()));
        stream.setPropertyForKey(Value(std::move(proxy)), CFNetwork::StreamPropertyHTTPProxy);
    }
}

// Opens the stream with the request as its client, closing the stream of the pooled
// connection it replaced; a stream that cannot open fails the request (false).
bool HttpRequest::openReadStream(const std::shared_ptr<HttpRequest>& keep,
                                 const std::shared_ptr<CFNetwork::HTTPReadStream>& stream,
                                 const std::shared_ptr<CFNetwork::HTTPReadStream>& replacedStream)
{
    if (!m_streamClient)
        m_streamClient = std::make_shared<StreamClient>(keep, &HttpRequest::handleNetworkEvent);
    stream->setClientEvents(kClientEvents);
    stream->setDelegate(m_streamClient);
    stream->open();
    if (replacedStream && replacedStream != stream)
        replacedStream->close();
    if (stream->streamStatus() == StreamStatus::Error) {
        m_connectionCanBeReused.store(false);
        destroyReadStream();
        failWithError(makeHttpRequestError(HttpRequestCannotBuildRequestError,
                                           HttpRequestErrorText::UnableToStartConnection));
        return false;
    }
    return true;
}

// The progress receivers start again from nothing for the new stream.
void HttpRequest::resetProgress(const std::shared_ptr<HttpRequest>& keep)
{
    if (shouldResetUploadProgress()) {
        incrementUploadSizeBy(showAccurateProgress() ? int64_t(postLength()) : 1);
        updateProgressIndicator(
            [weak = std::weak_ptr<HttpRequest>(keep)] {
                auto request = weak.lock();
                return request ? request->uploadProgressDelegate() : nullptr;
            },
            0, 1);
    }
    if (shouldResetDownloadProgress() && partialDownloadSize() == 0)
        updateProgressIndicator(
            [weak = std::weak_ptr<HttpRequest>(keep)] {
                auto request = weak.lock();
                return request ? request->downloadProgressDelegate() : nullptr;
            },
            0, 1);
}

// The status check (time-outs, throttling, progress) every quarter of a second on the
// request's run loop.
void HttpRequest::startStatusTimer(const std::shared_ptr<HttpRequest>& keep)
{
    setLastActivityTime(Date::now());
    std::weak_ptr<HttpRequest> weak = keep;
    auto timer = Timer::create(kStatusInterval, true, [weak](Timer&) {
        HttpMainThreadReports step;
        if (auto request = weak.lock())
            request->updateStatus();
    });
    setStatusTimer(timer);
    std::shared_ptr<RunLoop> loop = requestRunLoop();
    loop->addTimer(timer, runLoopMode());
}

std::shared_ptr<RunLoop> HttpRequest::requestRunLoop() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_requestRunLoop ? m_requestRunLoop : RunLoop::current().shared();
}

void HttpRequest::setStatusTimer(std::shared_ptr<Timer> timer)
{
    std::shared_ptr<Timer> old;
    {
        std::lock_guard lock(m_fieldsMutex);
        old = std::move(m_statusTimer);
        m_statusTimer = std::move(timer);
    }
    if (old)
        old->invalidate();
}

void HttpRequest::chooseConnection(std::shared_ptr<CFNetwork::HTTPReadStream>& replacedStream)
{
    auto target = url();
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.connectionLock);
    if (!target || !target->host() || !target->scheme()) {
        m_connectionInfo.reset();
        setShouldAttemptPersistentConnection(false);
        return;
    }
    if (!usesPersistentConnection())
        return;
    std::string host = *target->host();
    std::string scheme = *target->scheme();
    int port = target->port().value_or(0);
    auto matches = [&](const HttpConnectionEntry& entry) {
        return entry.host == host && entry.scheme == scheme && entry.port == port;
    };
    if (m_connectionInfo) {
        if (!matches(*m_connectionInfo)) {
            m_connectionInfo.reset();
        } else if (m_connectionInfo->expires && *m_connectionInfo->expires < Date::now()) {
            std::erase(state.connectionPool, m_connectionInfo);
            m_connectionInfo.reset();
        } else if (m_connectionInfo->request) {
            m_connectionInfo.reset();
        }
    }
    if (!m_connectionInfo)
        for (const auto& entry : state.connectionPool)
            if (!entry->request && matches(*entry))
                m_connectionInfo = entry;
    if (m_connectionInfo) {
        replacedStream = m_connectionInfo->stream;
    } else {
        auto entry = std::make_shared<HttpConnectionEntry>();
        entry->id = ++state.nextConnectionNumber;
        entry->host = host;
        entry->port = port;
        entry->scheme = scheme;
        state.connectionPool.push_back(entry);
        m_connectionInfo = entry;
    }
    if (!m_requestID)
        m_requestID = ++state.nextRequestNumber;
    m_connectionInfo->request = m_requestID;
    m_connectionInfo->stream = m_readStream;
    m_readStream->setPropertyForKey(Value(true), CFNetwork::StreamPropertyHTTPAttemptPersistentConnection);
    m_readStream->setPropertyForKey(Value::unsignedNumber(m_connectionInfo->id), kStreamIDProperty);
}

bool HttpRequest::usesPersistentConnection() const
{
    if (shouldAttemptPersistentConnection())
        return true;
    // NTLM authenticates the connection: its messages go over one that stays open between
    // them, whatever the method.
    auto request = message();
    return request && CFNetwork::HTTPAuthentication::appliedSchemeRequiresOrderedRequests(*request);
}

void HttpRequest::releaseConnection(bool removeFromPool)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.connectionLock);
    if (!m_connectionInfo)
        return;
    m_connectionInfo->request.reset();
    if (removeFromPool) {
        std::erase(state.connectionPool, m_connectionInfo);
        m_connectionInfo.reset();
    } else {
        m_connectionInfo->expires =
            Date::now().dateByAddingTimeInterval(persistentConnectionTimeoutSeconds());
    }
}

void HttpRequest::expirePersistentConnections()
{
    auto& state = httpRequestClassState();
    std::vector<std::shared_ptr<CFNetwork::HTTPReadStream>> expired;
    {
        std::lock_guard lock(state.connectionLock);
        Date now = Date::now();
        std::erase_if(state.connectionPool, [&](const std::shared_ptr<HttpConnectionEntry>& entry) {
            if (entry->request || (entry->expires && *entry->expires > now))
                return false;
            if (entry->stream)
                expired.push_back(entry->stream);
            return true;
        });
    }
    for (auto& stream : expired)
        stream->close();
}

void HttpRequest::scheduleReadStream()
{
    if (!m_readStream || m_readStreamIsScheduled)
        return;
    auto& state = httpRequestClassState();
    bool show = false;
    {
        std::lock_guard lock(state.connectionLock);
        ++state.runningRequestCount;
        show = state.shouldUpdateNetworkActivityIndicator;
    }
    if (show)
        showNetworkActivityIndicator();
    setLastActivityTime(Date::now());
    m_readStream->setClientEvents(kClientEvents);
    if (m_streamClient)
        m_readStream->setDelegate(m_streamClient);
    m_readStream->scheduleInRunLoop(*requestRunLoop(), runLoopMode());
    m_readStreamIsScheduled = true;
}

void HttpRequest::unscheduleReadStream()
{
    if (!m_readStream || !m_readStreamIsScheduled)
        return;
    auto& state = httpRequestClassState();
    bool hide = false;
    {
        std::lock_guard lock(state.connectionLock);
        if (state.runningRequestCount > 0 && --state.runningRequestCount == 0)
            hide = state.shouldUpdateNetworkActivityIndicator;
    }
    if (hide)
        performOnMainThread([] { hideNetworkActivityIndicatorAfterDelay(); });
    m_readStream->setDelegate(std::weak_ptr<StreamDelegate>());
    m_readStream->removeFromRunLoop(*requestRunLoop(), runLoopMode());
    m_readStreamIsScheduled = false;
}

void HttpRequest::destroyReadStream()
{
    if (!m_readStream)
        return;
    unscheduleReadStream();
    // A connection that can be reused stays open for the next request of its entry.
    if (!connectionCanBeReused())
        m_readStream->close();
    m_readStream.reset();
}

// ---------------------------------------------------------------------------------------
// The status check

void HttpRequest::updateStatus()
{
    checkRequestStatus();
    if (!inProgress())
        setStatusTimer(nullptr);
}

void HttpRequest::checkRequestStatus()
{
    auto keep = self<HttpRequest>();
    std::unique_lock cancelled(m_cancelledLock);
    if (cancelledFlag() || complete())
        return;
    performThrottling();
    if (shouldTimeOut()) {
        if (retryCount() < numberOfTimesToRetryOnTimeout()) {
            refreshRangeForRetry();
            m_retryCount.fetch_add(1);
            unscheduleReadStream();
            cancelled.unlock();
            startRequest();
            return;
        }
        failWithError(httpRequestClassState().requestTimedOutError);
        cancelLoad();
        setComplete(true);
        return;
    }
    if (m_readStream) {
        if (postLength() > 0) {
            setLastBytesSent(totalBytesSent());
            uint64_t written = m_readStream->requestBytesWritten();
            setTotalBytesSent(written);
            if (written > lastBytesSent()) {
                setLastActivityTime(Date::now());
                incrementBandwidthUsedInLastSecond(written - lastBytesSent());
            }
        }
        updateProgressIndicators();
    }
}

void HttpRequest::refreshRangeForRetry()
{
    updatePartialDownloadSize();
    if (partialDownloadSize() > 0)
        if (auto request = message())
            request->setHeaderFieldValue("Range",
                                         format("bytes=%llu-", (unsigned long long)partialDownloadSize()));
}

bool HttpRequest::shouldTimeOut()
{
    auto last = lastActivityTime();
    double timeout = timeOutSeconds();
    if (!m_readStream || !m_readStreamIsScheduled || !last || timeout <= 0)
        return false;
    double idle = Date::now().timeIntervalSinceDate(*last);
    if (idle <= timeout)
        return false;
    if (postLength() == 0 || (uploadBufferSize() > 0 && totalBytesSent() > uploadBufferSize()))
        return true;
    // The platform fills its send buffer at once, so a body that has not yet passed its
    // first buffer-full gets longer before it counts as stalled.
    return idle > 1.5 * timeout;
}

// ---------------------------------------------------------------------------------------
// The network activity indicator

void HttpRequest::setShouldUpdateNetworkActivityIndicator(bool update)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.connectionLock);
    state.shouldUpdateNetworkActivityIndicator = update;
}

bool HttpRequest::isNetworkInUse()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.connectionLock);
    return state.runningRequestCount > 0;
}

void HttpRequest::showNetworkActivityIndicator()
{
    // Shown on the main thread, where it is also hidden, so the two never race.
    HttpMainThreadReports::send(
        [] { HttpApplicationSupport::shared()->setNetworkActivityIndicatorVisible(true); });
}

void HttpRequest::hideNetworkActivityIndicator()
{
    HttpMainThreadReports::send(
        [] { HttpApplicationSupport::shared()->setNetworkActivityIndicatorVisible(false); });
}

void HttpRequest::hideNetworkActivityIndicatorAfterDelay()
{
    RunLoop::main().performAfterDelay(nullptr, 0.5, [] { hideNetworkActivityIndicatorIfNeeeded(); });
}

void HttpRequest::hideNetworkActivityIndicatorIfNeeeded()
{
    auto& state = httpRequestClassState();
    bool idle;
    {
        std::lock_guard lock(state.connectionLock);
        idle = state.runningRequestCount == 0;
    }
    if (idle)
        hideNetworkActivityIndicator();
}
