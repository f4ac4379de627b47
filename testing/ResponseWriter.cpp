#include "testing/ResponseWriter.h"

#include "testing/GzipEncoder.h"
#include "testing/HttpConnection.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace Testing {

namespace {

constexpr size_t s_blockSize = 256 * 1024;

std::string statusLine(int status, const std::string& reason)
{
    return "HTTP/1.1 " + std::to_string(status) + " " +
           (reason.empty() ? HttpResponse::standardReason(status) : reason) + "\r\n";
}

std::string headerBlock(const std::string& line, const HttpHeaders& headers)
{
    std::string block = line;
    for (const auto& [name, value] : headers.fields())
        block += name + ": " + value + "\r\n";
    block += "\r\n";
    return block;
}

} // namespace

// Writes the body's bytes: encoding, framing, throttling and the mid-body cut-off. Small pieces
// are gathered into blocks so a large body goes out in few system calls.
class BodyPipe {
public:
    BodyPipe(HttpConnection& connection, const HttpResponse& response, bool chunked, bool cutoff)
        : m_connection(connection), m_response(response), m_chunked(chunked), m_cutoff(cutoff)
    {
    }

    // fixedBody: the fixed body as it goes on the wire (already compressed when gzip is asked for).
    bool send(std::string_view fixedBody)
    {
        if (!checkCutoff())
            return false;
        const HttpResponse& r = m_response;
        if (!r.m_generator)
            return emit(fixedBody) && finish();
        std::optional<GzipEncoder> encoder;
        if (r.m_gzip)
            encoder.emplace();
        std::string block(static_cast<size_t>(std::min<uint64_t>(s_blockSize, r.m_generatedLength)), '\0');
        for (uint64_t offset = 0; offset < r.m_generatedLength;) {
            size_t step = static_cast<size_t>(std::min<uint64_t>(block.size(), r.m_generatedLength - offset));
            r.m_generator(offset, block.data(), step);
            std::string_view piece(block.data(), step);
            if (!(encoder ? emit(encoder->update(piece)) : emit(piece)))
                return false;
            offset += step;
        }
        if (encoder && !emit(encoder->finish()))
            return false;
        return finish();
    }

private:
    // Encoded body bytes, framed as chosen.
    bool emit(std::string_view data)
    {
        if (!m_chunked)
            return payload(data);
        m_pending.append(data);
        size_t used = 0;
        while (m_pending.size() - used >= nextChunkSize()) {
            size_t size = nextChunkSize();
            if (!writeChunk(std::string_view(m_pending).substr(used, size)))
                return false;
            used += size;
            ++m_chunkIndex;
        }
        m_pending.erase(0, used);
        return true;
    }

    bool finish()
    {
        if (m_chunked) {
            if (!m_pending.empty() && !writeChunk(m_pending))
                return false;
            if (!raw("0\r\n\r\n"))
                return false;
        }
        return flush();
    }

    size_t nextChunkSize() const
    {
        const auto& sizes = m_response.m_chunkSizes;
        if (sizes.empty())
            return 16 * 1024;
        return sizes[std::min(m_chunkIndex, sizes.size() - 1)];
    }

    bool writeChunk(std::string_view data)
    {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return raw(size) && payload(data) && raw("\r\n");
    }

    // Body bytes that count towards throttling and the cut-off.
    bool payload(std::string_view data)
    {
        const HttpResponse& r = m_response;
        bool throttled = r.m_throttleBytes > 0;
        while (!data.empty()) {
            if (throttled && m_sinceSleep >= r.m_throttleBytes) {
                if (!flush() || !m_connection.sleepFor(r.m_throttleInterval))
                    return false;
                m_sinceSleep = 0;
            }
            size_t step = data.size();
            if (throttled)
                step = std::min(step, r.m_throttleBytes - m_sinceSleep);
            if (m_cutoff)
                step = static_cast<size_t>(std::min<uint64_t>(step, r.m_cutoffBytes - m_sent));
            if (!raw(data.substr(0, step)))
                return false;
            m_sent += step;
            m_sinceSleep += step;
            data.remove_prefix(step);
            if (!checkCutoff())
                return false;
        }
        return true;
    }

    bool checkCutoff()
    {
        if (!m_cutoff || m_sent < m_response.m_cutoffBytes)
            return true;
        flush();
        if (m_response.m_stallAtCutoff)
            m_connection.waitForPeerClose();
        if (m_response.m_resetOnDrop)
            m_connection.reset();
        else
            m_connection.close();
        return false;
    }

    bool raw(std::string_view bytes)
    {
        if (m_out.empty() && bytes.size() >= s_blockSize)
            return m_connection.write(bytes);
        m_out.append(bytes);
        return m_out.size() < s_blockSize || flush();
    }

    bool flush()
    {
        bool ok = m_connection.write(m_out);
        m_out.clear();
        return ok;
    }

    HttpConnection& m_connection;
    const HttpResponse& m_response;
    const bool m_chunked;
    const bool m_cutoff;
    std::string m_out;
    std::string m_pending;
    size_t m_chunkIndex = 0;
    uint64_t m_sent = 0;
    size_t m_sinceSleep = 0;
};

bool ResponseWriter::write(HttpConnection& connection, const HttpRequest& request,
                           const HttpResponse& response, bool clientKeepsAlive)
{
    using Cutoff = HttpResponse::Cutoff;
    using Framing = HttpResponse::Framing;

    if (response.m_raw) {
        response.m_raw(connection);
        connection.closeGracefully();
        return false;
    }
    auto abandon = [&](bool stallFirst) {
        if (stallFirst)
            connection.waitForPeerClose();
        if (response.m_resetOnDrop)
            connection.reset();
        else
            connection.close();
        return false;
    };

    for (const auto& interim : response.m_interims) {
        if (!connection.write(headerBlock(statusLine(interim.status, {}), interim.headers)))
            return false;
    }
    if (response.m_cutoff == Cutoff::BeforeHeaders)
        return abandon(response.m_stallAtCutoff);

    int status = response.status;
    bool bodyAllowed = status / 100 != 1 && status != 204 && status != 304;
    bool sendBody = bodyAllowed && request.method != "HEAD";
    Framing framing = response.m_framing;
    // A body compressed while it is produced has no length known up front.
    if (response.m_generator && response.m_gzip && framing == Framing::Length)
        framing = Framing::Chunked;

    std::string compressed;
    std::string_view fixedBody = response.m_body;
    if (response.m_gzip && !response.m_generator) {
        compressed = GzipEncoder::compress(response.m_body);
        fixedBody = compressed;
    }
    HttpHeaders headers = response.headers;
    if (response.m_gzip && !headers.has("Content-Encoding"))
        headers.set("Content-Encoding", "gzip");
    if (bodyAllowed) {
        if (framing == Framing::Length && !headers.has("Content-Length")) {
            uint64_t length = response.m_generator ? response.m_generatedLength : fixedBody.size();
            headers.set("Content-Length", std::to_string(length));
        } else if (framing == Framing::Chunked && !headers.has("Transfer-Encoding")) {
            headers.set("Transfer-Encoding", "chunked");
        }
    }
    bool closeAfter =
        !clientKeepsAlive || framing == Framing::CloseDelimited || headers.hasToken("Connection", "close");
    if (closeAfter && !headers.hasToken("Connection", "close"))
        headers.add("Connection", "close");
    else if (!closeAfter && request.version == "HTTP/1.0" && !headers.has("Connection"))
        headers.set("Connection", "keep-alive");

    std::string block = headerBlock(statusLine(status, response.reason), headers);
    if (response.m_cutoff == Cutoff::MidHeaders) {
        connection.write(std::string_view(block).substr(0, block.size() / 2));
        return abandon(false);
    }
    if (!connection.write(block))
        return false;
    if (response.m_cutoff == Cutoff::AfterHeaders)
        return abandon(response.m_stallAtCutoff);
    if (sendBody) {
        BodyPipe pipe(connection, response, framing == Framing::Chunked,
                      response.m_cutoff == Cutoff::AfterBodyBytes);
        if (!pipe.send(fixedBody))
            return false;
    }
    if (closeAfter) {
        connection.closeGracefully();
        return false;
    }
    return true;
}

} // namespace Testing
