// Reading the answer: the stream events, the response headers, redirects, the body (kept,
// handed on, or written to a file that is resumed, inflated and moved into place), the end
// of the stream, stream errors with the one retry on a fresh connection, and the single
// completion or failure report.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpCacheDelegate.h"
#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/detail/HttpBandwidthThrottle.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "libs/http/detail/HttpSessionCookieStore.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/String.h"
#include "platform/network/CacheControl.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/NetworkError.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace Foundation;

namespace {

constexpr size_t kLargeRead = 262144;
constexpr size_t kMediumRead = 65536;
constexpr size_t kSmallRead = 16384;
constexpr int kMaximumRedirects = 6;
constexpr const char* kFileWrite = "Failed to write to file at path '%@'";

} // namespace

// "Content-Length" is a decimal count: a leading 0 or 0x is no prefix of another base.
uint64_t httpParseDecimalCount(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        uint64_t digit = uint64_t(text[i] - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

namespace {

// The integer after `key` ("timeout=", "max=") in a "Keep-Alive" value; 0 without one.
int keepAliveValue(const std::string& header, std::string_view key)
{
    auto at = header.find(key);
    return at == std::string::npos ? 0 : intValue(std::string_view(header).substr(at + key.size()));
}

bool isConnectionDroppedError(const ErrorPtr& error)
{
    if (!error)
        return false;
    if (error->domain() == POSIXErrorDomain)
        return error->code() == CFNetwork::POSIXNotConnected || error->code() == CFNetwork::POSIXBrokenPipe;
    return error->domain() == CFNetwork::ErrorDomainCFNetwork &&
           error->code() == CFNetwork::ErrorNetworkConnectionLost;
}

bool isSecureTransportError(const ErrorPtr& error)
{
    return error &&
           (error->domain() == OSStatusErrorDomain || error->domain() == CFNetwork::StreamErrorDomainSSL) &&
           error->code() >= -9818 && error->code() <= -9800;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Stream events

void HttpRequest::handleNetworkEvent(unsigned event)
{
    auto keep = self<HttpRequest>();
    {
        std::lock_guard cancelled(m_cancelledLock);
        if (complete() || cancelledFlag())
            return;
        switch (StreamEvent(event)) {
        case StreamEvent::HasBytesAvailable:
            handleBytesAvailable();
            break;
        case StreamEvent::ErrorOccurred:
            handleStreamError();
            break;
        case StreamEvent::EndEncountered:
            handleStreamComplete();
            break;
        default:
            break;
        }
        performThrottling();
    }
    if (downloadComplete() && needsRedirect()) {
        if (!willAskDelegateToConfirmRedirect())
            performRedirect();
    } else if (downloadComplete() && m_restartPending) {
        restartDownloadWithoutRange();
    } else if (downloadComplete() && authenticationNeeded() != 0) {
        attemptToApplyCredentialsAndResume();
    }
}

// ---------------------------------------------------------------------------------------
// Headers

void HttpRequest::readResponseHeaders()
{
    m_authenticationNeeded.store(0);
    auto response = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!response || !response->isHeaderComplete())
        return;
    Dictionary headers = response->allHeaderFields();
    setResponseHeaders(headers);
    setResponseStatusCode(response->statusCode());
    setResponseStatusMessage(response->responseStatusLine());
    {
        std::lock_guard lock(m_fieldsMutex);
        m_responseVersion = response->version();
    }
    if (auto cache = downloadCache(); cache && cache->canUseCachedDataForRequest(*this)) {
        // The server confirmed the stored answer (or it is still current): it answers.
        cache->updateExpiryForRequest(*this, secondsToCache());
        if (useDataFromCache())
            return;
    }
    if (responseStatusCode() == 401)
        m_authenticationNeeded.store(1);
    else if (responseStatusCode() == 407)
        m_authenticationNeeded.store(2);
    if (authenticationNeeded() == 0)
        keepPreemptiveCredentialsForSession();
    parseStringEncodingFromHeaders();

    if (auto target = url()) {
        auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(headers, *target);
        setResponseCookies(cookies);
        if (useCookiePersistence()) {
            HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, *target, std::nullopt);
            for (const auto& cookie : cookies)
                addSessionCookie(cookie);
        }
    }

    if (!willRedirect()) {
        if (error())
            return;
        m_resumeAnswer = resumeAnswerForResponse();
        m_restartPending = m_resumeAnswer == ResumeAnswer::Restart;
        auto main = mainRequest();
        HttpRequest& receiver = main ? *main : *this;
        bool announce = showAccurateProgress() && shouldResetDownloadProgress() && !m_restartPending;
        if (auto length = responseHeader("Content-Length")) {
            uint64_t value = httpParseDecimalCount(*length);
            // An empty gzip body is 20 bytes: a HEAD answer of that size says nothing of the
            // real size, so the queue counts the request as one unit instead.
            if (main && allowCompressedResponse() && announce && value == 20) {
                main->setShowAccurateProgress(false);
                main->incrementDownloadSizeBy(1);
            } else {
                receiver.setContentLength(value);
                if (announce)
                    receiver.incrementDownloadSizeBy(int64_t(value + receiver.partialDownloadSize()));
            }
        } else if (announce) {
            receiver.setShowAccurateProgress(false);
            receiver.incrementDownloadSizeBy(1);
        }
    }
    if (error())
        return;

    m_connectionCanBeReused.store(false);
    if (usesPersistentConnection()) {
        std::string connection = lowercase(responseHeader("Connection").value_or(""));
        if ((response->version() != CFNetwork::HTTPVersion1_0 || connection == "keep-alive") &&
            connection != "close") {
            if (auto keepAlive = responseHeader("Keep-Alive")) {
                int timeout = keepAliveValue(*keepAlive, "timeout=");
                int max = keepAliveValue(*keepAlive, "max=");
                if (max > 5) {
                    m_connectionCanBeReused.store(true);
                    setPersistentConnectionTimeoutSeconds(timeout);
                }
            } else {
                m_connectionCanBeReused.store(true);
            }
        }
    }
    reportReceivedResponseHeaders(headers);
}

void HttpRequest::parseStringEncodingFromHeaders()
{
    std::string mimeType;
    std::optional<uint32_t> encoding;
    parseMimeType(&mimeType, &encoding, responseHeader("Content-Type"));
    // JSON has no charset parameter: it is UTF-8 unless the server names another, so a JSON
    // type without one is not read in the Latin-1 default meant for undeclared text.
    if (!encoding && isJSONMimeType(mimeType))
        encoding = HttpUTF8StringEncoding;
    setResponseEncoding(encoding.value_or(defaultResponseEncoding()));
}

bool HttpRequest::isJSONMimeType(std::string_view mimeType)
{
    std::string lower = lowercase(mimeType);
    return lower == "application/json" || hasSuffix(lower, "+json");
}

void HttpRequest::parseMimeType(std::string* mimeType, std::optional<uint32_t>* stringEncoding,
                                const std::optional<std::string>& contentType)
{
    if (!contentType)
        return;
    const std::string& text = *contentType;
    auto semicolon = text.find(';');
    if (semicolon == std::string::npos) {
        if (mimeType)
            *mimeType = trim(text);
        return;
    }
    if (mimeType)
        *mimeType = trim(text.substr(0, semicolon));
    auto charset = text.find("charset=", semicolon);
    if (charset == std::string::npos)
        return;
    auto start = charset + 8;
    auto end = text.find(';', start);
    auto name = trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (auto encoding = stringEncodingForCharsetName(name); encoding && stringEncoding)
        *stringEncoding = encoding;
}

namespace {

struct CharsetEncoding {
    const char* name; // the canonical IANA name first for each encoding
    uint32_t encoding;
};

// The platform's numbers for the character sets its IANA table knows.
constexpr CharsetEncoding kCharsets[] = {
    {"us-ascii", 1},
    {"ascii", 1},
    {"utf-8", 4},
    {"utf8", 4},
    {"iso-8859-1", 5},
    {"iso_8859-1", 5},
    {"latin1", 5},
    {"l1", 5},
    {"euc-jp", 3},
    {"shift_jis", 8},
    {"iso-8859-2", 9},
    {"utf-16", 10},
    {"windows-1251", 11},
    {"cp1251", 11},
    {"windows-1252", 12},
    {"windows-1253", 13},
    {"windows-1254", 14},
    {"windows-1250", 15},
    {"iso-2022-jp", 21},
    {"macintosh", 30},
    {"utf-16be", 0x90000100u},
    {"utf-16le", 0x94000100u},
    {"koi8-r", 0x80000a02u},
    {"koi8-u", 0x80000a08u},
    {"iso-8859-5", 0x80000205u},
    {"iso-8859-15", 0x8000020fu},
    {"ibm866", 0x80000413u},
    {"cp866", 0x80000413u},
    {"big5", 0x80000a03u},
    {"euc-kr", 0x80000940u},
    {"gb18030", 0x80000632u},
};

} // namespace

std::optional<uint32_t> HttpRequest::stringEncodingForCharsetName(const std::string& name)
{
    std::string lower = lowercase(trim(name));
    for (const auto& entry : kCharsets)
        if (lower == entry.name)
            return entry.encoding;
    return std::nullopt;
}

std::optional<std::string> HttpRequest::charsetNameForStringEncoding(uint32_t encoding)
{
    for (const auto& entry : kCharsets)
        if (entry.encoding == encoding)
            return std::string(entry.name);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Redirects

bool HttpRequest::willRedirect()
{
    if (!shouldRedirect())
        return false;
    auto location = responseHeader("Location");
    if (!location)
        return false;
    int status = responseStatusCode();
    if (status != 301 && status != 302 && status != 303 && status != 307)
        return false;
    reportRedirected();

    auto current = url();
    std::optional<URL> target = current ? URL::fromString(*location, *current) : URL::fromString(*location);
    std::string scheme = target && target->scheme() ? lowercase(*target->scheme()) : std::string();
    // Only web addresses are followed: a redirect elsewhere (file:, javascript:, ...) fails.
    if (!target || (scheme != "http" && scheme != "https") || !target->host()) {
        cancelLoad();
        failWithError(httpRequestClassState().unableToCreateRequestError);
        return false;
    }
    URL newURL = target->absoluteURL();
    bool crossOrigin = !current || !httpRequestSameOrigin(*current, newURL);

    bool keepMethod =
        status == 307 || ((status == 301 || status == 302) && shouldUseRFC2616RedirectBehaviour());
    if (keepMethod) {
        // The cookies are those of the new address (not the old host's), and credentials
        // meant for the old origin stay behind.
        rebuildCookieHeaderForURL(newURL);
        if (crossOrigin) {
            std::lock_guard lock(m_fieldsMutex);
            if (m_requestHeaders)
                m_requestHeaders->remove("Authorization");
        }
    } else {
        setRequestMethod("GET");
        setPostBody(std::nullopt);
        setPostLength(0);
        // A body streamed from a file would otherwise go out with the GET.
        setShouldStreamPostDataFromDisk(false);
        {
            std::lock_guard lock(m_fieldsMutex);
            Dictionary kept;
            if (m_requestHeaders) {
                for (const char* name : {"User-Agent", "Accept"})
                    if (const Value* value = m_requestHeaders->find(name))
                        kept.set(name, *value);
            }
            m_requestHeaders = std::move(kept);
        }
        setHaveBuiltRequestHeaders(false);
    }
    {
        std::lock_guard lock(m_fieldsMutex);
        m_redirectURL = newURL;
        m_requestCookies.clear();
    }
    m_needsRedirect.store(true);
    return true;
}

bool HttpRequest::willAskDelegateToConfirmRedirect()
{
    std::optional<URL> target;
    {
        std::lock_guard cancelled(m_cancelledLock);
        auto d = delegate();
        bool asks = false;
        {
            std::lock_guard lock(m_fieldsMutex);
            asks = d && m_selectors->willRedirect &&
                   (!m_selectors->willRedirectIsDefault || d->implementsRequestWillRedirectToURL());
        }
        if (!asks) {
            auto q = queue();
            asks = q && q->implementsRequestWillRedirectToURL();
        }
        if (!asks)
            return false;
        std::lock_guard lock(m_fieldsMutex);
        target = std::move(m_redirectURL);
        m_redirectURL.reset();
    }
    if (target)
        reportWillRedirectToURL(*target);
    return true;
}

void HttpRequest::redirectToURL(const URL& newURL)
{
    {
        std::lock_guard lock(m_fieldsMutex);
        m_redirectURL = newURL;
    }
    auto me = self<HttpRequest>();
    performOnRequestThread([me] { me->performRedirect(); });
}

void HttpRequest::performRedirect()
{
    auto keep = self<HttpRequest>();
    auto target = redirectURL();
    setURL(target);
    setComplete(true);
    m_needsRedirect.store(false);
    int count = m_redirectCount.fetch_add(1) + 1;
    std::string scheme = target && target->scheme() ? lowercase(*target->scheme()) : std::string();
    if (target && scheme != "http" && scheme != "https") {
        // A receiver chose an address that is no web address.
        failWithError(httpRequestClassState().unableToCreateRequestError);
        return;
    }
    if (count < kMaximumRedirects) {
        main();
    } else {
        failWithError(httpRequestClassState().tooManyRedirectsError);
        setComplete(true);
    }
}

// ---------------------------------------------------------------------------------------
// The body

void HttpRequest::handleBytesAvailable()
{
    if (!responseHeaders())
        readResponseHeaders();
    if (complete() || error() || !m_readStream || !m_readStream->hasBytesAvailable())
        return;

    uint64_t length = contentLength();
    size_t readSize = length > kLargeRead ? kLargeRead : length > kMediumRead ? kMediumRead : kSmallRead;
    if (isBandwidthThrottled())
        readSize = HttpBandwidthThrottle::shared().downloadReadLength(readSize);

    thread_local std::vector<uint8_t> buffer(kLargeRead);
    int64_t read = m_readStream->read(buffer.data(), readSize);
    if (read < 0) {
        handleStreamError();
        return;
    }
    if (read == 0)
        return;

    bool inflating = isResponseCompressed() && !shouldWaitToInflateCompressedResponses();
    Data inflated;
    if (inflating) {
        auto decompressor = dataDecompressor();
        if (!decompressor) {
            decompressor = HttpDataDecompressor::decompressor();
            setDataDecompressor(decompressor);
        }
        ErrorPtr inflateError;
        auto out = decompressor->uncompressBytes(buffer.data(), size_t(read), &inflateError);
        if (inflateError) {
            cancelLoad();
            failWithError(inflateError);
            return;
        }
        if (out)
            inflated = std::move(*out);
    }

    m_totalBytesRead.fetch_add(uint64_t(read));
    setLastActivityTime(Date::now());
    incrementBandwidthUsedInLastSecond(uint64_t(read));

    // The body of a redirect, or of an answer that restarts a resumed download, is not the
    // body the caller asked for: it goes nowhere.
    if (needsRedirect() || m_restartPending)
        return;

    if (receiverTakesData()) {
        passOnReceivedData(inflating ? inflated : Data(buffer.data(), size_t(read)));
        return;
    }

    if (bodyGoesToFile()) {
        if (!fileDownloadOutputStream() && !openDownloadOutputs())
            return;
        auto output = fileDownloadOutputStream();
        bool written = output && output->write(buffer.data(), size_t(read)) == read;
        std::optional<std::string> failedPath = written ? std::nullopt : temporaryFileDownloadPath();
        if (written && inflating && !inflated.empty()) {
            auto inflatedOutput = inflatedFileDownloadOutputStream();
            if (!inflatedOutput ||
                inflatedOutput->write(inflated.bytes(), inflated.length()) != int64_t(inflated.length()))
                failedPath = temporaryUncompressedDataDownloadPath();
        }
        if (failedPath) {
            // A file that cannot take the body (a full disk) fails the download rather than
            // finishing with a short file.
            ErrorPtr streamError = output ? output->streamError() : nullptr;
            cancelLoad();
            failWithError(
                makeHttpRequestError(HttpRequestFileError, format(kFileWrite, *failedPath), streamError));
        }
        return;
    }

    std::lock_guard lock(m_fieldsMutex);
    if (!m_rawResponseData)
        m_rawResponseData.emplace();
    if (inflating)
        m_rawResponseData->append(inflated);
    else
        m_rawResponseData->append(buffer.data(), size_t(read));
}

bool HttpRequest::receiverTakesData() const
{
    std::lock_guard lock(m_fieldsMutex);
    auto d = m_delegate.lock();
    return (d && m_selectors->didReceiveData &&
            (!m_selectors->didReceiveDataIsDefault || d->implementsRequestDidReceiveData())) ||
           static_cast<bool>(m_blocks->dataReceived);
}

// Whether the body of this answer is written to the download file (not handed on, and not
// an error page answering a resumed download).
bool HttpRequest::bodyGoesToFile() const
{
    return downloadDestinationPath() && m_resumeAnswer != ResumeAnswer::KeepPartial && !receiverTakesData();
}

// ---------------------------------------------------------------------------------------
// The end of the stream

void HttpRequest::handleStreamComplete()
{
    setStatusTimer(nullptr);
    m_downloadComplete.store(true);
    if (!responseHeaders())
        readResponseHeaders();
    if (error() || didUseCachedResponse())
        return;

    ErrorPtr failure;
    {
        std::lock_guard progress(httpRequestClassState().progressLock);
        setLastBytesSent(totalBytesSent());
        if (m_readStream)
            setTotalBytesSent(m_readStream->requestBytesWritten());
        setComplete(true);
        if (contentLength() == 0)
            setContentLength(totalBytesRead());
        updateProgressIndicators();
        if (auto body = postBodyReadStream()) {
            body->close();
            setPostBodyReadStream(nullptr);
        }
        if (auto decompressor = dataDecompressor()) {
            // A gzip body that stopped short of its end is not a whole body.
            if (ErrorPtr closeError = decompressor->closeStream();
                closeError && !needsRedirect() && !m_restartPending)
                failure = closeError;
            setDataDecompressor(nullptr);
        }
        // The body file goes out again after a challenge, and after a redirect that keeps
        // the method (one that turns into a GET no longer streams it).
        bool bodyGoesOutAgain =
            authenticationNeeded() != 0 || (needsRedirect() && shouldStreamPostDataFromDisk());
        if (didCreateTemporaryPostDataFile() && !bodyGoesOutAgain) {
            removeTemporaryUploadFile();
            removeTemporaryCompressedUploadFile();
        }
        // An empty body never opened the file it is written to: it still makes one.
        if (!needsRedirect() && !m_restartPending && !error() && bodyGoesToFile() &&
            !fileDownloadOutputStream())
            openDownloadOutputs();
        if (temporaryFileDownloadPath()) {
            closeDownloadOutputs();
            bool bodyIsTheFile =
                !needsRedirect() && !m_restartPending && m_resumeAnswer != ResumeAnswer::KeepPartial;
            if (bodyIsTheFile && failure) {
                removeTemporaryUncompressedDownloadFile();
                if (!allowResumeForFileDownloads())
                    removeTemporaryDownloadFile();
            } else if (bodyIsTheFile && !error()) {
                // No status code is a failure here: a 404 answer's body goes into place like a
                // 200's (callers judge responseStatusCode, and have always done so).
                finishDownloadFile(failure);
            }
        }
        if (auto cache = downloadCache(); cache && !didUseCachedResponse() && !error())
            cache->storeResponseForRequest(*this, secondsToCache());
    }

    if (!connectionCanBeReused())
        unscheduleReadStream();
    releaseConnection(false);
    if (authenticationNeeded() == 0)
        destroyReadStream();

    if (!needsRedirect() && authenticationNeeded() == 0 && !didUseCachedResponse() && !m_restartPending) {
        if (failure)
            failWithError(failure);
        else
            requestFinished();
        markAsFinished();
    }
}

// ---------------------------------------------------------------------------------------
// Stream errors and the retry

void HttpRequest::handleStreamError()
{
    if (error()) {
        cancelLoad();
    } else {
        ErrorPtr streamError = m_readStream ? m_readStream->streamError() : nullptr;
        if (isConnectionDroppedError(streamError) && retryUsingNewConnection())
            return;
        std::string message = HttpRequestErrorText::ConnectionFailure;
        if (isSecureTransportError(streamError))
            message = format(HttpRequestErrorText::SSLProblem, HttpRequestErrorText::ConnectionFailure);
        cancelLoad();
        failWithError(makeHttpRequestError(HttpRequestConnectionFailureError, message, streamError));
    }
    checkRequestStatus();
}

bool HttpRequest::retryUsingNewConnection()
{
    if (retryCount() != 0)
        return false;
    m_willRetryRequest.store(true);
    cancelLoad();
    m_willRetryRequest.store(false);
    releaseConnection(true);
    m_retryCount.fetch_add(1);
    // A resumed download goes on from what is on disk now, not from where it started.
    refreshRangeForRetry();
    startRequest();
    return true;
}

void HttpRequest::cancelLoad()
{
    destroyReadStream();
    if (auto body = postBodyReadStream()) {
        body->close();
        setPostBodyReadStream(nullptr);
    }
    // A body that did not arrive whole is dropped. (A request that failed or was cancelled
    // is already complete at this point, so it is the end of the stream that counts.)
    if (!downloadComplete())
        setRawResponseData(std::nullopt);
    if (temporaryFileDownloadPath()) {
        closeDownloadOutputs();
        if (!downloadComplete()) {
            if (!allowResumeForFileDownloads())
                removeTemporaryDownloadFile();
            removeTemporaryUncompressedDownloadFile();
        }
    }
    if (authenticationNeeded() == 0 && !willRetryRequest() && didCreateTemporaryPostDataFile()) {
        removeTemporaryUploadFile();
        removeTemporaryCompressedUploadFile();
        setDidCreateTemporaryPostDataFile(false);
    }
}

// ---------------------------------------------------------------------------------------
// Completion and failure

void HttpRequest::runFailWithError(const ErrorPtr& failure)
{
    if (m_destroying)
        return;
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    setComplete(true);
    int64_t code = failure && failure->domain() == HttpRequestErrorDomain ? failure->code() : 0;
    if (code != HttpRequestAuthenticationNeededError && code != HttpRequestTooManyRedirectsError) {
        releaseConnection(true);
        destroyReadStream();
    }
    if (connectionCanBeReused()) {
        auto& state = httpRequestClassState();
        std::lock_guard lock(state.connectionLock);
        if (m_connectionInfo)
            m_connectionInfo->expires =
                Date::now().dateByAddingTimeInterval(persistentConnectionTimeoutSeconds());
    }
    if (cancelledFlag() || error())
        return;
    // A cancelled request stays cancelled: the fallback is for loads that failed.
    if (auto cache = downloadCache(); cache && (cachePolicy() & HttpCachePolicyFallbackOnFailure) &&
                                      code != HttpRequestCancelledError &&
                                      cache->canUseCachedDataForRequest(*this) && useDataFromCache())
        return;
    setError(failure);
    std::shared_ptr<HttpRequest> reporter = keep;
    if (auto main = mainRequest()) {
        main->setError(failure);
        reporter = main;
    }
    if (isPACFileRequest())
        reporter->reportFailure();
    else
        performOnMainThread([reporter] { reporter->reportFailure(); });
    if (inProgress())
        markAsFinished();
}

void HttpRequest::runRequestFinished()
{
    if (error() || mainRequest())
        return;
    if (isPACFileRequest()) {
        reportFinished();
        return;
    }
    auto me = self<HttpRequest>();
    performOnMainThread([me] { me->reportFinished(); });
}

// ---------------------------------------------------------------------------------------
// Dates for a response cache

std::optional<Date> HttpRequest::expiryDateForRequest(const HttpRequest& request, double maxAge)
{
    if (maxAge == 0)
        if (auto cacheControl = request.responseHeader("Cache-Control"))
            maxAge = CacheControl::maxAge(*cacheControl).value_or(0);
    if (maxAge != 0)
        return Date::now().dateByAddingTimeInterval(maxAge);
    if (auto expires = request.responseHeader("Expires"))
        return dateFromRFC1123String(*expires);
    return std::nullopt;
}

std::optional<Date> HttpRequest::dateFromRFC1123String(const std::string& string)
{
    bool weekday = string.find(',') != std::string::npos;
    bool seconds = std::count(string.begin(), string.end(), ':') == 2;
    DateFormatter formatter(format("%@dd MMM yyyy HH:mm%@ z", weekday ? "EEE, " : "", seconds ? ":ss" : ""));
    formatter.setLocale("en_US_POSIX");
    return formatter.dateFromString(string);
}

// ---------------------------------------------------------------------------------------
// Session cookies

std::vector<HTTPCookiePtr> HttpRequest::sessionCookies()
{
    return HttpSessionCookieStore::shared().cookies();
}

void HttpRequest::setSessionCookies(std::vector<HTTPCookiePtr> cookies)
{
    HttpSessionCookieStore::shared().setCookies(std::move(cookies));
}

void HttpRequest::addSessionCookie(const HTTPCookiePtr& cookie)
{
    HttpSessionCookieStore::shared().add(cookie);
}
