#include "platform/media/StreamHeaderReader.h"

#include "platform/foundation/Format.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"

#include <algorithm>
#include <cstdlib>

namespace MediaPlayer {

namespace {

// The first byte position of "Content-Range: bytes <first>-<last>/<total>".
std::optional<uint64_t> rangeStart(const std::optional<std::string>& contentRange)
{
    if (!contentRange || contentRange->rfind("bytes ", 0) != 0)
        return std::nullopt;
    const char* digits = contentRange->c_str() + 6;
    char* end = nullptr;
    unsigned long long first = std::strtoull(digits, &end, 10);
    if (end == digits || *end != '-')
        return std::nullopt;
    return uint64_t(first);
}

} // namespace

StreamHeaderReader::StreamHeaderReader(Foundation::URL url, Completion completion)
    : m_url(std::move(url)), m_completion(std::move(completion))
{
}

std::shared_ptr<StreamHeaderReader> StreamHeaderReader::start(const Foundation::URL& url,
                                                              Completion completion)
{
    auto reader = std::make_shared<StreamHeaderReader>(url, std::move(completion));
    reader->request(0, Mp4Header::ChunkLength);
    return reader;
}

void StreamHeaderReader::cancel()
{
    m_done = true;
    m_completion = nullptr;
    if (auto connection = std::move(m_connection))
        connection->cancel();
}

void StreamHeaderReader::request(uint64_t offset, size_t length)
{
    ++m_requests;
    m_wantedEnd = offset + length;
    m_bufferOffset = offset;
    m_buffer.clear();
    auto request = Foundation::MutableURLRequest::create(
        m_url, Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, TimeoutInterval);
    request->setValue(Foundation::format("bytes=%llu-%llu", (unsigned long long)offset,
                                         (unsigned long long)(m_wantedEnd - 1)),
                      "Range");
    m_connection = Foundation::URLConnection::create(request, self<StreamHeaderReader>());
}

void StreamHeaderReader::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                            const Foundation::URLResponsePtr& response)
{
    if (connection != m_connection)
        return;
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http)
        return;
    if (http->statusCode() >= 400) {
        m_refused = true;
        return;
    }
    if (http->statusCode() == 206) {
        if (auto start = rangeStart(http->valueForHTTPHeaderField("Content-Range")))
            m_bufferOffset = *start;
    } else {
        // The whole file from its first byte.
        m_bufferOffset = 0;
        m_wantedEnd = std::min<uint64_t>(m_wantedEnd, MaximumUnrangedLength);
    }
}

void StreamHeaderReader::didReceiveData(const Foundation::URLConnectionPtr& connection,
                                        const Foundation::Data& data)
{
    if (connection != m_connection || m_refused)
        return;
    m_buffer.append(data.view());
    if (m_bufferOffset + m_buffer.size() >= m_wantedEnd) {
        // Enough of this piece; whatever else the server sends is not needed.
        m_connection = nullptr;
        connection->cancel();
        pieceComplete();
    }
}

void StreamHeaderReader::didFinishLoading(const Foundation::URLConnectionPtr& connection)
{
    if (connection != m_connection)
        return;
    m_connection = nullptr;
    if (m_refused) {
        finish(std::nullopt, Foundation::Error::withDescription(MediaPlayerErrorDomain, MovieErrorCannotOpen,
                                                                "The server refused the movie."));
        return;
    }
    pieceComplete();
}

void StreamHeaderReader::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                          const Foundation::ErrorPtr& error)
{
    if (connection != m_connection)
        return;
    m_connection = nullptr;
    finish(std::nullopt, error);
}

void StreamHeaderReader::pieceComplete()
{
    auto step = m_scanner.feed(m_bufferOffset, m_buffer);
    m_buffer.clear();
    switch (step.state) {
    case Mp4Header::State::Found:
        finish(step.duration, nullptr);
        break;
    case Mp4Header::State::Invalid:
        finish(std::nullopt, nullptr);
        break;
    case Mp4Header::State::NeedBytes:
        if (m_requests >= MaximumRequests)
            finish(std::nullopt, nullptr);
        else
            request(step.offset, std::max(step.length, Mp4Header::ChunkLength));
        break;
    }
}

void StreamHeaderReader::finish(std::optional<double> duration, const Foundation::ErrorPtr& error)
{
    if (m_done)
        return;
    m_done = true;
    if (auto completion = std::move(m_completion))
        completion(duration, error);
}

} // namespace MediaPlayer
