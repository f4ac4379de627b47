#include "testing/HttpResponse.h"

#include "testing/HttpRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

namespace Testing {

namespace {

constexpr uint64_t s_patternPeriod = 251; // prime, so the pattern never lines up with block sizes
constexpr size_t s_patternRun = 64 * 1024;

struct ByteRange {
    uint64_t first;
    uint64_t last;
};

std::optional<uint64_t> parseNumber(std::string_view text)
{
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// nullopt: ignore the header (answer 200); a range with first > last: unsatisfiable.
std::optional<ByteRange> parseRange(std::string_view header, uint64_t length)
{
    header = trimmed(header);
    if (header.substr(0, 6) != "bytes=")
        return std::nullopt;
    std::string_view spec = trimmed(header.substr(6));
    if (spec.find(',') != std::string_view::npos)
        return std::nullopt;
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    std::string_view firstText = trimmed(spec.substr(0, dash));
    std::string_view lastText = trimmed(spec.substr(dash + 1));
    constexpr ByteRange unsatisfiable{1, 0};
    if (firstText.empty()) {
        auto suffix = parseNumber(lastText);
        if (!suffix)
            return std::nullopt;
        if (*suffix == 0 || length == 0)
            return unsatisfiable;
        return ByteRange{length - std::min(*suffix, length), length - 1};
    }
    auto first = parseNumber(firstText);
    if (!first)
        return std::nullopt;
    uint64_t last = length == 0 ? 0 : length - 1;
    if (!lastText.empty()) {
        auto parsed = parseNumber(lastText);
        if (!parsed || *parsed < *first)
            return std::nullopt;
        last = std::min(*parsed, last);
    }
    if (*first >= length)
        return unsatisfiable;
    return ByteRange{*first, last};
}

} // namespace

std::string HttpResponse::standardReason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 103:
        return "Early Hints";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

void HttpResponse::setBody(std::string body, const std::string& contentType)
{
    m_body = std::move(body);
    m_generator = nullptr;
    m_generatedLength = 0;
    if (!contentType.empty())
        headers.set("Content-Type", contentType);
}

void HttpResponse::setGeneratedBody(uint64_t length, BodyGenerator generator, const std::string& contentType)
{
    m_body.clear();
    m_generatedLength = length;
    m_generator = std::move(generator);
    if (!contentType.empty())
        headers.set("Content-Type", contentType);
}

char HttpResponse::patternByte(uint64_t offset)
{
    return static_cast<char>('!' + offset % s_patternPeriod % 94);
}

std::string HttpResponse::patternBytes(uint64_t offset, size_t length)
{
    std::string out(length, '\0');
    patternGenerator()(offset, out.data(), length);
    return out;
}

HttpResponse::BodyGenerator HttpResponse::patternGenerator()
{
    // One table holding the pattern from every phase plus a long run, so each block is a memcpy.
    auto table = std::make_shared<std::array<char, s_patternPeriod + s_patternRun>>();
    for (size_t i = 0; i < table->size(); ++i)
        (*table)[i] = patternByte(i);
    return [table](uint64_t offset, char* out, size_t length) {
        while (length > 0) {
            size_t step = std::min(length, s_patternRun);
            std::memcpy(out, table->data() + offset % s_patternPeriod, step);
            out += step;
            offset += step;
            length -= step;
        }
    };
}

void HttpResponse::setChunked(size_t chunkSize)
{
    setChunkSizes({chunkSize});
}

void HttpResponse::setChunkSizes(std::vector<size_t> sizes)
{
    std::erase(sizes, 0); // a zero-size chunk would end the body
    m_chunkSizes = sizes.empty() ? std::vector<size_t>{8192} : std::move(sizes);
    m_framing = Framing::Chunked;
}

void HttpResponse::setCloseDelimited()
{
    m_framing = Framing::CloseDelimited;
}

void HttpResponse::setGzip()
{
    m_gzip = true;
}

void HttpResponse::setThrottle(size_t bytes, std::chrono::milliseconds interval)
{
    m_throttleBytes = bytes;
    m_throttleInterval = interval;
}

void HttpResponse::addInterim(int interimStatus, HttpHeaders interimHeaders)
{
    m_interims.push_back({interimStatus, std::move(interimHeaders)});
}

void HttpResponse::closeConnection()
{
    headers.set("Connection", "close");
}

void HttpResponse::redirect(int redirectStatus, const std::string& location)
{
    status = redirectStatus;
    headers.set("Location", location);
    setBody("Redirecting to " + location + "\n", "text/plain");
}

void HttpResponse::addCookie(const std::string& setCookieValue)
{
    headers.add("Set-Cookie", setCookieValue);
}

void HttpResponse::applyRange(const HttpRequest& request)
{
    headers.set("Accept-Ranges", "bytes");
    if (status != 200 || !request.headers.has("Range"))
        return;
    uint64_t length = bodyLength();
    auto range = parseRange(request.header("Range"), length);
    if (!range)
        return;
    if (range->first > range->last) {
        status = 416;
        headers.set("Content-Range", "bytes */" + std::to_string(length));
        setBody({});
        return;
    }
    status = 206;
    headers.set("Content-Range", "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) +
                                     "/" + std::to_string(length));
    uint64_t sliceLength = range->last - range->first + 1;
    if (m_generator) {
        BodyGenerator whole = std::move(m_generator);
        uint64_t first = range->first;
        m_generator = [whole, first](uint64_t offset, char* out, size_t n) { whole(first + offset, out, n); };
        m_generatedLength = sliceLength;
    } else {
        m_body = m_body.substr(range->first, sliceLength);
    }
}

void HttpResponse::setCutoff(Cutoff cutoff, bool stallThere, uint64_t bytes)
{
    m_cutoff = cutoff;
    m_stallAtCutoff = stallThere;
    m_cutoffBytes = bytes;
}

void HttpResponse::stall()
{
    setCutoff(Cutoff::BeforeHeaders, true);
}

void HttpResponse::stallAfterHeaders()
{
    setCutoff(Cutoff::AfterHeaders, true);
}

void HttpResponse::stallAfterBodyBytes(uint64_t bytes)
{
    setCutoff(Cutoff::AfterBodyBytes, true, bytes);
}

void HttpResponse::drop()
{
    setCutoff(Cutoff::BeforeHeaders, false);
}

void HttpResponse::dropMidHeaders()
{
    setCutoff(Cutoff::MidHeaders, false);
}

void HttpResponse::dropAfterBodyBytes(uint64_t bytes)
{
    setCutoff(Cutoff::AfterBodyBytes, false, bytes);
}

} // namespace Testing
