#include "testing/ForwardProxy.h"

#include "testing/HttpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace Testing {

namespace {

using namespace std::chrono_literals;

// A connected socket to 127.0.0.1:port, or -1.
int connectLoopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// The port of "host:port" (or of the authority of an absolute URL); the fallback without one.
int portOf(const std::string& authority, int fallback)
{
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos || authority.find(']', colon) != std::string::npos)
        return fallback;
    try {
        return std::stoi(authority.substr(colon + 1));
    } catch (...) {
        return fallback;
    }
}

} // namespace

ForwardProxy::ForwardProxy(Guard guard)
{
    HttpServer::Handler forwarding = [this](const HttpRequest& request, HttpResponse& response) {
        if (request.method == "CONNECT")
            tunnel(request, response);
        else
            forward(request, response);
    };
    m_server.onPrefix("*", "", guard ? guard(forwarding) : forwarding);
}

bool ForwardProxy::start()
{
    return m_server.start();
}

void ForwardProxy::stop()
{
    m_server.stop();
}

void ForwardProxy::forward(const HttpRequest& request, HttpResponse& response)
{
    const std::string& target = request.target;
    size_t schemeEnd = target.find("://");
    if (schemeEnd == std::string::npos) {
        response.status = 400;
        response.setBody("not a proxy request\n", "text/plain");
        return;
    }
    bool https = target.compare(0, schemeEnd, "https") == 0;
    size_t authorityEnd = target.find('/', schemeEnd + 3);
    std::string authority = target.substr(
        schemeEnd + 3, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - schemeEnd - 3);
    int upstream = connectLoopback(portOf(authority, https ? 443 : 80));
    if (upstream < 0) {
        response.status = 502;
        response.setBody("cannot reach the origin\n", "text/plain");
        return;
    }
    ++m_forwarded;

    std::string head = request.method + " " + request.path +
                       (request.query.empty() ? "" : "?" + request.query) + " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers.fields()) {
        if (HttpHeaders::equalNames(name, "Proxy-Authorization") ||
            HttpHeaders::equalNames(name, "Proxy-Connection") ||
            HttpHeaders::equalNames(name, "Connection") ||
            HttpHeaders::equalNames(name, "Transfer-Encoding") ||
            HttpHeaders::equalNames(name, "Content-Length"))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT")
        head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    // One answer per upstream connection: it ends when the origin closes.
    head += "Connection: close\r\n\r\n";
    bool sent = sendAll(upstream, head) && sendAll(upstream, request.body);
    response.takeOver([upstream, sent](HttpConnection& client) {
        char buffer[64 * 1024];
        while (sent && !client.stopping()) {
            pollfd ready{upstream, POLLIN, 0};
            int result = ::poll(&ready, 1, 100);
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0)
                continue;
            ssize_t count = ::recv(upstream, buffer, sizeof buffer, 0);
            if (count <= 0 || !client.write(std::string_view(buffer, static_cast<size_t>(count))))
                break;
        }
        ::close(upstream);
    });
}

void ForwardProxy::tunnel(const HttpRequest& request, HttpResponse& response)
{
    int upstream = connectLoopback(portOf(request.target, 443));
    if (upstream < 0) {
        response.status = 502;
        response.setBody("cannot reach the origin\n", "text/plain");
        return;
    }
    ++m_tunnels;
    response.takeOver([upstream](HttpConnection& client) {
        std::atomic<bool> done{false};
        if (!client.write("HTTP/1.1 200 Connection established\r\n\r\n"))
            done = true;
        // Origin to client on a thread of its own, client to origin here.
        std::thread down([&] {
            char buffer[64 * 1024];
            while (!done.load() && !client.stopping()) {
                pollfd ready{upstream, POLLIN, 0};
                int result = ::poll(&ready, 1, 100);
                if (result < 0 && errno == EINTR)
                    continue;
                if (result <= 0)
                    continue;
                ssize_t count = ::recv(upstream, buffer, sizeof buffer, 0);
                if (count <= 0 || !client.write(std::string_view(buffer, static_cast<size_t>(count))))
                    break;
            }
            done = true;
        });
        std::string pending = std::exchange(client.inputBuffer(), {});
        while (!done.load()) {
            if (!pending.empty() && !sendAll(upstream, pending))
                break;
            pending.clear();
            auto status = client.receive(100ms);
            if (status == HttpConnection::ReceiveStatus::Data)
                pending = std::exchange(client.inputBuffer(), {});
            else if (status != HttpConnection::ReceiveStatus::TimedOut)
                break;
        }
        done = true;
        ::shutdown(upstream, SHUT_RDWR);
        down.join();
        ::close(upstream);
    });
}

} // namespace Testing
