#include "demo/SharedPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace Demo {

namespace {

// A TLS connection's first record is a handshake.
constexpr unsigned char TlsHandshakeRecord = 0x16;
// How long a new connection may stay silent before it is dropped unread.
constexpr int FirstByteTimeoutMs = 30'000;
constexpr size_t RelayBufferBytes = size_t(64) * 1024;

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One direction of a relayed connection: bytes read from `from` wait in the buffer until `to`
// takes them.
struct Direction {
    int from = -1;
    int to = -1;
    std::array<char, RelayBufferBytes> buffer{};
    size_t length = 0;
    size_t sent = 0;
    bool ended = false;  // `from` has ended its side
    bool closed = false; // and `to` was told so

    bool pending() const { return sent < length; }
    bool wantsRead() const { return !ended && !pending(); }
    bool done() const { return closed; }

    // Reads what `from` has; false when the connection failed.
    bool read()
    {
        ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            length = size_t(got);
            sent = 0;
        } else if (got == 0) {
            ended = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        return true;
    }
    // Hands `to` what it takes; false when the connection failed.
    bool write()
    {
        ssize_t put = ::send(to, buffer.data() + sent, length - sent, MSG_NOSIGNAL);
        if (put > 0)
            sent += size_t(put);
        else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        return true;
    }
    // Passes the end on once every byte before it is delivered.
    void closeWhenDelivered()
    {
        if (ended && !pending() && !closed) {
            ::shutdown(to, SHUT_WR);
            closed = true;
        }
    }
};

} // namespace

struct SharedPort::Impl {
    struct Connection {
        std::thread thread;
        int client = -1;
        int upstream = -1;
        bool finished = false;
    };

    int listener = -1;
    int wake = -1; // readable once stopping
    std::atomic<uint16_t> port = 0;
    uint16_t plainPort = 0;
    uint16_t tlsPort = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::list<Connection> connections;
    std::set<int> relayPorts;

    void acceptLoop()
    {
        for (;;) {
            pollfd watched[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                return;
            if (watched[1].revents)
                return;
            if (!(watched[0].revents & POLLIN))
                continue;
            int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard lock(mutex);
            reapFinished();
            Connection& connection = connections.emplace_back();
            connection.client = client;
            connection.thread = std::thread([this, &connection] { serve(connection); });
        }
    }

    // Joins the threads of the connections that have ended; the caller holds `mutex`.
    void reapFinished()
    {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->finished) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void serve(Connection& connection)
    {
        int client = connection.client;
        if (std::optional<uint16_t> target = chooseListener(client)) {
            int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = loopback(*target);
            sockaddr_in local{};
            socklen_t localLength = sizeof local;
            if (upstream >= 0 &&
                ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::getsockname(upstream, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
                int relayPort = ntohs(local.sin_port);
                {
                    std::lock_guard lock(mutex);
                    connection.upstream = upstream;
                    relayPorts.insert(relayPort);
                }
                relay(client, upstream);
                std::lock_guard lock(mutex);
                relayPorts.erase(relayPort);
            } else if (upstream >= 0) {
                ::close(upstream);
            }
        }
        std::lock_guard lock(mutex);
        if (connection.upstream >= 0)
            ::close(connection.upstream);
        ::close(connection.client);
        connection.client = connection.upstream = -1;
        connection.finished = true;
    }

    // The listener the connection goes to, by its first byte; nothing when it sent none in time
    // or the server is stopping.
    std::optional<uint16_t> chooseListener(int client) const
    {
        pollfd watched[2] = {{client, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = 0;
        do
            ready = ::poll(watched, 2, FirstByteTimeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0 || watched[1].revents)
            return std::nullopt;
        unsigned char first = 0;
        if (::recv(client, &first, 1, MSG_PEEK) != 1)
            return std::nullopt;
        return first == TlsHandshakeRecord ? tlsPort : plainPort;
    }

    // Relays both ways until the listener has ended its side and the client has had all of it,
    // either side fails, or the server stops.
    void relay(int client, int upstream) const
    {
        setNonBlocking(client);
        setNonBlocking(upstream);
        auto out = std::make_unique<Direction>();  // client to listener
        auto back = std::make_unique<Direction>(); // listener to client
        out->from = back->to = client;
        out->to = back->from = upstream;
        while (!back->done()) {
            short clientEvents = short((out->wantsRead() ? POLLIN : 0) | (back->pending() ? POLLOUT : 0));
            short upstreamEvents = short((back->wantsRead() ? POLLIN : 0) | (out->pending() ? POLLOUT : 0));
            pollfd watched[3] = {{clientEvents ? client : -1, clientEvents, 0},
                                 {upstreamEvents ? upstream : -1, upstreamEvents, 0},
                                 {wake, POLLIN, 0}};
            if (::poll(watched, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[2].revents)
                return;
            bool ok = true;
            auto ready = [](const pollfd& p, short event) {
                return (p.revents & (event | POLLHUP | POLLERR)) != 0;
            };
            if (clientEvents & POLLIN && ready(watched[0], POLLIN))
                ok = ok && out->read();
            if (upstreamEvents & POLLIN && ready(watched[1], POLLIN))
                ok = ok && back->read();
            if (out->pending() && (upstreamEvents & POLLOUT) && ready(watched[1], POLLOUT))
                ok = ok && out->write();
            if (back->pending() && (clientEvents & POLLOUT) && ready(watched[0], POLLOUT))
                ok = ok && back->write();
            if (!ok)
                return;
            out->closeWhenDelivered();
            back->closeWhenDelivered();
        }
    }

    void shutdownAll()
    {
        if (wake >= 0) {
            uint64_t one = 1;
            ssize_t written = ::write(wake, &one, sizeof one);
            (void)written;
        }
        if (acceptor.joinable())
            acceptor.join();
        std::list<Connection> ending;
        {
            std::lock_guard lock(mutex);
            for (Connection& connection : connections) {
                if (connection.client >= 0)
                    ::shutdown(connection.client, SHUT_RDWR);
                if (connection.upstream >= 0)
                    ::shutdown(connection.upstream, SHUT_RDWR);
            }
            ending.splice(ending.end(), connections);
        }
        for (Connection& connection : ending)
            connection.thread.join();
        if (listener >= 0)
            ::close(listener);
        if (wake >= 0)
            ::close(wake);
        listener = wake = -1;
        port = 0;
    }
};

SharedPort::SharedPort() : m_impl(std::make_unique<Impl>()) {}

SharedPort::~SharedPort()
{
    stop();
}

bool SharedPort::start(uint16_t port, uint16_t plainPort, uint16_t tlsPort, std::string* error)
{
    Impl& d = *m_impl;
    auto fail = [&](const std::string& reason) {
        d.shutdownAll();
        if (error)
            *error = reason;
        return false;
    };
    if (d.listener >= 0)
        return fail("the shared port is already open");
    d.plainPort = plainPort;
    d.tlsPort = tlsPort;
    d.wake = ::eventfd(0, EFD_CLOEXEC);
    d.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d.wake < 0 || d.listener < 0)
        return fail(std::string("could not make a socket: ") + std::strerror(errno));
    int yes = 1;
    ::setsockopt(d.listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback(port);
    socklen_t length = sizeof address;
    if (::bind(d.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(d.listener, SOMAXCONN) != 0 ||
        ::getsockname(d.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("could not listen on 127.0.0.1 port " + std::to_string(port) + ": " +
                    std::strerror(errno));
    d.port = ntohs(address.sin_port);
    d.acceptor = std::thread([&d] { d.acceptLoop(); });
    return true;
}

void SharedPort::stop()
{
    m_impl->shutdownAll();
}

uint16_t SharedPort::port() const
{
    return m_impl->port;
}

std::optional<uint16_t> SharedPort::arrivalPort(int relayPort) const
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->relayPorts.count(relayPort) == 0)
        return std::nullopt;
    return m_impl->port;
}

} // namespace Demo
