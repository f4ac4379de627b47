// The request's configuration and results as properties (text and object fields under the
// request's field lock, flags and counters atomic), and the class defaults every new request
// takes: time-out, cache, user agent.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"

#include <map>

using namespace Foundation;
using HttpRequestFields::readLocked;
using HttpRequestFields::writeLocked;

// ---------------------------------------------------------------------------------------
// Plain accessors (text and object fields under the field lock)

std::optional<URL> HttpRequest::url() const
{
    return readLocked(m_fieldsMutex, m_url);
}

void HttpRequest::setURL(std::optional<URL> newURL)
{
    std::lock_guard cancelled(m_cancelledLock);
    std::shared_ptr<CFNetwork::HTTPMessage> oldMessage;
    HttpCredentials oldCredentials;
    {
        std::lock_guard lock(m_fieldsMutex);
        if (newURL == m_url)
            return;
        // Credentials that worked for one origin are not offered to another.
        if (!m_url || !newURL || !httpRequestSameOrigin(*m_url, *newURL))
            oldCredentials = std::move(m_requestCredentials);
        m_url = std::move(newURL);
        oldMessage = std::move(m_request);
        m_redirectURL.reset();
    }
    releaseAuthentication();
}

std::optional<URL> HttpRequest::originalURL() const
{
    return readLocked(m_fieldsMutex, m_originalURL);
}
std::optional<URL> HttpRequest::redirectURL() const
{
    return readLocked(m_fieldsMutex, m_redirectURL);
}
std::string HttpRequest::requestMethod() const
{
    return readLocked(m_fieldsMutex, m_requestMethod);
}

void HttpRequest::setRequestMethod(const std::string& method)
{
    std::lock_guard cancelled(m_cancelledLock);
    bool hasBody;
    {
        std::lock_guard lock(m_fieldsMutex);
        if (m_requestMethod == method)
            return;
        m_requestMethod = method;
        hasBody = (m_postBody && !m_postBody->empty()) || m_postBodyFilePath.has_value();
    }
    if (method == "POST" || method == "PUT" || hasBody)
        setShouldAttemptPersistentConnection(false);
}

std::optional<Dictionary> HttpRequest::requestHeaders() const
{
    return readLocked(m_fieldsMutex, m_requestHeaders);
}
void HttpRequest::setRequestHeaders(std::optional<Dictionary> headers)
{
    writeLocked(m_fieldsMutex, m_requestHeaders, std::move(headers));
}

void HttpRequest::addRequestHeader(const std::string& header, const std::string& value)
{
    std::lock_guard lock(m_fieldsMutex);
    if (!m_requestHeaders)
        m_requestHeaders.emplace();
    m_requestHeaders->set(header, Value(value));
}

bool HttpRequest::haveBuiltRequestHeaders() const
{
    return m_haveBuiltRequestHeaders.load();
}
void HttpRequest::setHaveBuiltRequestHeaders(bool built)
{
    m_haveBuiltRequestHeaders.store(built);
}
std::vector<HTTPCookiePtr> HttpRequest::requestCookies() const
{
    return readLocked(m_fieldsMutex, m_requestCookies);
}
void HttpRequest::setRequestCookies(std::vector<HTTPCookiePtr> cookies)
{
    writeLocked(m_fieldsMutex, m_requestCookies, std::move(cookies));
}
bool HttpRequest::useCookiePersistence() const
{
    return m_useCookiePersistence.load();
}
void HttpRequest::setUseCookiePersistence(bool use)
{
    m_useCookiePersistence.store(use);
}
std::optional<std::string> HttpRequest::userAgentString() const
{
    return readLocked(m_fieldsMutex, m_userAgentString);
}
void HttpRequest::setUserAgentString(std::optional<std::string> agent)
{
    writeLocked(m_fieldsMutex, m_userAgentString, std::move(agent));
}
bool HttpRequest::useHTTPVersionOne() const
{
    return m_useHTTPVersionOne.load();
}
void HttpRequest::setUseHTTPVersionOne(bool use)
{
    m_useHTTPVersionOne.store(use);
}

std::optional<Data> HttpRequest::postBody() const
{
    return readLocked(m_fieldsMutex, m_postBody);
}
void HttpRequest::setPostBody(std::optional<Data> body)
{
    writeLocked(m_fieldsMutex, m_postBody, std::move(body));
}
std::optional<Data> HttpRequest::compressedPostBody() const
{
    return readLocked(m_fieldsMutex, m_compressedPostBody);
}
void HttpRequest::setCompressedPostBody(std::optional<Data> body)
{
    writeLocked(m_fieldsMutex, m_compressedPostBody, std::move(body));
}
bool HttpRequest::shouldStreamPostDataFromDisk() const
{
    return m_shouldStreamPostDataFromDisk.load();
}
void HttpRequest::setShouldStreamPostDataFromDisk(bool stream)
{
    m_shouldStreamPostDataFromDisk.store(stream);
}
std::optional<std::string> HttpRequest::postBodyFilePath() const
{
    return readLocked(m_fieldsMutex, m_postBodyFilePath);
}
void HttpRequest::setPostBodyFilePath(std::optional<std::string> path)
{
    writeLocked(m_fieldsMutex, m_postBodyFilePath, std::move(path));
}
std::optional<std::string> HttpRequest::compressedPostBodyFilePath() const
{
    return readLocked(m_fieldsMutex, m_compressedPostBodyFilePath);
}
void HttpRequest::setCompressedPostBodyFilePath(std::optional<std::string> path)
{
    writeLocked(m_fieldsMutex, m_compressedPostBodyFilePath, std::move(path));
}
bool HttpRequest::didCreateTemporaryPostDataFile() const
{
    return m_didCreateTemporaryPostDataFile.load();
}
void HttpRequest::setDidCreateTemporaryPostDataFile(bool created)
{
    m_didCreateTemporaryPostDataFile.store(created);
}
std::shared_ptr<OutputStream> HttpRequest::postBodyWriteStream() const
{
    return readLocked(m_fieldsMutex, m_postBodyWriteStream);
}
void HttpRequest::setPostBodyWriteStream(std::shared_ptr<OutputStream> stream)
{
    writeLocked(m_fieldsMutex, m_postBodyWriteStream, std::move(stream));
}
std::shared_ptr<InputStream> HttpRequest::postBodyReadStream() const
{
    return readLocked(m_fieldsMutex, m_postBodyReadStream);
}
void HttpRequest::setPostBodyReadStream(std::shared_ptr<InputStream> stream)
{
    writeLocked(m_fieldsMutex, m_postBodyReadStream, std::move(stream));
}
bool HttpRequest::shouldCompressRequestBody() const
{
    return m_shouldCompressRequestBody.load();
}
void HttpRequest::setShouldCompressRequestBody(bool compress)
{
    m_shouldCompressRequestBody.store(compress);
}

std::optional<Dictionary> HttpRequest::responseHeaders() const
{
    return readLocked(m_fieldsMutex, m_responseHeaders);
}
void HttpRequest::setResponseHeaders(std::optional<Dictionary> headers)
{
    writeLocked(m_fieldsMutex, m_responseHeaders, std::move(headers));
}
std::vector<HTTPCookiePtr> HttpRequest::responseCookies() const
{
    return readLocked(m_fieldsMutex, m_responseCookies);
}
void HttpRequest::setResponseCookies(std::vector<HTTPCookiePtr> cookies)
{
    writeLocked(m_fieldsMutex, m_responseCookies, std::move(cookies));
}
std::optional<std::string> HttpRequest::responseStatusMessage() const
{
    return readLocked(m_fieldsMutex, m_responseStatusMessage);
}
void HttpRequest::setResponseStatusMessage(std::optional<std::string> message)
{
    writeLocked(m_fieldsMutex, m_responseStatusMessage, std::move(message));
}
std::optional<Data> HttpRequest::rawResponseData() const
{
    return readLocked(m_fieldsMutex, m_rawResponseData);
}
void HttpRequest::setRawResponseData(std::optional<Data> data)
{
    writeLocked(m_fieldsMutex, m_rawResponseData, std::move(data));
}
std::shared_ptr<HttpDataDecompressor> HttpRequest::dataDecompressor() const
{
    return readLocked(m_fieldsMutex, m_dataDecompressor);
}
void HttpRequest::setDataDecompressor(std::shared_ptr<HttpDataDecompressor> decompressor)
{
    writeLocked(m_fieldsMutex, m_dataDecompressor, std::move(decompressor));
}

std::optional<std::string> HttpRequest::downloadDestinationPath() const
{
    return readLocked(m_fieldsMutex, m_downloadDestinationPath);
}
void HttpRequest::setDownloadDestinationPath(std::optional<std::string> path)
{
    writeLocked(m_fieldsMutex, m_downloadDestinationPath, std::move(path));
}
std::optional<std::string> HttpRequest::temporaryFileDownloadPath() const
{
    return readLocked(m_fieldsMutex, m_temporaryFileDownloadPath);
}
void HttpRequest::setTemporaryFileDownloadPath(std::optional<std::string> path)
{
    writeLocked(m_fieldsMutex, m_temporaryFileDownloadPath, std::move(path));
}
std::optional<std::string> HttpRequest::temporaryUncompressedDataDownloadPath() const
{
    return readLocked(m_fieldsMutex, m_temporaryUncompressedDataDownloadPath);
}
void HttpRequest::setTemporaryUncompressedDataDownloadPath(std::optional<std::string> path)
{
    writeLocked(m_fieldsMutex, m_temporaryUncompressedDataDownloadPath, std::move(path));
}
std::shared_ptr<OutputStream> HttpRequest::fileDownloadOutputStream() const
{
    return readLocked(m_fieldsMutex, m_fileDownloadOutputStream);
}
std::shared_ptr<OutputStream> HttpRequest::inflatedFileDownloadOutputStream() const
{
    return readLocked(m_fieldsMutex, m_inflatedFileDownloadOutputStream);
}

// The receivers are read under the field lock only, so a delivery on the main thread never
// waits for a step of the network thread; setting them takes the request's lock, so a
// cleared receiver is cleared between two steps.
std::shared_ptr<HttpRequestDelegate> HttpRequest::delegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_delegate.lock();
}
void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate)
{
    std::lock_guard cancelled(m_cancelledLock);
    std::lock_guard lock(m_fieldsMutex);
    m_delegate = std::move(delegate);
}
std::shared_ptr<HttpRequestDelegate> HttpRequest::queue() const
{
    return readLocked(m_fieldsMutex, m_queue);
}
void HttpRequest::setQueue(std::shared_ptr<HttpRequestDelegate> queue)
{
    std::lock_guard cancelled(m_cancelledLock);
    writeLocked(m_fieldsMutex, m_queue, std::move(queue));
}
std::shared_ptr<HttpProgressDelegate> HttpRequest::uploadProgressDelegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_uploadProgressDelegate.lock();
}
void HttpRequest::setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver)
{
    std::lock_guard cancelled(m_cancelledLock);
    std::lock_guard lock(m_fieldsMutex);
    m_uploadProgressDelegate = std::move(receiver);
}
std::shared_ptr<HttpProgressDelegate> HttpRequest::downloadProgressDelegate() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_downloadProgressDelegate.lock();
}
void HttpRequest::setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver)
{
    std::lock_guard cancelled(m_cancelledLock);
    std::lock_guard lock(m_fieldsMutex);
    m_downloadProgressDelegate = std::move(receiver);
}

HttpRequestSelector HttpRequest::didStartSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->didStart);
}
void HttpRequest::setDidStartSelector(HttpRequestSelector selector)
{
    writeLocked(m_fieldsMutex, m_selectors->didStart, std::move(selector));
}
HttpHeadersSelector HttpRequest::didReceiveResponseHeadersSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->didReceiveResponseHeaders);
}
void HttpRequest::setDidReceiveResponseHeadersSelector(HttpHeadersSelector selector)
{
    writeLocked(m_fieldsMutex, m_selectors->didReceiveResponseHeaders, std::move(selector));
}
HttpRedirectSelector HttpRequest::willRedirectSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->willRedirect);
}
void HttpRequest::setWillRedirectSelector(HttpRedirectSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors->willRedirect = std::move(selector);
    m_selectors->willRedirectIsDefault = false;
}
HttpRequestSelector HttpRequest::didFinishSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->didFinish);
}
void HttpRequest::setDidFinishSelector(HttpRequestSelector selector)
{
    writeLocked(m_fieldsMutex, m_selectors->didFinish, std::move(selector));
}
HttpRequestSelector HttpRequest::didFailSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->didFail);
}
void HttpRequest::setDidFailSelector(HttpRequestSelector selector)
{
    writeLocked(m_fieldsMutex, m_selectors->didFail, std::move(selector));
}
HttpDataSelector HttpRequest::didReceiveDataSelector() const
{
    return readLocked(m_fieldsMutex, m_selectors->didReceiveData);
}
void HttpRequest::setDidReceiveDataSelector(HttpDataSelector selector)
{
    std::lock_guard lock(m_fieldsMutex);
    m_selectors->didReceiveData = std::move(selector);
    m_selectors->didReceiveDataIsDefault = false;
}

void HttpRequest::setStartedBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->started, std::move(block));
}
void HttpRequest::setHeadersReceivedBlock(HeadersBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->headersReceived, std::move(block));
}
void HttpRequest::setCompletionBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->completion, std::move(block));
}
void HttpRequest::setFailedBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->failure, std::move(block));
}
void HttpRequest::setBytesReceivedBlock(ProgressBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->bytesReceived, std::move(block));
}
void HttpRequest::setBytesSentBlock(ProgressBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->bytesSent, std::move(block));
}
void HttpRequest::setDownloadSizeIncrementedBlock(SizeBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->downloadSizeIncremented, std::move(block));
}
void HttpRequest::setUploadSizeIncrementedBlock(SizeBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->uploadSizeIncremented, std::move(block));
}
void HttpRequest::setDataReceivedBlock(DataBlock block)
{
    writeLocked(m_fieldsMutex, m_blocks->dataReceived, std::move(block));
}
void HttpRequest::setAuthenticationNeededBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->authenticationNeeded, std::move(block));
}
void HttpRequest::setProxyAuthenticationNeededBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->proxyAuthenticationNeeded, std::move(block));
}
void HttpRequest::setRequestRedirectedBlock(Block block)
{
    writeLocked(m_fieldsMutex, m_blocks->requestRedirected, std::move(block));
}

Dictionary HttpRequest::userInfo() const
{
    return readLocked(m_fieldsMutex, m_userInfo);
}
void HttpRequest::setUserInfo(Dictionary info)
{
    writeLocked(m_fieldsMutex, m_userInfo, std::move(info));
}

ErrorPtr HttpRequest::error() const
{
    return readLocked(m_fieldsMutex, m_error);
}
void HttpRequest::setError(ErrorPtr error)
{
    writeLocked(m_fieldsMutex, m_error, std::move(error));
}
std::string HttpRequest::runLoopMode() const
{
    return readLocked(m_fieldsMutex, m_runLoopMode);
}
void HttpRequest::setRunLoopMode(std::string mode)
{
    writeLocked(m_fieldsMutex, m_runLoopMode, std::move(mode));
}
std::optional<Date> HttpRequest::lastActivityTime() const
{
    return readLocked(m_fieldsMutex, m_lastActivityTime);
}
void HttpRequest::setLastActivityTime(std::optional<Date> date)
{
    writeLocked(m_fieldsMutex, m_lastActivityTime, std::move(date));
}
std::shared_ptr<HttpRequest> HttpRequest::mainRequest() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_mainRequest.lock();
}
void HttpRequest::setMainRequest(std::weak_ptr<HttpRequest> request)
{
    std::lock_guard lock(m_fieldsMutex);
    m_mainRequest = std::move(request);
}

std::optional<uint64_t> HttpRequest::requestID() const
{
    std::lock_guard lock(httpRequestClassState().connectionLock);
    return m_requestID;
}

std::optional<uint64_t> HttpRequest::connectionID() const
{
    std::lock_guard lock(httpRequestClassState().connectionLock);
    if (!m_connectionInfo)
        return std::nullopt;
    return m_connectionInfo->id;
}

std::shared_ptr<CFNetwork::ClientIdentity> HttpRequest::clientCertificateIdentity() const
{
    return readLocked(m_fieldsMutex, m_clientCertificateIdentity);
}
void HttpRequest::setClientCertificateIdentity(std::shared_ptr<CFNetwork::ClientIdentity> identity)
{
    writeLocked(m_fieldsMutex, m_clientCertificateIdentity, std::move(identity));
}
std::vector<std::shared_ptr<CFNetwork::Certificate>> HttpRequest::clientCertificates() const
{
    return readLocked(m_fieldsMutex, m_clientCertificates);
}
void HttpRequest::setClientCertificates(std::vector<std::shared_ptr<CFNetwork::Certificate>> certificates)
{
    writeLocked(m_fieldsMutex, m_clientCertificates, std::move(certificates));
}

std::optional<std::string> HttpRequest::username() const
{
    return readLocked(m_fieldsMutex, m_username);
}
void HttpRequest::setUsername(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_username, std::move(v));
}
std::optional<std::string> HttpRequest::password() const
{
    return readLocked(m_fieldsMutex, m_password);
}
void HttpRequest::setPassword(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_password, std::move(v));
}
std::optional<std::string> HttpRequest::domain() const
{
    return readLocked(m_fieldsMutex, m_domain);
}
void HttpRequest::setDomain(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_domain, std::move(v));
}
std::optional<std::string> HttpRequest::authenticationScheme() const
{
    return readLocked(m_fieldsMutex, m_authenticationScheme);
}
void HttpRequest::setAuthenticationScheme(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_authenticationScheme, std::move(v));
}
std::optional<std::string> HttpRequest::proxyUsername() const
{
    return readLocked(m_fieldsMutex, m_proxyUsername);
}
void HttpRequest::setProxyUsername(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_proxyUsername, std::move(v));
}
std::optional<std::string> HttpRequest::proxyPassword() const
{
    return readLocked(m_fieldsMutex, m_proxyPassword);
}
void HttpRequest::setProxyPassword(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_proxyPassword, std::move(v));
}
std::optional<std::string> HttpRequest::proxyDomain() const
{
    return readLocked(m_fieldsMutex, m_proxyDomain);
}
void HttpRequest::setProxyDomain(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_proxyDomain, std::move(v));
}
std::optional<std::string> HttpRequest::proxyHost() const
{
    return readLocked(m_fieldsMutex, m_proxyHost);
}
void HttpRequest::setProxyHost(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_proxyHost, std::move(v));
}
std::optional<std::string> HttpRequest::proxyType() const
{
    return readLocked(m_fieldsMutex, m_proxyType);
}
void HttpRequest::setProxyType(std::optional<std::string> v)
{
    writeLocked(m_fieldsMutex, m_proxyType, std::move(v));
}
std::optional<URL> HttpRequest::PACurl() const
{
    return readLocked(m_fieldsMutex, m_PACurl);
}
void HttpRequest::setPACurl(std::optional<URL> v)
{
    writeLocked(m_fieldsMutex, m_PACurl, std::move(v));
}
std::shared_ptr<HttpRequest> HttpRequest::PACFileRequest() const
{
    return readLocked(m_fieldsMutex, m_PACFileRequest);
}
void HttpRequest::setPACFileRequest(std::shared_ptr<HttpRequest> v)
{
    writeLocked(m_fieldsMutex, m_PACFileRequest, std::move(v));
}
std::shared_ptr<InputStream> HttpRequest::PACFileReadStream() const
{
    return readLocked(m_fieldsMutex, m_PACFileReadStream);
}
void HttpRequest::setPACFileReadStream(std::shared_ptr<InputStream> v)
{
    writeLocked(m_fieldsMutex, m_PACFileReadStream, std::move(v));
}
std::optional<Data> HttpRequest::PACFileData() const
{
    return readLocked(m_fieldsMutex, m_PACFileData);
}
void HttpRequest::setPACFileData(std::optional<Data> v)
{
    writeLocked(m_fieldsMutex, m_PACFileData, std::move(v));
}

std::shared_ptr<HttpCacheDelegate> HttpRequest::downloadCache() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_downloadCache.lock();
}
void HttpRequest::setDownloadCache(std::weak_ptr<HttpCacheDelegate> cache)
{
    std::lock_guard lock(m_fieldsMutex);
    m_downloadCache = std::move(cache);
}

// ---------------------------------------------------------------------------------------
// Reading the result

std::optional<Data> HttpRequest::responseData() const
{
    if (isResponseCompressed() && shouldWaitToInflateCompressedResponses()) {
        auto raw = rawResponseData();
        if (!raw)
            return std::nullopt;
        return HttpDataDecompressor::uncompressData(*raw);
    }
    return rawResponseData();
}

std::optional<std::string> HttpRequest::responseString() const
{
    auto data = responseData();
    if (!data)
        return std::nullopt;
    uint32_t encoding = responseEncoding();
    if (encoding == HttpISOLatin1StringEncoding)
        return latin1ToUTF8(data->view());
    if (encoding == HttpUTF8StringEncoding)
        return isValidUTF8(data->view()) ? std::optional<std::string>(data->toString()) : std::nullopt;
    auto charset = charsetNameForStringEncoding(encoding);
    if (!charset)
        return std::nullopt;
    return decodeCharset(data->view(), *charset);
}

bool HttpRequest::isResponseCompressed() const
{
    auto encoding = responseHeader("Content-Encoding");
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const
{
    std::lock_guard lock(m_fieldsMutex);
    if (!m_responseHeaders)
        return std::nullopt;
    return headerValue(*m_responseHeaders, name);
}

std::optional<std::string> HttpRequest::headerValue(const Dictionary& headers, std::string_view name)
{
    if (const Value* exact = headers.find(name))
        return exact->stringValue();
    for (const auto& [key, value] : headers)
        if (equalIgnoringCase(key, name))
            return value.stringValue();
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Class defaults

std::shared_ptr<OperationQueue> HttpRequest::sharedQueue()
{
    return httpRequestClassState().sharedQueue;
}
double HttpRequest::defaultTimeOutSeconds()
{
    return httpRequestClassState().defaultTimeOutSeconds.load();
}
void HttpRequest::setDefaultTimeOutSeconds(double seconds)
{
    httpRequestClassState().defaultTimeOutSeconds.store(seconds);
}

std::shared_ptr<HttpCacheDelegate> HttpRequest::defaultCache()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.classLock);
    return state.defaultCache;
}

void HttpRequest::setDefaultCache(std::shared_ptr<HttpCacheDelegate> cache)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.classLock);
    state.defaultCache = std::move(cache);
}

std::optional<std::string> HttpRequest::defaultUserAgentString()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.classLock);
    if (state.defaultUserAgent)
        return state.defaultUserAgent;
    auto bundle = Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    Value name = bundle->objectForInfoDictionaryKey("CFBundleDisplayName");
    if (name.stringValue().empty())
        name = bundle->objectForInfoDictionaryKey("CFBundleName");
    if (name.isNull() || name.stringValue().empty())
        return std::nullopt;
    // The name goes out as its UTF-8 bytes, one header byte per byte (the text is already
    // UTF-8 here, so its bytes are used as they are).
    std::string appName = name.stringValue();
    Value shortVersion = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
    Value bundleVersion = bundle->objectForInfoDictionaryKey("CFBundleVersion");
    std::string version = "(null)";
    if (!shortVersion.isNull() && !bundleVersion.isNull() &&
        shortVersion.stringValue() != bundleVersion.stringValue())
        version = format("%@ rv:%@", shortVersion.stringValue(), bundleVersion.stringValue());
    else if (!shortVersion.isNull())
        version = shortVersion.stringValue();
    else if (!bundleVersion.isNull())
        version = bundleVersion.stringValue();
    auto device = System::DeviceProfile::current();
    state.defaultUserAgent =
        format("%@ %@ (%@; %@ %@; %@)", appName, version, device.model, device.systemName,
               device.systemVersion, Locale::currentLocaleIdentifier());
    return state.defaultUserAgent;
}

void HttpRequest::setDefaultUserAgentString(std::optional<std::string> agent)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.classLock);
    state.defaultUserAgent = std::move(agent);
}

std::string HttpRequest::base64forData(const Data& data)
{
    return data.base64Encoded();
}

std::optional<std::string> HttpRequest::mimeTypeForFileAtPath(const std::string& path)
{
    if (!FileManager::defaultManager().fileExistsAtPath(path))
        return std::nullopt;
    // The types the platform's type identifiers give for the common extensions.
    // Never destroyed: requests build their bodies on the network thread, which outlives
    // static destruction at exit.
    static const NoDestructor<std::map<std::string, std::string, std::less<>>> s_types(
        std::map<std::string, std::string, std::less<>>{
            {"txt", "text/plain"},
            {"text", "text/plain"},
            {"html", "text/html"},
            {"htm", "text/html"},
            {"css", "text/css"},
            {"csv", "text/csv"},
            {"xml", "text/xml"},
            {"js", "application/javascript"},
            {"json", "application/json"},
            {"pdf", "application/pdf"},
            {"zip", "application/zip"},
            {"gz", "application/x-gzip"},
            {"plist", "application/x-plist"},
            {"rtf", "text/rtf"},
            {"jpg", "image/jpeg"},
            {"jpeg", "image/jpeg"},
            {"png", "image/png"},
            {"gif", "image/gif"},
            {"tif", "image/tiff"},
            {"tiff", "image/tiff"},
            {"bmp", "image/bmp"},
            {"ico", "image/vnd.microsoft.icon"},
            {"mp4", "video/mp4"},
            {"m4v", "video/x-m4v"},
            {"mov", "video/quicktime"},
            {"mp3", "audio/mpeg"},
            {"m4a", "audio/mp4"},
            {"wav", "audio/wav"},
            {"aac", "audio/aac"},
        });
    auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return std::string("application/octet-stream");
    auto found = s_types->find(lowercase(path.substr(dot + 1)));
    return found == s_types->end() ? std::string("application/octet-stream") : found->second;
}
