// One request as a loopback test server received it: the parsed request line, the header
// fields, the body (chunked bodies already joined), and where it came from. Handlers read it;
// the server keeps a copy of each so tests can check what a client sent.
#pragma once

#include "testing/HttpHeaders.h"

#include <cstdint>
#include <string>

namespace Testing {

class HttpRequest {
public:
    std::string method;
    // The request target exactly as sent ("/a/b?x=1", or absolute "http://host/a" through a proxy).
    std::string target;
    // The target's path and query, not percent-decoded ("/a/b" and "x=1").
    std::string path;
    std::string query;
    std::string version; // "HTTP/1.1"
    HttpHeaders headers;
    std::string body;
    // The decoded body length; equals body.size() unless the server was told not to keep bodies.
    uint64_t bodyLength = 0;
    bool chunked = false;
    // Bytes read from the wire for this request: request line, header block and framed body.
    uint64_t bytesReceived = 0;
    // 1 for the server's first accepted TCP connection, 2 for the next, ...
    uint64_t connectionId = 0;
    // 0 for the first request on its connection; greater when a connection was reused.
    uint64_t indexOnConnection = 0;
    bool tls = false;
    // The client certificate's subject ("CN=...,O=..."), when the client presented one.
    std::string clientCertificateSubject;

    std::string header(const std::string& name) const { return headers.get(name); }
    // The percent-decoded value of a query parameter ("+" read as a space), or "" when absent.
    std::string queryValue(const std::string& name) const;
    bool hasQueryValue(const std::string& name) const;
};

} // namespace Testing
