#include "libs/http/detail/HttpInputStream.h"

#include "libs/http/HttpRequest.h"

std::mutex HttpInputStream::s_readLock;

std::shared_ptr<HttpInputStream>
HttpInputStream::inputStreamWithFileAtPath(const std::string& path,
                                           const std::shared_ptr<HttpRequest>& request)
{
    return std::make_shared<HttpInputStream>(Foundation::InputStream::withFileAtPath(path), request);
}

std::shared_ptr<HttpInputStream>
HttpInputStream::inputStreamWithData(const Foundation::Data& data,
                                     const std::shared_ptr<HttpRequest>& request)
{
    return std::make_shared<HttpInputStream>(Foundation::InputStream::withData(data), request);
}

HttpInputStream::HttpInputStream(std::shared_ptr<Foundation::InputStream> stream,
                                 std::weak_ptr<HttpRequest> request)
    : m_stream(std::move(stream)), m_request(std::move(request))
{
}

int64_t HttpInputStream::read(uint8_t* buffer, size_t maxLength)
{
    size_t toRead = maxLength;
    {
        std::lock_guard lock(s_readLock);
        if (HttpRequest::isBandwidthThrottled()) {
            uint64_t allowance = HttpRequest::maxUploadReadLength();
            if (allowance == 0)
                toRead = 1;
            else if (allowance < maxLength)
                toRead = size_t(allowance);
            if (auto request = m_request.lock())
                request->performThrottling();
        }
    }
    int64_t read = m_stream->read(buffer, toRead);
    // Counted whether or not throttling is on, so the average use is always known.
    if (read > 0)
        HttpRequest::incrementBandwidthUsedInLastSecond(uint64_t(read));
    return read;
}

bool HttpInputStream::hasBytesAvailable() const
{
    return m_stream->hasBytesAvailable();
}

void HttpInputStream::open()
{
    m_stream->open();
}

void HttpInputStream::close()
{
    m_stream->close();
}

std::shared_ptr<Foundation::StreamDelegate> HttpInputStream::delegate() const
{
    return m_stream->delegate();
}

void HttpInputStream::setDelegate(std::weak_ptr<Foundation::StreamDelegate> delegate)
{
    m_stream->setDelegate(std::move(delegate));
}

Foundation::Value HttpInputStream::propertyForKey(std::string_view key) const
{
    return m_stream->propertyForKey(key);
}

bool HttpInputStream::setPropertyForKey(const Foundation::Value& value, std::string_view key)
{
    return m_stream->setPropertyForKey(value, key);
}

void HttpInputStream::scheduleInRunLoop(Foundation::RunLoop& loop, std::string_view mode)
{
    m_stream->scheduleInRunLoop(loop, mode);
}

void HttpInputStream::removeFromRunLoop(Foundation::RunLoop& loop, std::string_view mode)
{
    m_stream->removeFromRunLoop(loop, mode);
}

Foundation::StreamStatus HttpInputStream::streamStatus() const
{
    return m_stream->streamStatus();
}

Foundation::ErrorPtr HttpInputStream::streamError() const
{
    return m_stream->streamError();
}
