// Clients for the loopback server tests: the curl command-line tool (run without a shell,
// against 127.0.0.1 only) and a raw TCP socket for byte-exact checks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

struct CurlResult {
    int exitCode = -1;
    std::string out;     // what curl wrote to standard output (the bodies, unless -o was given)
    std::string headers; // every header block received (-D)
    std::string error;
    std::string directory; // a folder for the test's own files beside curl's
};

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Runs `curl -sS --max-time 20 -D <headers> args...` and waits for it.
CurlResult runCurl(const std::vector<std::string>& args);

class RawClient {
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    bool send(const std::string& bytes);
    // Everything until the server closes, or until the time-out passes.
    std::string readUntilClosed(std::chrono::milliseconds timeout);
    bool closedByServer() const { return m_sawEnd; }

private:
    int m_fd = -1;
    bool m_sawEnd = false;
};

} // namespace Testing
