#include "testing/HttpServer.h"

#include "testing/HttpConnection.h"
#include "testing/RequestReader.h"
#include "testing/ResponseWriter.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tuple>

namespace Testing {

namespace {

bool clientKeepsAlive(const HttpRequest& request)
{
    if (request.version == "HTTP/1.0")
        return request.headers.hasToken("Connection", "keep-alive");
    return !request.headers.hasToken("Connection", "close");
}

ssl_ctx_st* makeTlsContext(const HttpServer::Tls& tls)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        return nullptr;
    bool ok = SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
              SSL_CTX_use_certificate_chain_file(context, tls.certFile.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(context, tls.keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(context) == 1;
    if (ok && !tls.clientCaFile.empty()) {
        ok = SSL_CTX_load_verify_locations(context, tls.clientCaFile.c_str(), nullptr) == 1;
        if (STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(tls.clientCaFile.c_str()))
            SSL_CTX_set_client_CA_list(context, names);
        int mode = SSL_VERIFY_PEER | (tls.requireClientCertificate ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0);
        SSL_CTX_set_verify(context, mode, nullptr);
    }
    if (!ok) {
        ERR_clear_error();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

} // namespace

HttpServer::HttpServer() = default;

HttpServer::HttpServer(Tls tls) : m_tls(std::move(tls)) {}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, path, false, ++m_routeOrder, std::move(handler)});
}

void HttpServer::onPrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, prefix, true, ++m_routeOrder, std::move(handler)});
}

void HttpServer::setKeepRequestBodies(bool keep)
{
    std::lock_guard lock(m_mutex);
    m_keepBodies = keep;
}

void HttpServer::setIdleTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_idleTimeout = timeout;
}

void HttpServer::setStallAfterAccept(bool stall)
{
    std::lock_guard lock(m_mutex);
    m_stallAfterAccept = stall;
}

bool HttpServer::start(uint16_t port)
{
    if (isRunning())
        return false;
    m_stopping = false;
    if (m_tls) {
        m_sslContext = makeTlsContext(*m_tls);
        if (!m_sslContext)
            return false;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (m_wakeFd < 0 || fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        m_wakeFd = -1;
        SSL_CTX_free(m_sslContext);
        m_sslContext = nullptr;
        return false;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void HttpServer::stop()
{
    if (!isRunning())
        return;
    m_stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& connection : m_connections)
            connection->interrupt();
    }
    reapWorkers(true);
    ::close(m_wakeFd);
    m_wakeFd = -1;
    SSL_CTX_free(m_sslContext);
    m_sslContext = nullptr;
}

std::string HttpServer::origin(const std::string& host) const
{
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port);
}

std::string HttpServer::url(const std::string& path, const std::string& host) const
{
    return origin(host) + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

std::vector<HttpRequest> HttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t HttpServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::optional<HttpRequest> HttpServer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    if (m_requests.empty())
        return std::nullopt;
    return m_requests.back();
}

bool HttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changes.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void HttpServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

uint64_t HttpServer::acceptedConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

bool HttpServer::waitForConnections(uint64_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changes.wait_for(lock, timeout, [&] { return m_accepted >= count; });
}

size_t HttpServer::openConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}

bool HttpServer::waitForNoOpenConnections(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changes.wait_for(lock, timeout, [&] { return m_connections.empty(); });
}

uint64_t HttpServer::tlsHandshakeFailures() const
{
    std::lock_guard lock(m_mutex);
    return m_tlsFailures;
}

void HttpServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Small writes (chunk framing, throttled bodies) must leave at once.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::shared_ptr<HttpConnection> connection;
        {
            std::lock_guard lock(m_mutex);
            connection = std::make_shared<HttpConnection>(fd, ++m_accepted, m_wakeFd, m_stopping);
            m_connections.push_back(connection);
        }
        m_changes.notify_all();
        reapWorkers(false);
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, connection, done] {
            serve(connection);
            *done = true;
        });
        m_workers.push_back({std::move(thread), done});
    }
}

void HttpServer::reapWorkers(bool all)
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpServer::serve(const std::shared_ptr<HttpConnection>& connection)
{
    // A TLS write to a closed peer raises SIGPIPE on this thread; keep it pending, not fatal.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    RequestReader::Options options;
    bool stallAfterAccept;
    {
        std::lock_guard lock(m_mutex);
        options.keepBodies = m_keepBodies;
        options.idleTimeout = m_idleTimeout;
        stallAfterAccept = m_stallAfterAccept;
    }

    if (stallAfterAccept) {
        connection->waitForPeerClose();
    } else if (m_sslContext && !connection->acceptTls(m_sslContext)) {
        std::lock_guard lock(m_mutex);
        if (!m_stopping)
            ++m_tlsFailures;
    } else {
        for (uint64_t index = 0;; ++index) {
            HttpRequest request;
            auto outcome = RequestReader::read(*connection, request, options);
            if (outcome == RequestReader::Outcome::Malformed) {
                connection->write(
                    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                connection->closeGracefully();
            }
            if (outcome != RequestReader::Outcome::Request)
                break;
            request.connectionId = connection->id();
            request.indexOnConnection = index;
            request.tls = connection->isTls();
            request.clientCertificateSubject = connection->clientCertificateSubject();
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            m_changes.notify_all();

            HttpResponse response;
            dispatch(request, response);
            if (!ResponseWriter::write(*connection, request, response, clientKeepsAlive(request)))
                break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_connections.remove(connection);
    }
    m_changes.notify_all();
    connection->close();
}

const HttpServer::Route* HttpServer::findRoute(const std::string& method, const std::string& path) const
{
    const Route* best = nullptr;
    auto rank = [](const Route& route) {
        return std::make_tuple(!route.prefix, route.path.size(), route.order);
    };
    for (const auto& route : m_routes) {
        if (route.method != "*" && route.method != method)
            continue;
        bool matches =
            route.prefix ? path.compare(0, route.path.size(), route.path) == 0 : path == route.path;
        if (matches && (!best || rank(route) > rank(*best)))
            best = &route;
    }
    return best;
}

void HttpServer::dispatch(const HttpRequest& request, HttpResponse& response) const
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        const Route* route = findRoute(request.method, request.path);
        if (!route && request.method == "HEAD")
            route = findRoute("GET", request.path);
        if (route)
            handler = route->handler;
    }
    if (!handler) {
        response.status = 404;
        response.setBody("Not Found\n", "text/plain");
        return;
    }
    try {
        handler(request, response);
    } catch (const std::exception& error) {
        response = HttpResponse();
        response.status = 500;
        response.setBody(std::string(error.what()) + "\n", "text/plain");
    }
}

uint16_t HttpServer::closedPort()
{
    HttpServer server;
    if (!server.start())
        return 0;
    uint16_t port = server.port();
    server.stop();
    return port;
}

} // namespace Testing
