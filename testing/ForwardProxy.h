// A forward HTTP proxy for tests, listening on 127.0.0.1. A request in absolute form
// ("GET http://catalogue.test:8080/a HTTP/1.1") is sent on to its origin in origin form and
// the origin's answer handed back; CONNECT opens a tunnel that carries bytes both ways (TLS
// to an https server goes through untouched). Whatever host a target names is reached at
// 127.0.0.1, on the target's port (80 or 443 when it names none), so a test can use made-up
// host names and still never leave the machine.
//
// A guard may stand in front of every request; BasicAuth and DigestAuth made with the proxy
// flag answer 407 until the client sends the right "Proxy-Authorization":
//
//     Testing::BasicAuth auth("proxy", "user", "secret", true);
//     Testing::ForwardProxy proxy([&](auto inner) { return auth.protect(inner); });
//     proxy.start();
//     request->setProxyHost("127.0.0.1");
//     request->setProxyPort(proxy.port());
#pragma once

#include "testing/HttpServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace Testing {

class ForwardProxy {
public:
    using Guard = std::function<HttpServer::Handler(HttpServer::Handler)>;

    explicit ForwardProxy(Guard guard = {});

    bool start();
    void stop();
    uint16_t port() const { return m_server.port(); }
    // Every request that reached the proxy (also those its guard turned away).
    std::vector<HttpRequest> requests() const { return m_server.requests(); }
    // Requests passed on to an origin, and tunnels opened.
    uint64_t forwardedRequests() const { return m_forwarded.load(); }
    uint64_t tunnelsOpened() const { return m_tunnels.load(); }

private:
    void forward(const HttpRequest& request, HttpResponse& response);
    void tunnel(const HttpRequest& request, HttpResponse& response);

    std::atomic<uint64_t> m_forwarded{0};
    std::atomic<uint64_t> m_tunnels{0};
    // Last, so that it stops (joining its threads) before the counters go.
    HttpServer m_server;
};

} // namespace Testing
