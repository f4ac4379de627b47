// One accepted TCP connection of a loopback test server, plain or TLS. The server reads
// requests and writes answers through it; a handler that takes the connection over
// (HttpResponse::takeOver) gets it to write any bytes it likes, pause, or close abruptly.
// Every wait ends early when the server stops, so a stalled connection never blocks shutdown.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace Testing {

class HttpConnection {
public:
    enum class ReceiveStatus { Data, Closed, TimedOut, Stopped };

    // Takes ownership of the socket. wakeFd becomes readable when the server stops.
    HttpConnection(int fd, uint64_t id, int wakeFd, const std::atomic<bool>& stopping);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // 1 for the server's first accepted connection, 2 for the next, ...
    uint64_t id() const { return m_id; }
    bool isTls() const { return m_tls; }
    bool isOpen() const { return m_fd >= 0; }
    bool stopping() const { return m_stopping.load(); }
    std::string clientCertificateSubject() const { return m_clientSubject; }

    // Runs the server side of the TLS handshake; false when it failed.
    bool acceptTls(ssl_ctx_st* context);

    // Writes every byte; false when the connection is gone.
    bool write(std::string_view bytes);
    // Bytes received and not yet consumed (the server leaves what follows a request here).
    std::string& inputBuffer() { return m_input; }
    // Appends what arrives within the timeout (negative: no limit) to the input buffer.
    ReceiveStatus receive(std::chrono::milliseconds timeout);
    // Takes the buffered input, or waits up to the timeout for more.
    std::string read(std::chrono::milliseconds timeout);
    // Waits; false when the server stopped meanwhile (the caller should give up).
    bool sleepFor(std::chrono::milliseconds duration);
    // Says nothing until the client closes or the server stops; what arrives is discarded.
    void waitForPeerClose();

    // Orderly close (FIN; over TLS without close_notify, as a dropped connection looks).
    void close();
    // Abortive close: the client sees a connection reset.
    void reset();
    // The end of a "Connection: close" answer: close_notify, FIN, then read until the client
    // closes too, so nothing it still sends turns the close into a reset that eats the answer.
    void closeGracefully();

    // From the server's thread at stop: unblocks any read or write in progress.
    void interrupt();

private:
    bool waitReadable(std::chrono::milliseconds timeout, ReceiveStatus& status);
    void closeSocket();

    int m_fd;
    const uint64_t m_id;
    const int m_wakeFd;
    const std::atomic<bool>& m_stopping;
    ssl_st* m_ssl = nullptr;
    bool m_tls = false;
    std::string m_clientSubject;
    std::string m_input;
    std::mutex m_fdMutex; // interrupt() against closeSocket()
};

} // namespace Testing
