// Puts a handler's HttpResponse on the wire of a test server's connection: interim answers,
// the header block with the framing fields filled in, the body in its chosen framing and
// encoding, throttling, and the injected faults (stalls and drops).
#pragma once

namespace Testing {

class HttpConnection;
class HttpRequest;
class HttpResponse;

class ResponseWriter {
public:
    // Returns true when the connection stays open for the client's next request.
    static bool write(HttpConnection& connection, const HttpRequest& request, const HttpResponse& response,
                      bool clientKeepsAlive);
};

} // namespace Testing
