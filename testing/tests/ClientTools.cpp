#include "testing/tests/ClientTools.h"

#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace Testing {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

CurlResult runCurl(const std::vector<std::string>& args)
{
    static std::atomic<int> s_counter{0};
    CurlResult result;
    result.directory = TestEnvironment::makeTempDir("curl-" + std::to_string(++s_counter));
    std::string outPath = result.directory + "/out";
    std::string errPath = result.directory + "/err";
    std::string headersPath = result.directory + "/headers";

    std::vector<std::string> all = {"curl", "-sS", "--max-time", "20", "-D", headersPath};
    all.insert(all.end(), args.begin(), args.end());
    ChildOptions options;
    options.out = outPath;
    options.err = errPath;
    ChildProcess curl(all, options);
    if (!curl.started()) {
        result.error = "could not start curl";
        return result;
    }
    ChildEnd end = curl.finish();
    result.exitCode = end.status;
    result.out = readFile(outPath);
    result.headers = readFile(headersPath);
    result.error = readFile(errPath);
    return result;
}

RawClient::RawClient(uint16_t port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawClient::send(const std::string& bytes)
{
    return m_fd >= 0 &&
           ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string RawClient::readUntilClosed(std::chrono::milliseconds timeout)
{
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd readable{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[16384];
        ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            m_sawEnd = true;
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    return received;
}

} // namespace Testing
