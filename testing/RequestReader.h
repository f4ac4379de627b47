// Reads one HTTP/1.x request from a test server's connection: the header block, then a body
// framed by Content-Length or chunked transfer coding. Answers "Expect: 100-continue" itself,
// since clients otherwise hold the body back for a while.
#pragma once

#include <chrono>

namespace Testing {

class HttpConnection;
class HttpRequest;

class RequestReader {
public:
    enum class Outcome { Request, Closed, Malformed, Stopped, Idle };

    struct Options {
        // How long to wait for the first byte of a request (negative: no limit).
        std::chrono::milliseconds idleTimeout{-1};
        bool keepBodies = true;
    };

    static Outcome read(HttpConnection& connection, HttpRequest& request, const Options& options);
};

} // namespace Testing
