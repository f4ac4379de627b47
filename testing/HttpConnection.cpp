#include "testing/HttpConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace Testing {

using namespace std::chrono_literals;

HttpConnection::HttpConnection(int fd, uint64_t id, int wakeFd, const std::atomic<bool>& stopping)
    : m_fd(fd), m_id(id), m_wakeFd(wakeFd), m_stopping(stopping)
{
}

HttpConnection::~HttpConnection()
{
    closeSocket();
}

bool HttpConnection::acceptTls(ssl_ctx_st* context)
{
    m_tls = true;
    m_ssl = SSL_new(context);
    if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1 || SSL_accept(m_ssl) != 1) {
        ERR_clear_error();
        return false;
    }
    if (X509* peer = SSL_get1_peer_certificate(m_ssl)) {
        if (BIO* bio = BIO_new(BIO_s_mem())) {
            X509_NAME_print_ex(bio, X509_get_subject_name(peer), 0, XN_FLAG_RFC2253);
            char* text = nullptr;
            long length = BIO_get_mem_data(bio, &text);
            m_clientSubject.assign(text, static_cast<size_t>(length));
            BIO_free(bio);
        }
        X509_free(peer);
    }
    return true;
}

bool HttpConnection::write(std::string_view bytes)
{
    while (!bytes.empty() && m_fd >= 0) {
        if (m_ssl) {
            size_t written = 0;
            if (SSL_write_ex(m_ssl, bytes.data(), bytes.size(), &written) != 1) {
                ERR_clear_error();
                return false;
            }
            bytes.remove_prefix(written);
        } else {
            ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(written));
        }
    }
    return bytes.empty();
}

bool HttpConnection::waitReadable(std::chrono::milliseconds timeout, ReceiveStatus& status)
{
    if (m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (m_stopping.load()) {
            status = ReceiveStatus::Stopped;
            return false;
        }
        int waitMs = -1;
        if (timeout.count() >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            waitMs = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        int ready = ::poll(fds, 2, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (fds[1].revents != 0) {
            status = ReceiveStatus::Stopped;
            return false;
        }
        if (ready > 0)
            return true;
        if (ready == 0) {
            status = ReceiveStatus::TimedOut;
            return false;
        }
        status = ReceiveStatus::Closed;
        return false;
    }
}

HttpConnection::ReceiveStatus HttpConnection::receive(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return ReceiveStatus::Closed;
    ReceiveStatus status = ReceiveStatus::Data;
    if (!waitReadable(timeout, status))
        return status;
    char buffer[64 * 1024];
    for (;;) {
        if (m_ssl) {
            size_t count = 0;
            if (SSL_read_ex(m_ssl, buffer, sizeof buffer, &count) != 1) {
                ERR_clear_error();
                return ReceiveStatus::Closed;
            }
            m_input.append(buffer, count);
            return ReceiveStatus::Data;
        }
        ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return ReceiveStatus::Closed;
        m_input.append(buffer, static_cast<size_t>(count));
        return ReceiveStatus::Data;
    }
}

std::string HttpConnection::read(std::chrono::milliseconds timeout)
{
    if (m_input.empty())
        receive(timeout);
    return std::exchange(m_input, {});
}

bool HttpConnection::sleepFor(std::chrono::milliseconds duration)
{
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        if (m_stopping.load())
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        pollfd wake{m_wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(left.count())) > 0)
            return false;
    }
}

void HttpConnection::waitForPeerClose()
{
    while (m_fd >= 0) {
        ReceiveStatus status = receive(-1ms);
        m_input.clear();
        if (status != ReceiveStatus::Data)
            return;
    }
}

void HttpConnection::close()
{
    closeSocket();
}

void HttpConnection::reset()
{
    if (m_fd >= 0) {
        linger option{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }
    closeSocket();
}

void HttpConnection::closeGracefully()
{
    if (m_fd < 0)
        return;
    if (m_ssl) {
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
    ::shutdown(m_fd, SHUT_WR);
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        ReceiveStatus status = receive(left);
        m_input.clear();
        if (status != ReceiveStatus::Data)
            break;
    }
    closeSocket();
}

void HttpConnection::interrupt()
{
    std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void HttpConnection::closeSocket()
{
    std::lock_guard lock(m_fdMutex);
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace Testing
