#include "testing/RequestReader.h"

#include "testing/HttpConnection.h"
#include "testing/HttpRequest.h"

#include <charconv>
#include <optional>
#include <vector>

namespace Testing {

namespace {

using namespace std::chrono_literals;
using Outcome = RequestReader::Outcome;

constexpr size_t s_maxHeaderBlock = 1024 * 1024;

std::string trimmedFieldText(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

std::optional<uint64_t> parseUnsigned(const std::string& text, int base)
{
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

class Reader {
public:
    Reader(HttpConnection& connection, HttpRequest& request, bool keepBodies)
        : m_connection(connection), m_request(request), m_keepBodies(keepBodies)
    {
    }

    Outcome read(std::chrono::milliseconds idleTimeout)
    {
        std::string& input = m_connection.inputBuffer();
        size_t end;
        bool first = true;
        for (;;) {
            // A stray CRLF between requests is allowed and ignored.
            size_t skip = 0;
            while (skip + 1 < input.size() && input[skip] == '\r' && input[skip + 1] == '\n')
                skip += 2;
            if (skip > 0) {
                input.erase(0, skip);
                m_request.bytesReceived += skip;
            }
            end = input.find("\r\n\r\n");
            if (end != std::string::npos)
                break;
            if (input.size() > s_maxHeaderBlock)
                return Outcome::Malformed;
            auto status = m_connection.receive(first && input.empty() ? idleTimeout : -1ms);
            first = false;
            if (status == HttpConnection::ReceiveStatus::Stopped)
                return Outcome::Stopped;
            if (status == HttpConnection::ReceiveStatus::TimedOut)
                return Outcome::Idle;
            if (status == HttpConnection::ReceiveStatus::Closed)
                return input.empty() ? Outcome::Closed : Outcome::Malformed;
        }
        std::string head = input.substr(0, end + 2);
        consume(end + 4);
        if (!parseHead(head))
            return Outcome::Malformed;
        return readBody();
    }

private:
    void consume(size_t count)
    {
        m_connection.inputBuffer().erase(0, count);
        m_request.bytesReceived += count;
    }

    bool fill(size_t count)
    {
        while (m_connection.inputBuffer().size() < count) {
            if (m_connection.receive(-1ms) != HttpConnection::ReceiveStatus::Data)
                return false;
        }
        return true;
    }

    std::optional<std::string> readLine()
    {
        for (;;) {
            std::string& input = m_connection.inputBuffer();
            size_t end = input.find("\r\n");
            if (end != std::string::npos) {
                std::string line = input.substr(0, end);
                consume(end + 2);
                return line;
            }
            if (input.size() > s_maxHeaderBlock ||
                m_connection.receive(-1ms) != HttpConnection::ReceiveStatus::Data)
                return std::nullopt;
        }
    }

    bool parseHead(const std::string& head)
    {
        size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        size_t space1 = line.find(' ');
        size_t space2 = space1 == std::string::npos ? std::string::npos : line.find(' ', space1 + 1);
        if (space2 == std::string::npos)
            return false;
        m_request.method = line.substr(0, space1);
        m_request.target = line.substr(space1 + 1, space2 - space1 - 1);
        m_request.version = line.substr(space2 + 1);
        if (m_request.method.empty() || m_request.target.empty() ||
            m_request.version.rfind("HTTP/1.", 0) != 0)
            return false;
        splitTarget();

        std::vector<HttpHeaders::Field> fields;
        fields.reserve(16);
        const std::string_view text(head);
        size_t start = lineEnd + 2;
        while (start < text.size()) {
            size_t next = text.find("\r\n", start);
            std::string_view field = text.substr(start, next - start);
            start = next + 2;
            if (field.empty())
                continue;
            if (field[0] == ' ' || field[0] == '\t') {
                // An obsolete folded line continues the previous field.
                if (fields.empty())
                    return false;
                fields.back().second.append(" ").append(trimmedFieldText(field));
                continue;
            }
            size_t colon = field.find(':');
            if (colon == std::string::npos || colon == 0)
                return false;
            fields.emplace_back(std::string(field.substr(0, colon)),
                                trimmedFieldText(field.substr(colon + 1)));
        }
        m_request.headers.append(std::move(fields));
        return true;
    }

    void splitTarget()
    {
        std::string pathAndQuery = m_request.target;
        for (const char* scheme : {"http://", "https://"}) {
            if (pathAndQuery.rfind(scheme, 0) == 0) {
                size_t slash = pathAndQuery.find('/', std::string(scheme).size());
                pathAndQuery = slash == std::string::npos ? "/" : pathAndQuery.substr(slash);
            }
        }
        size_t question = pathAndQuery.find('?');
        m_request.path = pathAndQuery.substr(0, question);
        m_request.query = question == std::string::npos ? "" : pathAndQuery.substr(question + 1);
    }

    void takeBody(size_t count)
    {
        if (m_keepBodies)
            m_request.body.append(m_connection.inputBuffer(), 0, count);
        m_request.bodyLength += count;
        consume(count);
    }

    bool readLengthBody(uint64_t length)
    {
        while (length > 0) {
            if (m_connection.inputBuffer().empty() && !fill(1))
                return false;
            size_t step = static_cast<size_t>(std::min<uint64_t>(length, m_connection.inputBuffer().size()));
            takeBody(step);
            length -= step;
        }
        return true;
    }

    Outcome readBody()
    {
        const HttpHeaders& headers = m_request.headers;
        bool chunked = headers.hasToken("Transfer-Encoding", "chunked");
        std::optional<uint64_t> length;
        if (!chunked && headers.has("Content-Length")) {
            length = parseUnsigned(trimmedFieldText(headers.get("Content-Length")), 10);
            if (!length)
                return Outcome::Malformed;
        }
        bool hasBody = chunked || (length && *length > 0);
        if (hasBody && m_request.version == "HTTP/1.1" && headers.hasToken("Expect", "100-continue") &&
            m_connection.inputBuffer().empty())
            m_connection.write("HTTP/1.1 100 Continue\r\n\r\n");
        m_request.chunked = chunked;
        if (length)
            return readLengthBody(*length) ? Outcome::Request : Outcome::Malformed;
        if (!chunked)
            return Outcome::Request;
        for (;;) {
            auto sizeLine = readLine();
            if (!sizeLine)
                return Outcome::Malformed;
            std::string sizeText = trimmedFieldText(sizeLine->substr(0, sizeLine->find(';')));
            auto size = parseUnsigned(sizeText, 16);
            if (!size)
                return Outcome::Malformed;
            if (*size == 0)
                break;
            if (!readLengthBody(*size) || !fill(2) || m_connection.inputBuffer().compare(0, 2, "\r\n") != 0)
                return Outcome::Malformed;
            consume(2);
        }
        // Trailer fields, up to the empty line, are read and dropped.
        for (;;) {
            auto trailer = readLine();
            if (!trailer)
                return Outcome::Malformed;
            if (trailer->empty())
                return Outcome::Request;
        }
    }

    HttpConnection& m_connection;
    HttpRequest& m_request;
    bool m_keepBodies;
};

} // namespace

RequestReader::Outcome RequestReader::read(HttpConnection& connection, HttpRequest& request,
                                           const Options& options)
{
    Reader reader(connection, request, options.keepBodies);
    return reader.read(options.idleTimeout);
}

} // namespace Testing
