#include "platform/network/detail/HTTPReadStreamEngine.h"

#include "platform/foundation/String.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/HostTable.h"
#include "platform/network/NetworkError.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/detail/CertificateStores.h"
#include "platform/system/Crypto.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sstream>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace CFNetwork {

using Foundation::ErrorPtr;
using Foundation::RunLoop;
using Foundation::RunLoopSource;
using Foundation::StreamEvent;
using Foundation::StreamStatus;
using Foundation::Value;

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        System::Crypto::initializeLibrary();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

// Property keys the stream interprets itself; every other property is private to the
// caller and part of the connection key.
bool isKnownProperty(std::string_view key)
{
    static const char* const known[] = {StreamPropertyHTTPResponseHeader,
                                        StreamPropertyHTTPFinalURL,
                                        StreamPropertyHTTPAttemptPersistentConnection,
                                        StreamPropertyHTTPRequestBytesWrittenCount,
                                        StreamPropertySSLSettings,
                                        StreamPropertyHTTPProxy,
                                        StreamPropertySOCKSProxy,
                                        Foundation::StreamFileCurrentOffsetKey};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return key == k; });
}

// Set on a thread once its idle drivers are closed (the thread is ending): a transfer that
// ends after that closes its driver. Trivial, so it outlives every thread-local with a destructor.
thread_local bool t_idleDriversClosed = false;

} // namespace

struct HTTPReadStream::Engine::Driver {
    CURLM* multi = curl_multi_init();
    int timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);

    Driver()
    {
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Engine::onSocket);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Engine::onTimer);
    }
    ~Driver()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (timerFd >= 0)
            ::close(timerFd);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool usable() const { return multi && timerFd >= 0; }

    // The timer file is armed no later than a deadline asked for, and left as it is when it
    // already expires before it: a transfer's connect time-out is set when it starts and
    // dropped when it ends, and re-arming the file for each would cost two system calls per
    // transfer. An expiry that comes before the deadline arms the file again for what is left.
    void armBy(std::chrono::steady_clock::time_point deadline)
    {
        if (armedFor && *armedFor <= deadline)
            return;
        auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(sinceEpoch.count() / 1000000000);
        spec.it_value.tv_nsec = long(sinceEpoch.count() % 1000000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // zero would disarm it
        ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
        armedFor = deadline;
    }
    // When the timer file expires (on the clock steady_clock reads); nothing while disarmed. A
    // time in the past: the file has expired and not yet been read.
    std::optional<std::chrono::steady_clock::time_point> armedFor;

    // Callbacks reach `engine` (null while idle).
    void attach(Engine* engine)
    {
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, engine);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, engine);
    }

    // The drivers this thread's finished transfers left for its next ones: a few at most (as
    // many as its transfers that ran at once, up to kIdle), closed when the thread ends.
    static constexpr size_t kIdle = 4;
    struct Idle {
        std::vector<std::unique_ptr<Driver>> drivers;
        ~Idle()
        {
            drivers.clear();
            t_idleDriversClosed = true;
        }
    };
    static Idle& idle()
    {
        thread_local Idle drivers;
        return drivers;
    }
};

HTTPReadStream::Engine::Engine() = default;

HTTPReadStream::Engine::~Engine()
{
    shutdown();
}

bool HTTPReadStream::Engine::acquireDriver()
{
    if (!t_idleDriversClosed && !Driver::idle().drivers.empty()) {
        driver = std::move(Driver::idle().drivers.back());
        Driver::idle().drivers.pop_back();
    } else {
        driver = std::make_unique<Driver>();
        if (!driver->usable()) {
            driver.reset();
            return false;
        }
    }
    driver->attach(this);
    multi = driver->multi;
    timerFd = driver->timerFd;
    return true;
}

// The transfer's handle is off the driver and its sources off the loops: the driver waits for
// the thread's next transfer. Its multi handle keeps no connection of its own (a kept one is in
// the shared cache, any other is closed when its transfer ends). Its timer file may still be
// armed; when it expires under the next transfer, that one arms it again for its own deadline.
void HTTPReadStream::Engine::releaseDriver()
{
    if (!driver)
        return;
    driver->attach(nullptr);
    multi = nullptr;
    timerFd = -1;
    if (!t_idleDriversClosed && Driver::idle().drivers.size() < Driver::kIdle)
        Driver::idle().drivers.push_back(std::move(driver));
    driver.reset();
}

std::string HTTPReadStream::Engine::connectionKey(const Foundation::Dictionary& properties) const
{
    // Connections are shared only within one thread (the transfer engine does not share a
    // connection cache between threads) and between streams with equal private properties.
    std::ostringstream key;
    key << std::this_thread::get_id();
    for (const auto& [name, value] : properties)
        if (!isKnownProperty(name))
            key << '\x1f' << name << '=' << value.description();
    return key.str();
}

void HTTPReadStream::Engine::configureTLS(const Foundation::Dictionary& properties,
                                          const Foundation::URL& target, bool https)
{
    const Value& ssl = properties[StreamPropertySSLSettings];
    bool verifyPeer = true, verifyHost = true;
    if (ssl.isDictionary()) {
        const Value& validates = ssl[StreamSSLValidatesCertificateChain];
        if (!validates.isNull() && !validates.boolValue())
            verifyPeer = false;
        if (ssl[StreamSSLAllowsAnyRoot].boolValue() || ssl[StreamSSLAllowsExpiredCertificates].boolValue() ||
            ssl[StreamSSLAllowsExpiredRoots].boolValue())
            verifyPeer = false;
        if (ssl.dictionary().contains(StreamSSLPeerName) && ssl[StreamSSLPeerName].isNull())
            verifyHost = false;
        const Value& certs = ssl[StreamSSLCertificates];
        if (certs.isArray() && !certs.array().empty()) {
            if (auto identity = certs.at(0).objectAs<ClientIdentity>()) {
                clientCert = identity->certificatePEM();
                clientKey = identity->privateKeyPEM();
                for (size_t i = 1; i < certs.array().size(); ++i)
                    if (auto extra = certs.at(i).objectAs<Certificate>())
                        clientCert += "\n" + extra->pem();
            }
        }
    }
    // No certificate store is kept by the multi handle for later transfers on it: each transfer
    // verifies against the authorities set for it alone.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verifyHost && verifyPeer ? 2L : 0L);
    // The address as the URL names it: a server trusted with a CA of its own for it (waited for
    // while that trust is still being fetched).
    std::optional<int> port = target.port();
    if (target.host() && port.value_or(0) >= 0 && port.value_or(0) <= 0xFFFF) {
        const auto address = uint16_t(port.value_or(https ? 443 : 80));
        if (https)
            TrustSettings::awaitTrustForServer(*target.host(), address);
        caBundle = TrustSettings::caBundle(*target.host(), address);
    } else {
        caBundle = TrustSettings::caBundle();
    }
    if (caBundle)
        detail::trustOnlyBundle(easy, caBundle);
    if (!clientCert.empty()) {
        curl_blob cert{clientCert.data(), clientCert.size(), CURL_BLOB_NOCOPY};
        curl_blob key{clientKey.data(), clientKey.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(easy, CURLOPT_SSLCERT_BLOB, &cert);
        curl_easy_setopt(easy, CURLOPT_SSLKEYTYPE, "PEM");
        curl_easy_setopt(easy, CURLOPT_SSLKEY_BLOB, &key);
    }
}

namespace {

// "HOST:PORT" as curl takes it, an IPv6 address in brackets.
std::string hostAndPort(std::string host, int port)
{
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    return host + ":" + std::to_string(port);
}

} // namespace

bool HTTPReadStream::Engine::configureProxy(const Foundation::Dictionary& properties, bool https)
{
    // Only the proxy the caller set is used; the environment's proxy variables are not
    // consulted here (callers ask the proxy settings for them). A proxy named in the host
    // table is reached at the table's endpoint.
    std::string proxy;
    const Value& socks = properties[StreamPropertySOCKSProxy];
    const Value& http = properties[StreamPropertyHTTPProxy];
    auto hostPort = [this](const Value& dict, const char* hostKey, const char* portKey) -> std::string {
        std::string host = dict[hostKey].stringValue();
        int port = dict[portKey].intValue();
        if (host.empty() || dict[hostKey].isNull() || port <= 0)
            return {};
        if (port <= 0xFFFF)
            if (std::optional<HostTable::Endpoint> endpoint = HostTable::lookup(host, uint16_t(port)))
                return hostAndPort(endpoint->address, endpoint->port);
        lookupRefused = !HostTable::mayLookUp(host);
        return hostAndPort(host, port);
    };
    if (socks.isDictionary()) {
        std::string hp = hostPort(socks, StreamPropertySOCKSProxyHost, StreamPropertySOCKSProxyPort);
        if (!hp.empty())
            proxy = "socks5h://" + hp;
    } else if (http.isDictionary()) {
        std::string hp = https ? hostPort(http, StreamPropertyHTTPSProxyHost, StreamPropertyHTTPSProxyPort)
                               : hostPort(http, StreamPropertyHTTPProxyHost, StreamPropertyHTTPProxyPort);
        if (!hp.empty())
            proxy = "http://" + hp;
    }
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    return !proxy.empty();
}

void HTTPReadStream::Engine::configureHostTable(const Foundation::URL& target, bool https)
{
    std::optional<std::string> host = target.host();
    std::optional<int> port = target.port();
    if (!host || (port && (*port <= 0 || *port > 0xFFFF)))
        return;
    std::optional<HostTable::Endpoint> endpoint =
        HostTable::lookup(*host, uint16_t(port.value_or(https ? 443 : 80)));
    if (!endpoint) {
        lookupRefused = !HostTable::mayLookUp(*host);
        return;
    }
    // The handle only ever talks to this one URL, so the entry matches any host and port. The
    // URL, the Host header and the TLS server name stay the host's; no lookup is made for it.
    connectTo = curl_slist_append(nullptr, ("::" + hostAndPort(endpoint->address, endpoint->port)).c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
}

ErrorPtr HTTPReadStream::Engine::start(const Foundation::Dictionary& properties)
{
    globalInit();
    auto target = request->requestURL();
    url = target ? target->absoluteString() : std::string();
    std::string scheme =
        target && target->scheme() ? Foundation::asciiLowercase(*target->scheme()) : std::string();
    if (!target || (scheme != "http" && scheme != "https"))
        return networkError(ErrorDomainCFNetwork, ErrorUnsupportedURL, "unsupported URL", url);

    easy = curl_easy_init();
    if (!easy || !acquireDriver())
        return networkError(ErrorDomainCFNetwork, ErrorUnknown, "cannot create a transfer", url);

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBytes);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 75L);
    // A name is looked up for its transfer alone, as on a multi handle of its own: the handle
    // the thread keeps carries no answer to the next transfer.
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     request->version() == HTTPVersion1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);

    // Method and body.
    std::string method = request->requestMethod();
    Foundation::Data messageBody = request->body();
    if (!body && !messageBody.empty())
        memoryBody = Foundation::InputStream::withData(messageBody);
    auto source = body ? body : memoryBody;
    auto contentLength = request->headerFieldValue("Content-Length");
    if (source) {
        source->open();
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Engine::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        if (contentLength)
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                             curl_off_t(Foundation::longLongValue(*contentLength)));
        else if (!body)
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(messageBody.length()));
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" || method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Header fields exactly as the message holds them; the engine adds none of its own
    // beyond Host, Accept and the framing of the body.
    std::string line;
    request->forEachHeaderField([&](const std::string& name, const std::string& value) {
        line.assign(name).append(value.empty() ? ";" : ": ").append(value);
        headers = curl_slist_append(headers, line.c_str());
    });
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    configureTLS(properties, *target, scheme == "https");
    // Through a proxy the proxy connects to the host; otherwise the host table comes first.
    if (!configureProxy(properties, scheme == "https"))
        configureHostTable(*target, scheme == "https");
    // A name the host table does not have, while the system's lookup is off, is a name that
    // does not resolve.
    if (lookupRefused)
        return errorForTransferFailure(CURLE_COULDNT_RESOLVE_HOST, 0, url);

    if (properties[StreamPropertyHTTPAttemptPersistentConnection].boolValue()) {
        share = detail::SharedConnections::forKey(connectionKey(properties));
        curl_easy_setopt(easy, CURLOPT_SHARE, share->handle());
    } else {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }

    auto weak = weakSelf<Engine>();
    timerSource = RunLoopSource::createForDescriptor(timerFd, RunLoopSource::Readable, [weak](short) {
        if (auto self = weak.lock())
            self->timerFileExpired();
    });
    addSourceEverywhere(timerSource);
    timeoutNowSource = RunLoopSource::create([weak] {
        if (auto self = weak.lock())
            self->timeoutNow();
    });
    addSourceEverywhere(timeoutNowSource);

    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return networkError(ErrorDomainCFNetwork, ErrorUnknown, "cannot start the transfer", url);
    return nullptr;
}

curl_socket_t HTTPReadStream::Engine::onOpenSocket(void* userp, curlsocktype, curl_sockaddr* address)
{
    auto* self = static_cast<Engine*>(userp);
    ++self->connects;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int HTTPReadStream::Engine::onSocket(CURL*, curl_socket_t fd, int what, void* userp, void*)
{
    auto* self = static_cast<Engine*>(userp);
    if (!self)
        return 0;
    auto it = self->sockets.find(fd);
    if (what == CURL_POLL_REMOVE) {
        if (it != self->sockets.end()) {
            it->second->invalidate();
            self->removeSourceEverywhere(it->second);
            self->sockets.erase(it);
        }
        return 0;
    }
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
        events |= RunLoopSource::Readable;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
        events |= RunLoopSource::Writable;
    if (it != self->sockets.end()) {
        it->second->setEvents(events);
        return 0;
    }
    auto weak = self->weakSelf<Engine>();
    auto source = RunLoopSource::createForDescriptor(fd, events, [weak, fd](short ready) {
        if (auto engine = weak.lock()) {
            int mask = 0;
            if (ready & RunLoopSource::Readable)
                mask |= CURL_CSELECT_IN;
            if (ready & RunLoopSource::Writable)
                mask |= CURL_CSELECT_OUT;
            engine->socketAction(fd, mask);
        }
    });
    self->sockets.emplace(fd, source);
    self->addSourceEverywhere(source);
    return 0;
}

int HTTPReadStream::Engine::onTimer(CURLM*, long timeoutMs, void* userp)
{
    auto* self = static_cast<Engine*>(userp);
    if (!self)
        return 0;
    self->timeoutDue.reset();
    self->timeoutNowPending = timeoutMs == 0;
    if (timeoutMs == 0) {
        // "At once" is the loop's next turn (not from inside the multi handle's own call).
        if (self->timeoutNowSource)
            self->timeoutNowSource->signal();
    } else if (timeoutMs > 0 && self->driver) {
        self->timeoutDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        self->driver->armBy(*self->timeoutDue);
    }
    return 0;
}

void HTTPReadStream::Engine::timerFileExpired()
{
    std::lock_guard lock(mutex);
    if (!driver)
        return;
    uint64_t expirations;
    ssize_t r = ::read(driver->timerFd, &expirations, sizeof expirations);
    (void)r;
    driver->armedFor.reset();
    if (!timeoutDue)
        return;
    if (*timeoutDue > std::chrono::steady_clock::now()) {
        driver->armBy(*timeoutDue);
        return;
    }
    timeoutDue.reset();
    socketAction(CURL_SOCKET_TIMEOUT, 0);
}

void HTTPReadStream::Engine::timeoutNow()
{
    std::lock_guard lock(mutex);
    if (!timeoutNowPending)
        return;
    timeoutNowPending = false;
    socketAction(CURL_SOCKET_TIMEOUT, 0);
}

size_t HTTPReadStream::Engine::onWrite(char* data, size_t size, size_t count, void* userp)
{
    auto* self = static_cast<Engine*>(userp);
    size_t n = size * count;
    if (self->buffered() >= kPauseAbove) {
        self->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (self->bufferHead > 0 && self->bufferHead >= self->buffer.size() / 2) {
        self->buffer.erase(self->buffer.begin(), self->buffer.begin() + long(self->bufferHead));
        self->bufferHead = 0;
    }
    self->buffer.insert(self->buffer.end(), data, data + n);
    if (auto s = self->stream())
        s->postEvent(StreamEvent::HasBytesAvailable);
    return n;
}

size_t HTTPReadStream::Engine::onHeader(char* data, size_t size, size_t count, void* userp)
{
    auto* self = static_cast<Engine*>(userp);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/"))
        self->headerBlock.clear();
    self->headerBlock.append(line);
    if (line == "\r\n" || line == "\n") {
        auto message = HTTPMessage::createEmpty(false);
        if (message->appendBytes(self->headerBlock.data(), self->headerBlock.size()) &&
            message->isHeaderComplete() && message->statusCode() >= 200) {
            self->response = message;
            // Authentication objects applied to the request learn whether they were accepted.
            HTTPAuthentication::responseReceived(*self->request, *message);
        }
        // Interim (1xx) responses are dropped; the final one follows.
        self->headerBlock.clear();
    }
    return n;
}

size_t HTTPReadStream::Engine::onRead(char* data, size_t size, size_t count, void* userp)
{
    auto* self = static_cast<Engine*>(userp);
    auto source = self->body ? self->body : self->memoryBody;
    if (!source)
        return 0;
    int64_t r = source->read(reinterpret_cast<uint8_t*>(data), size * count);
    if (r < 0) {
        self->bodyError = source->streamError();
        return CURL_READFUNC_ABORT;
    }
    self->bytesWritten += uint64_t(r);
    return size_t(r);
}

void HTTPReadStream::Engine::socketAction(curl_socket_t fd, int events)
{
    std::lock_guard lock(mutex);
    if (!multi || closed)
        return;
    int running = 0;
    curl_multi_socket_action(multi, fd, events, &running);
    checkFinished();
}

void HTTPReadStream::Engine::checkFinished()
{
    int pending = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &pending)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        CURLcode result = msg->data.result;
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        auto s = stream();
        if (result == CURLE_OK && response) {
            done = true;
            finishTransfer();
            if (s && buffered() == 0) {
                s->setStatus(StreamStatus::AtEnd);
                s->postEvent(StreamEvent::EndEncountered);
            }
        } else {
            failed = true;
            ErrorPtr error =
                result == CURLE_ABORTED_BY_CALLBACK || result == CURLE_READ_ERROR ? bodyError : nullptr;
            if (!error)
                error = errorForTransferFailure(result == CURLE_OK ? int(CURLE_GOT_NOTHING) : int(result),
                                                osErrno, url);
            finishTransfer();
            // The bytes that arrived before the failure are the reader's first.
            if (s && buffered() == 0)
                s->failWithError(error);
            else
                pendingError = error;
        }
    }
    if (!easy)
        releaseDriver();
}

// The transfer is over: its handle goes, so a kept-alive connection returns to the shared
// cache for the next stream while this one still serves its buffered bytes.
void HTTPReadStream::Engine::finishTransfer()
{
    if (easy) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (headers) {
        curl_slist_free_all(headers);
        headers = nullptr;
    }
    curl_slist_free_all(connectTo);
    connectTo = nullptr;
    for (auto& source : {timerSource, timeoutNowSource}) {
        if (source) {
            source->invalidate();
            removeSourceEverywhere(source);
        }
    }
    // A kept-alive connection now belongs to the shared cache, not to this stream's loops.
    for (auto& [fd, source] : sockets) {
        source->invalidate();
        removeSourceEverywhere(source);
    }
    sockets.clear();
}

void HTTPReadStream::Engine::drainBlocking()
{
    // An unscheduled stream is driven by its reader: wait on the sockets and the timer.
    while (!done && !failed && !closed && buffered() == 0 && multi) {
        std::vector<pollfd> fds;
        fds.push_back({timerFd, POLLIN, 0});
        for (auto& [fd, source] : sockets) {
            short ev = 0;
            if (source->events() & RunLoopSource::Readable)
                ev |= POLLIN;
            if (source->events() & RunLoopSource::Writable)
                ev |= POLLOUT;
            fds.push_back({fd, ev, 0});
        }
        int n = ::poll(fds.data(), fds.size(), timeoutNowPending ? 0 : 1000);
        if (n < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            timerFileExpired();
        timeoutNow();
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            int mask = 0;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                mask |= CURL_CSELECT_IN;
            if (fds[i].revents & POLLOUT)
                mask |= CURL_CSELECT_OUT;
            socketAction(fds[i].fd, mask);
        }
    }
}

void HTTPReadStream::Engine::shutdown()
{
    std::lock_guard lock(mutex);
    closed = true;
    if (easy && multi)
        curl_multi_remove_handle(multi, easy);
    if (easy)
        curl_easy_cleanup(easy);
    easy = nullptr;
    if (headers)
        curl_slist_free_all(headers);
    headers = nullptr;
    curl_slist_free_all(connectTo);
    connectTo = nullptr;
    for (auto& [fd, source] : sockets) {
        source->invalidate();
        removeSourceEverywhere(source);
    }
    sockets.clear();
    for (auto* source : {&timerSource, &timeoutNowSource}) {
        if (*source) {
            (*source)->invalidate();
            removeSourceEverywhere(*source);
            source->reset();
        }
    }
    releaseDriver();
    schedules.clear();
    share.reset();
    if (body)
        body->close();
    if (memoryBody)
        memoryBody->close();
}

} // namespace CFNetwork
