#include "platform/network/detail/HTTPURLProtocol.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/String.h"
#include "platform/network/CacheControl.h"
#include "platform/network/HTTPCookie.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/Proxies.h"
#include "platform/network/URLCredentialStorage.h"
#include "platform/network/URLError.h"

#include <algorithm>

namespace Foundation {

using CFNetwork::HTTPMessage;
using CFNetwork::HTTPReadStream;

namespace {

// How often upload progress (and a response header that came before any body byte) is
// looked for while a request body goes out: the engine tells of neither. Requests without
// a body are not polled, so their answer comes with its first body byte or its end.
constexpr double kPollInterval = 0.25;
constexpr size_t kReadChunk = 64 * 1024;
// What one stream event reads at most: the stream tells again while bytes remain, so a fast
// body is taken a piece per turn of the run loop and never holds it.
constexpr size_t kReadPerEvent = 256 * 1024;

std::string schemeOf(const URL& url)
{
    return url.scheme() ? asciiLowercase(*url.scheme()) : std::string();
}

// The URL as the engine gets it: no user and password (they only answer a challenge) and
// no fragment.
std::optional<URL> wireURL(const URL& url)
{
    std::string text = url.absoluteString();
    if (auto hash = text.find('#'); hash != std::string::npos)
        text.resize(hash);
    auto start = text.find("://");
    if (start != std::string::npos) {
        start += 3;
        auto end = text.find_first_of("/?", start);
        auto at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= start && (end == std::string::npos || at < end))
            text.erase(start, at + 1 - start);
    }
    return URL::fromString(text);
}

const std::string& defaultUserAgent()
{
    static const std::string agent = [] {
        std::string name = "Kelmora", version = "1.0";
        if (auto bundle = Bundle::mainBundle()) {
            Value bundleName = bundle->objectForInfoDictionaryKey("CFBundleName");
            Value bundleVersion = bundle->objectForInfoDictionaryKey("CFBundleVersion");
            if (bundleName.isString() && !bundleName.string().empty())
                name = bundleName.string();
            if (bundleVersion.isString() && !bundleVersion.string().empty())
                version = bundleVersion.string();
        }
        return addingPercentEscapes(name) + "/" + version + " CFNetwork/609.1.4 Darwin/13.0.0";
    }();
    return agent;
}

bool hasToken(const std::optional<std::string>& header, std::string_view token)
{
    return header && asciiLowercase(*header).find(token) != std::string::npos;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string authenticationMethodFor(const std::string& scheme)
{
    if (asciiCaseInsensitiveEqual(scheme, "Basic"))
        return URLAuthenticationMethodHTTPBasic;
    if (asciiCaseInsensitiveEqual(scheme, "Digest"))
        return URLAuthenticationMethodHTTPDigest;
    if (asciiCaseInsensitiveEqual(scheme, "NTLM"))
        return URLAuthenticationMethodNTLM;
    return URLAuthenticationMethodDefault;
}

} // namespace

URLProtocolClassPtr HTTPURLProtocol::protocolClass()
{
    return URLProtocol::classOf<HTTPURLProtocol>(HTTPURLProtocol::staticClassName());
}

bool HTTPURLProtocol::canInitWithRequest(const URLRequestPtr& request)
{
    auto url = request ? request->url() : std::nullopt;
    if (!url)
        return false;
    std::string scheme = schemeOf(*url);
    return (scheme == "http" || scheme == "https") && url->host() && !url->host()->empty();
}

bool HTTPURLProtocol::isFresh(const CachedURLResponse& cachedResponse)
{
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(cachedResponse.response());
    if (!http || !cachedResponse.storageDate())
        return false;
    auto control = http->valueForHTTPHeaderField("Cache-Control");
    if (hasToken(control, "no-cache") || hasToken(control, "no-store"))
        return false;
    double now = Clock::now();
    if (control)
        if (auto maxAge = CacheControl::maxAge(*control))
            return now - cachedResponse.storageDate()->timeIntervalSince1970() < *maxAge;
    if (auto expires = http->valueForHTTPHeaderField("Expires"))
        if (auto date = HTTPCookie::parseCookieDate(*expires))
            return now < date->timeIntervalSince1970();
    return false;
}

HTTPURLProtocol::HTTPURLProtocol(URLRequestPtr request, CachedURLResponsePtr cachedResponse,
                                 std::shared_ptr<URLProtocolClient> client)
    : Named(std::move(request), std::move(cachedResponse), std::move(client))
{
}

HTTPURLProtocol::~HTTPURLProtocol()
{
    if (m_stream) {
        m_stream->setDelegate({});
        m_stream->close();
    }
    if (m_timeoutTimer)
        m_timeoutTimer->invalidate();
    if (m_pollTimer)
        m_pollTimer->invalidate();
}

void HTTPURLProtocol::onLoadingThread(std::function<void()> work)
{
    if (!m_loop || &RunLoop::current() == m_loop.get()) {
        work();
        return;
    }
    std::vector<std::string> modes;
    {
        std::lock_guard lock(m_scheduleMutex);
        modes = m_modes;
    }
    m_loop->perform([keep = self<HTTPURLProtocol>(), work = std::move(work)] { work(); }, modes);
}

void HTTPURLProtocol::startLoading()
{
    if (m_phase != Phase::Idle)
        return;
    auto host = std::dynamic_pointer_cast<Host>(client());
    m_host = host;
    {
        std::lock_guard lock(m_scheduleMutex);
        m_loop = host ? host->loadingRunLoop() : nullptr;
        if (!m_loop)
            m_loop = RunLoop::current().shared();
        m_modes = host ? host->loadingModes() : std::vector<std::string>{DefaultRunLoopMode};
    }

    const auto& cached = cachedResponse();
    switch (request()->cachePolicy()) {
    case URLRequestCachePolicy::ReturnCacheDataDontLoad:
        if (!cached) {
            fail(urlError(URLErrorResourceUnavailable, request()->url()));
            return;
        }
        [[fallthrough]];
    case URLRequestCachePolicy::ReturnCacheDataElseLoad:
        if (cached) {
            m_phase = Phase::Done;
            client()->cachedResponseIsValid(*this, cached);
            return;
        }
        break;
    case URLRequestCachePolicy::UseProtocolCachePolicy:
        if (cached && isFresh(*cached)) {
            m_phase = Phase::Done;
            client()->cachedResponseIsValid(*this, cached);
            return;
        }
        break;
    default:
        break;
    }

    ErrorPtr error;
    auto message = buildMessage(error);
    if (!message) {
        fail(error);
        return;
    }
    openStream(std::move(message));
}

void HTTPURLProtocol::stopLoading()
{
    m_phase = Phase::Done;
    m_challenge.reset();
    cleanUp();
}

std::shared_ptr<HTTPMessage> HTTPURLProtocol::buildMessage(ErrorPtr& error)
{
    auto req = request();
    auto url = req->url();
    auto target = url ? wireURL(*url) : std::nullopt;
    if (!target) {
        error = urlError(URLErrorBadURL, url);
        return nullptr;
    }
    auto message = HTTPMessage::createRequest(req->httpMethod(), *target);
    for (const auto& [name, value] : req->headerFields())
        message->setHeaderFieldValue(name, value);
    if (!message->headerFieldValue("User-Agent"))
        message->setHeaderFieldValue("User-Agent", defaultUserAgent());
    if (!message->headerFieldValue("Accept-Encoding"))
        message->setHeaderFieldValue("Accept-Encoding", std::string("gzip, deflate"));
    if (req->httpShouldHandleCookies() && !message->headerFieldValue("Cookie")) {
        auto cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*target);
        Dictionary fields = HTTPCookie::requestHeaderFieldsWithCookies(cookies);
        const Value& field = fields["Cookie"];
        if (field.isString() && !field.string().empty())
            message->setHeaderFieldValue("Cookie", field.string());
    }
    if (auto body = req->httpBody(); body && !body->empty()) {
        message->setBody(*body);
        if (!message->headerFieldValue("Content-Type"))
            message->setHeaderFieldValue("Content-Type", std::string("application/x-www-form-urlencoded"));
        m_expectedBytesToWrite = int64_t(body->length());
    } else if (req->httpBodyStream()) {
        auto length = message->headerFieldValue("Content-Length");
        m_expectedBytesToWrite = length ? longLongValue(*length) : -1;
    } else {
        m_expectedBytesToWrite = 0;
    }
    if (m_authentication && m_credentials &&
        !m_authentication->applyCredentials(*message, *m_credentials, &error))
        return nullptr;
    return message;
}

void HTTPURLProtocol::openStream(std::shared_ptr<HTTPMessage> message)
{
    auto bodyStream = request()->httpBodyStream();
    auto stream = bodyStream ? HTTPReadStream::createForStreamedHTTPRequest(message, bodyStream)
                             : HTTPReadStream::createForHTTPRequest(message);
    if (!stream) {
        fail(urlError(URLErrorBadURL, request()->url()));
        return;
    }
    // A scheme that authenticates the connection (NTLM) answers the challenge on the
    // connection it came on: the stream that carried it, whose kept-alive connection waits
    // in the streams' shared cache, goes only once the new stream has opened and holds that
    // cache too.
    std::shared_ptr<HTTPReadStream> previous;
    if (CFNetwork::HTTPAuthentication::appliedSchemeRequiresOrderedRequests(*message)) {
        previous = std::move(m_stream);
        if (previous)
            previous->setDelegate({});
    }
    closeStream();
    m_message = std::move(message);
    m_stream = stream;
    m_headerHandled = false;
    m_response.reset();
    m_decoder.reset();
    m_held.clear();
    m_bodyEnded = false;
    m_reportedBytesWritten = 0;
    m_phase = Phase::AwaitingHeader;

    stream->setPropertyForKey(Value(true), CFNetwork::StreamPropertyHTTPAttemptPersistentConnection);
    if (auto url = m_message->requestURL())
        configureProxy(*stream, *url);
    stream->setDelegate(std::weak_ptr<StreamDelegate>(self<HTTPURLProtocol>()));
    {
        std::lock_guard lock(m_scheduleMutex);
        for (const auto& mode : m_modes)
            stream->scheduleInRunLoop(*m_loop, mode);
    }
    touch();
    armTimeout();
    if (m_expectedBytesToWrite != 0) {
        m_pollTimer =
            Timer::create(kPollInterval, true, [weak = std::weak_ptr(self<HTTPURLProtocol>())](Timer&) {
                if (auto protocol = weak.lock())
                    protocol->poll();
            });
        addTimer(m_pollTimer);
    }
    stream->open();
    if (previous)
        previous->close();
}

void HTTPURLProtocol::configureProxy(HTTPReadStream& stream, const URL& url)
{
    Array proxies = CFNetwork::copyProxiesForURL(url, CFNetwork::copySystemProxySettings());
    if (proxies.empty() || !proxies.front().isDictionary())
        return;
    const Value& proxy = proxies.front();
    std::string type = proxy[CFNetwork::ProxyTypeKey].stringValue();
    std::string host = proxy[CFNetwork::ProxyHostNameKey].stringValue();
    int port = proxy[CFNetwork::ProxyPortNumberKey].intValue();
    if (host.empty() || port <= 0)
        return;
    if (type == CFNetwork::ProxyTypeHTTP || type == CFNetwork::ProxyTypeHTTPS) {
        stream.setPropertyForKey(Value(Dictionary{{CFNetwork::StreamPropertyHTTPProxyHost, Value(host)},
                                                  {CFNetwork::StreamPropertyHTTPProxyPort, Value(port)},
                                                  {CFNetwork::StreamPropertyHTTPSProxyHost, Value(host)},
                                                  {CFNetwork::StreamPropertyHTTPSProxyPort, Value(port)}}),
                                 CFNetwork::StreamPropertyHTTPProxy);
    } else if (type == CFNetwork::ProxyTypeSOCKS) {
        stream.setPropertyForKey(Value(Dictionary{{CFNetwork::StreamPropertySOCKSProxyHost, Value(host)},
                                                  {CFNetwork::StreamPropertySOCKSProxyPort, Value(port)}}),
                                 CFNetwork::StreamPropertySOCKSProxy);
    } else {
        return;
    }
    m_proxyHost = host;
    m_proxyPort = port;
}

void HTTPURLProtocol::closeStream()
{
    if (m_pollTimer) {
        m_pollTimer->invalidate();
        m_pollTimer.reset();
    }
    if (auto stream = std::move(m_stream)) {
        stream->setDelegate({});
        stream->close();
    }
}

void HTTPURLProtocol::cleanUp()
{
    closeStream();
    if (m_timeoutTimer) {
        m_timeoutTimer->invalidate();
        m_timeoutTimer.reset();
    }
    m_decoder.reset();
}

void HTTPURLProtocol::scheduleInRunLoop(RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(m_scheduleMutex);
    if (m_loop && &loop != m_loop.get())
        return;
    if (std::find(m_modes.begin(), m_modes.end(), mode) != m_modes.end())
        return;
    m_modes.emplace_back(mode);
    if (m_stream)
        m_stream->scheduleInRunLoop(loop, mode);
    for (const auto& timer : {m_timeoutTimer, m_pollTimer})
        if (timer)
            loop.addTimer(timer, mode);
}

void HTTPURLProtocol::removeFromRunLoop(RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(m_scheduleMutex);
    auto it = std::find(m_modes.begin(), m_modes.end(), mode);
    if (it == m_modes.end() || &loop != m_loop.get())
        return;
    m_modes.erase(it);
    if (m_stream)
        m_stream->removeFromRunLoop(loop, mode);
    for (const auto& timer : {m_timeoutTimer, m_pollTimer})
        if (timer)
            loop.removeTimer(timer, mode);
}

void HTTPURLProtocol::addTimer(const std::shared_ptr<Timer>& timer)
{
    std::lock_guard lock(m_scheduleMutex);
    for (const auto& mode : m_modes)
        m_loop->addTimer(timer, mode);
}

void HTTPURLProtocol::touch()
{
    m_lastActivity = Clock::monotonic();
}

void HTTPURLProtocol::armTimeout()
{
    double timeout = request()->timeoutInterval();
    if (timeout <= 0 || m_phase == Phase::Done)
        return;
    if (m_timeoutTimer)
        m_timeoutTimer->invalidate();
    double remaining = std::max(0.0, m_lastActivity + timeout - Clock::monotonic());
    m_timeoutTimer =
        Timer::create(remaining, false, [weak = std::weak_ptr(self<HTTPURLProtocol>()), timeout](Timer&) {
            auto protocol = weak.lock();
            if (!protocol || protocol->m_phase == Phase::Done)
                return;
            protocol->reportUploadProgress();
            // The delegate takes its time over a challenge; that is no silence of the server's.
            if (protocol->m_phase == Phase::AwaitingAuthentication)
                protocol->touch();
            if (Clock::monotonic() - protocol->m_lastActivity >= timeout)
                protocol->fail(urlError(URLErrorTimedOut, protocol->request()->url()));
            else
                protocol->armTimeout();
        });
    addTimer(m_timeoutTimer);
}

void HTTPURLProtocol::poll()
{
    if (m_phase != Phase::AwaitingHeader || !m_stream) {
        if (m_pollTimer) {
            m_pollTimer->invalidate();
            m_pollTimer.reset();
        }
        return;
    }
    auto keep = self<HTTPURLProtocol>();
    reportUploadProgress();
    if (m_stream && m_stream->responseHeader())
        ensureHeader();
}

void HTTPURLProtocol::reportUploadProgress()
{
    if (!m_stream)
        return;
    uint64_t written = m_stream->requestBytesWritten();
    if (written <= m_reportedBytesWritten)
        return;
    touch();
    int64_t piece = int64_t(written - m_reportedBytesWritten);
    m_reportedBytesWritten = written;
    if (auto host = m_host.lock())
        host->didSendBodyData(piece, int64_t(written), m_expectedBytesToWrite);
}

void HTTPURLProtocol::stream(Stream& stream, StreamEvent event)
{
    auto keep = self<HTTPURLProtocol>();
    auto current = m_stream;
    if (&stream != current.get() || m_phase == Phase::Done)
        return;
    switch (event) {
    case StreamEvent::OpenCompleted:
        touch();
        break;
    case StreamEvent::HasBytesAvailable:
        touch();
        if (ensureHeader())
            readAvailable();
        break;
    case StreamEvent::EndEncountered:
        touch();
        if (!ensureHeader())
            return;
        readAvailable();
        if (m_stream == current)
            endOfBody();
        break;
    case StreamEvent::ErrorOccurred:
        fail(urlErrorForEngineError(stream.streamError(), request()->url()));
        break;
    default:
        break;
    }
}

// Handles the response header once; false (after failing the load) when there is none or
// the load ended while it was handled.
bool HTTPURLProtocol::ensureHeader()
{
    if (!m_headerHandled) {
        auto header = m_stream ? m_stream->responseHeader() : nullptr;
        if (!header) {
            fail(urlError(URLErrorBadServerResponse, request()->url()));
            return false;
        }
        m_headerHandled = true;
        handleHeader(*header);
    }
    return m_phase != Phase::Done && m_stream != nullptr;
}

void HTTPURLProtocol::handleHeader(const HTTPMessage& header)
{
    reportUploadProgress();
    if (m_pollTimer) {
        m_pollTimer->invalidate();
        m_pollTimer.reset();
    }
    const URL url = *request()->url();
    int status = header.statusCode();
    Dictionary fields = header.allHeaderFields();
    if (m_message)
        CFNetwork::HTTPAuthentication::responseReceived(*m_message, header);

    if (request()->httpShouldHandleCookies()) {
        auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(fields, url);
        if (!cookies.empty())
            HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, url,
                                                                    request()->mainDocumentURL());
    }

    if (request()->httpMethod() != "HEAD")
        if (auto encoding = header.headerFieldValue("Content-Encoding"))
            m_decoder = CFNetwork::HTTPContentDecoder::forEncoding(*encoding);
    // A decoded body's length is not known ahead.
    m_response = m_decoder ? std::make_shared<HTTPURLResponse>(url, status, header.version(), fields,
                                                               URLResponseUnknownLength)
                           : std::make_shared<HTTPURLResponse>(url, status, header.version(), fields);

    if (isRedirectStatus(status)) {
        if (auto location = header.headerFieldValue("Location")) {
            if (auto next = redirectRequest(status, *location)) {
                client()->wasRedirectedToRequest(*this, next, m_response);
                if (m_phase == Phase::Done)
                    return;
            }
        }
    }
    if (handshakeGoesOn(status)) {
        // The body of the challenge is read to its end, so that the connection stays for
        // the answer.
        m_phase = Phase::Handshaking;
        return;
    }
    if ((status == 401 || status == 407) && raiseChallenge(header))
        return;
    deliverResponse();
}

bool HTTPURLProtocol::handshakeGoesOn(int status) const
{
    return m_authentication && m_credentials && !m_handshakeAnswered &&
           status == (m_authentication->isProxy() ? 407 : 401) && m_authentication->awaitsChallengeAnswer();
}

// Sends the request again with the credential in hand; a challenge it cannot answer (a
// credential the scheme refuses, a server challenge that does not read) reaches the caller
// as it is.
void HTTPURLProtocol::sendWithCredential()
{
    ErrorPtr error;
    auto message = buildMessage(error);
    if (!message) {
        finishDelivery();
        return;
    }
    openStream(std::move(message));
}

URLRequestPtr HTTPURLProtocol::redirectRequest(int status, const std::string& location) const
{
    auto base = request()->url();
    auto target = base ? URL::fromString(trim(location), *base) : std::nullopt;
    if (!target)
        return nullptr;
    // A redirect off the web (a store link) is offered as well, as the platform does: the
    // client decides; followed, it fails as an unsupported URL.
    URL absolute = target->absoluteURL();
    auto next = request()->mutableCopy();
    next->setURL(absolute);
    std::string method = request()->httpMethod();
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        next->setHTTPMethod("GET");
        next->setHTTPBody(std::nullopt);
        next->setValue(std::nullopt, "Content-Type");
        next->setValue(std::nullopt, "Content-Length");
    }
    return next->copy();
}

bool HTTPURLProtocol::raiseChallenge(const HTTPMessage& header)
{
    // A body stream cannot be sent twice from here: the answer goes to the caller as it is.
    if (request()->httpBodyStream())
        return false;
    auto authentication = CFNetwork::HTTPAuthentication::createFromResponse(header);
    if (!authentication || !authentication->isValid())
        return false;
    const URL url = *request()->url();
    auto realm = authentication->realm();
    std::string method = authenticationMethodFor(authentication->method());
    std::optional<URLProtectionSpace> space;
    if (authentication->isProxy()) {
        if (!m_proxyHost)
            return false;
        space = URLProtectionSpace::proxy(*m_proxyHost, m_proxyPort, schemeOf(url), realm, method);
    } else {
        std::string scheme = schemeOf(url);
        int port = url.port().value_or(scheme == "https" ? 443 : 80);
        space = URLProtectionSpace::server(url.host().value_or(""), port, scheme, realm, method);
    }

    std::optional<URLCredential> proposed;
    if (m_failureCount > 0)
        proposed = m_lastCredential;
    else if (auto user = url.user(); user && !user->empty() && !authentication->isProxy())
        proposed = URLCredential(*user, url.password(), URLCredentialPersistence::ForSession);
    else
        proposed =
            URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(*space);

    m_authentication = authentication;
    m_space = space;
    m_phase = Phase::AwaitingAuthentication;
    m_challenge = std::make_shared<URLAuthenticationChallenge>(*space, proposed, m_failureCount, m_response,
                                                               nullptr, self<HTTPURLProtocol>());
    client()->didReceiveAuthenticationChallenge(*this, m_challenge);
    return true;
}

void HTTPURLProtocol::useCredential(const URLCredential& credential,
                                    const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    onLoadingThread([this, credential, challenge] {
        if (!challenge || challenge != m_challenge || m_phase != Phase::AwaitingAuthentication)
            return;
        m_challenge.reset();
        if (credential.persistence() != URLCredentialPersistence::None && m_space)
            URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential, *m_space);
        m_lastCredential = credential;
        m_credentials = CFNetwork::HTTPAuthenticationCredentials{
            credential.user(), credential.password().value_or(""), std::nullopt};
        m_handshakeAnswered = false;
        ++m_failureCount;
        sendWithCredential();
    });
}

void HTTPURLProtocol::continueWithoutCredentialForAuthenticationChallenge(
    const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    onLoadingThread([this, challenge] {
        if (!challenge || challenge != m_challenge || m_phase != Phase::AwaitingAuthentication)
            return;
        m_challenge.reset();
        finishDelivery();
    });
}

void HTTPURLProtocol::cancelAuthenticationChallenge(
    const std::shared_ptr<URLAuthenticationChallenge>& challenge)
{
    onLoadingThread([this, challenge] {
        if (!challenge || challenge != m_challenge || m_phase != Phase::AwaitingAuthentication)
            return;
        m_challenge.reset();
        fail(urlError(URLErrorUserCancelledAuthentication, request()->url()));
    });
}

// The challenge was not answered with a credential: the 401/407 answer and what arrived of
// its body go out as an ordinary response.
void HTTPURLProtocol::finishDelivery()
{
    auto keep = self<HTTPURLProtocol>();
    deliverResponse();
    if (m_phase != Phase::Delivering)
        return;
    if (!m_held.empty()) {
        Data held = std::move(m_held);
        m_held.clear();
        client()->didLoadData(*this, held);
    }
    if (m_bodyEnded && m_phase == Phase::Delivering)
        endOfBody();
}

void HTTPURLProtocol::deliverResponse()
{
    m_phase = Phase::Delivering;
    bool cacheable = request()->httpMethod() == "GET" && m_response->statusCode() == 200 &&
                     !hasToken(m_response->valueForHTTPHeaderField("Cache-Control"), "no-store");
    client()->didReceiveResponse(
        *this, m_response, cacheable ? URLCacheStoragePolicy::Allowed : URLCacheStoragePolicy::NotAllowed);
}

void HTTPURLProtocol::readAvailable()
{
    auto stream = m_stream;
    uint8_t buffer[kReadChunk];
    for (size_t taken = 0; taken < kReadPerEvent && stream == m_stream && m_phase != Phase::Done;) {
        int64_t n = stream->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        taken += size_t(n);
        takeBytes(buffer, size_t(n));
    }
}

void HTTPURLProtocol::takeBytes(const uint8_t* bytes, size_t length)
{
    Data data;
    if (m_decoder) {
        auto decoded = m_decoder->decode(bytes, length);
        if (!decoded) {
            fail(urlError(URLErrorCannotDecodeRawData, request()->url()));
            return;
        }
        data = std::move(*decoded);
    } else {
        data = Data(bytes, length);
    }
    if (data.empty())
        return;
    if (m_phase == Phase::Delivering)
        client()->didLoadData(*this, data);
    else if (m_phase == Phase::AwaitingAuthentication || m_phase == Phase::Handshaking)
        m_held.append(data);
}

void HTTPURLProtocol::endOfBody()
{
    if (m_phase == Phase::Handshaking) {
        // The server's challenge is answered over the connection it came on.
        m_bodyEnded = true;
        m_handshakeAnswered = true;
        sendWithCredential();
        return;
    }
    if (m_phase == Phase::AwaitingAuthentication) {
        m_bodyEnded = true;
        return;
    }
    if (m_phase != Phase::Delivering)
        return;
    m_phase = Phase::Done;
    cleanUp();
    client()->didFinishLoading(*this);
}

void HTTPURLProtocol::fail(const ErrorPtr& error)
{
    if (m_phase == Phase::Done)
        return;
    auto keep = self<HTTPURLProtocol>();
    m_phase = Phase::Done;
    m_challenge.reset();
    cleanUp();
    client()->didFailWithError(*this, error);
}

} // namespace Foundation
