// The answer a loopback test server sends for one request, filled in by a handler. Besides
// status, headers and body it describes how the answer travels — chunked with chosen chunk
// sizes, gzip-encoded, close-delimited, throttled — and the faults to inject: stall, drop the
// connection mid-header or mid-body, or hand the raw connection to the handler. The server
// adds Content-Length / Transfer-Encoding / Content-Encoding / Connection unless the handler
// set them itself (so a test can also lie about them).
#pragma once

#include "testing/HttpHeaders.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Testing {

class HttpConnection;
class HttpRequest;

class HttpResponse {
public:
    // Fills out[0..length) with the body bytes starting at offset; called from the server's
    // connection thread, in order, for bodies produced on the fly.
    using BodyGenerator = std::function<void(uint64_t offset, char* out, size_t length)>;
    using RawHandler = std::function<void(HttpConnection&)>;

    int status = 200;
    std::string reason; // empty: the standard phrase for the status
    HttpHeaders headers;

    static std::string standardReason(int status);

    // --- Body ---
    void setBody(std::string body, const std::string& contentType = {});
    // A body of the given length produced while sending, never held in memory as a whole.
    void setGeneratedBody(uint64_t length, BodyGenerator generator, const std::string& contentType = {});
    const std::string& body() const { return m_body; }
    bool hasGeneratedBody() const { return static_cast<bool>(m_generator); }
    uint64_t bodyLength() const { return m_generator ? m_generatedLength : m_body.size(); }

    // A cheap, deterministic body pattern (byte i is patternByte(i)), so a test can check any
    // slice of a large generated body without storing it.
    static BodyGenerator patternGenerator();
    static char patternByte(uint64_t offset);
    static std::string patternBytes(uint64_t offset, size_t length);

    // --- How the body travels ---
    // Transfer-Encoding: chunked; chunks of the given sizes in turn, the last size repeating.
    void setChunked(size_t chunkSize = 8192);
    void setChunkSizes(std::vector<size_t> sizes);
    // No length at all: the body ends when the server closes the connection.
    void setCloseDelimited();
    // Content-Encoding: gzip. A fixed body is compressed up front (Content-Length stays exact);
    // a generated body is compressed while sending and goes chunked unless close-delimited.
    void setGzip();
    // Sends at most `bytes` body bytes, then waits `interval`, until the body is out.
    void setThrottle(size_t bytes, std::chrono::milliseconds interval);
    // An interim 1xx answer sent before this one (100 Continue, 103 Early Hints).
    void addInterim(int status, HttpHeaders headers = {});
    // Adds "Connection: close" and closes the connection after the answer.
    void closeConnection();

    // --- Common answers ---
    void redirect(int status, const std::string& location);
    void addCookie(const std::string& setCookieValue);
    // Answers a "Range: bytes=..." request for the body set so far: 206 with Content-Range and
    // the slice, or 416 when it cannot be satisfied. A missing, multi-range or malformed Range
    // leaves the full 200 answer. Always adds "Accept-Ranges: bytes". Call after setting the body.
    void applyRange(const HttpRequest& request);

    // --- Faults ---
    // Says nothing at all until the client gives up or the server stops.
    void stall();
    void stallAfterHeaders();
    void stallAfterBodyBytes(uint64_t bytes);
    // Closes the connection without answering.
    void drop();
    // Sends part of the header block, then closes.
    void dropMidHeaders();
    // Sends the headers and that many body bytes (as they go on the wire, without chunk framing),
    // then closes.
    void dropAfterBodyBytes(uint64_t bytes);
    // Drops close with a TCP reset instead of an orderly close.
    void setResetOnDrop(bool reset = true) { m_resetOnDrop = reset; }
    // The handler takes the connection over; the server closes it when the handler returns.
    void takeOver(RawHandler handler) { m_raw = std::move(handler); }

private:
    friend class ResponseWriter;
    friend class BodyPipe;

    enum class Framing { Length, Chunked, CloseDelimited };
    enum class Cutoff { None, BeforeHeaders, MidHeaders, AfterHeaders, AfterBodyBytes };
    struct Interim {
        int status;
        HttpHeaders headers;
    };

    void setCutoff(Cutoff cutoff, bool stall, uint64_t bytes = 0);

    std::string m_body;
    uint64_t m_generatedLength = 0;
    BodyGenerator m_generator;
    Framing m_framing = Framing::Length;
    std::vector<size_t> m_chunkSizes;
    bool m_gzip = false;
    size_t m_throttleBytes = 0;
    std::chrono::milliseconds m_throttleInterval{0};
    std::vector<Interim> m_interims;
    Cutoff m_cutoff = Cutoff::None;
    bool m_stallAtCutoff = false;
    uint64_t m_cutoffBytes = 0;
    bool m_resetOnDrop = false;
    RawHandler m_raw;
};

} // namespace Testing
