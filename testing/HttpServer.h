// A small HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS. A test registers handlers by
// method and path, starts the server on an ephemeral port and points its client at url(...).
// Each connection is served on its own thread; keep-alive, pipelining and chunked request
// bodies are understood. Everything received is recorded, so a test can check what the client
// sent and how many TCP connections it opened. Stopping (or destroying) the server ends every
// connection, stalled ones included, and joins all threads.
//
//     Testing::HttpServer server;
//     server.on("GET", "/feed", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
//         w.setBody("{}", "application/json");
//     });
//     server.start();
//     fetch(server.url("/feed"));
//     EXPECT_EQ(server.requests().at(0).header("Accept"), "application/json");
#pragma once

#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace Testing {

class HttpConnection;

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    struct Tls {
        std::string certFile; // PEM, the server certificate (chain)
        std::string keyFile;  // PEM, its private key
        // When set, the server asks for a client certificate and verifies it against this CA;
        // the subject lands in HttpRequest::clientCertificateSubject.
        std::string clientCaFile;
        bool requireClientCertificate = false;
    };

    HttpServer();
    explicit HttpServer(Tls tls);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "*" as the method matches any. An exact path wins over a prefix, a longer prefix over a
    // shorter one, and a later registration over an earlier one. HEAD falls back to the GET
    // handler (the body is left out). Without a match the answer is 404.
    void on(const std::string& method, const std::string& path, Handler handler);
    void onPrefix(const std::string& method, const std::string& prefix, Handler handler);

    // Request bodies are counted but not kept (for large uploads).
    void setKeepRequestBodies(bool keep);
    // Closes a kept-alive connection after this long without a new request (default: never).
    void setIdleTimeout(std::chrono::milliseconds timeout);
    // Accepts connections and then neither reads nor writes (no TLS handshake either).
    void setStallAfterAccept(bool stall);

    // Listens on 127.0.0.1 (port 0: an ephemeral one; a fixed port lets a stopped server come
    // back at the same address). False when the socket or the TLS setup failed.
    bool start(uint16_t port = 0);
    void stop();
    bool isRunning() const { return m_listenFd >= 0; }
    uint16_t port() const { return m_port; }
    // A port on 127.0.0.1 nobody listens on now: one a server had and gave back.
    static uint16_t closedPort();
    bool isTls() const { return m_tls.has_value(); }
    // "http://127.0.0.1:<port>" (https for TLS); host may be "localhost" for name checks.
    std::string origin(const std::string& host = "127.0.0.1") const;
    std::string url(const std::string& path = "/", const std::string& host = "127.0.0.1") const;

    // What arrived, in order of arrival (recorded before the handler runs).
    std::vector<HttpRequest> requests() const;
    size_t requestCount() const;
    std::optional<HttpRequest> lastRequest() const;
    // Waits (real time) until at least count requests arrived; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();
    uint64_t acceptedConnections() const;
    bool waitForConnections(uint64_t count, std::chrono::milliseconds timeout) const;
    size_t openConnections() const;
    // Waits until every connection has ended (the client closed it or the server finished with it).
    bool waitForNoOpenConnections(std::chrono::milliseconds timeout) const;
    // TLS handshakes that failed (a client refusing the certificate shows up here).
    uint64_t tlsHandshakeFailures() const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        uint64_t order;
        Handler handler;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void acceptLoop();
    void serve(const std::shared_ptr<HttpConnection>& connection);
    void dispatch(const HttpRequest& request, HttpResponse& response) const;
    const Route* findRoute(const std::string& method, const std::string& path) const;
    void reapWorkers(bool all);

    std::optional<Tls> m_tls;
    ssl_ctx_st* m_sslContext = nullptr;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changes; // requests, connections accepted and ended
    std::vector<Route> m_routes;
    uint64_t m_routeOrder = 0;
    std::vector<HttpRequest> m_requests;
    uint64_t m_accepted = 0;
    uint64_t m_tlsFailures = 0;
    std::list<std::shared_ptr<HttpConnection>> m_connections;
    std::list<Worker> m_workers;
    bool m_keepBodies = true;
    std::chrono::milliseconds m_idleTimeout{-1};
    bool m_stallAfterAccept = false;
};

} // namespace Testing
