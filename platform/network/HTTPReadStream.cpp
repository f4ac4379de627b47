#include "platform/network/HTTPReadStream.h"

#include "platform/network/detail/HTTPReadStreamEngine.h"

#include <algorithm>
#include <cstring>

namespace CFNetwork {

using Foundation::RunLoop;
using Foundation::StreamEvent;
using Foundation::StreamStatus;
using Foundation::Value;

HTTPReadStream::HTTPReadStream(std::shared_ptr<HTTPMessage> request,
                               std::shared_ptr<Foundation::InputStream> body)
    : m_engine(std::make_shared<Engine>())
{
    m_engine->request = std::move(request);
    m_engine->body = std::move(body);
}

HTTPReadStream::~HTTPReadStream()
{
    m_engine->shutdown();
}

std::shared_ptr<HTTPReadStream> HTTPReadStream::createForHTTPRequest(std::shared_ptr<HTTPMessage> request)
{
    if (!request || !request->isRequest())
        return nullptr;
    auto s = std::make_shared<HTTPReadStream>(std::move(request), nullptr);
    s->m_engine->owner = s;
    return s;
}

std::shared_ptr<HTTPReadStream>
HTTPReadStream::createForStreamedHTTPRequest(std::shared_ptr<HTTPMessage> request,
                                             std::shared_ptr<Foundation::InputStream> body)
{
    if (!request || !request->isRequest() || !body)
        return nullptr;
    auto s = std::make_shared<HTTPReadStream>(std::move(request), std::move(body));
    s->m_engine->owner = s;
    return s;
}

void HTTPReadStream::setClientEvents(unsigned mask)
{
    std::lock_guard lock(m_engine->mutex);
    m_engine->clientEvents = mask;
}

std::shared_ptr<HTTPMessage> HTTPReadStream::responseHeader() const
{
    std::lock_guard lock(m_engine->mutex);
    return m_engine->response;
}

uint64_t HTTPReadStream::requestBytesWritten() const
{
    std::lock_guard lock(m_engine->mutex);
    return m_engine->bytesWritten;
}

long HTTPReadStream::connectionsOpened() const
{
    std::lock_guard lock(m_engine->mutex);
    return m_engine->connects;
}

Value HTTPReadStream::propertyForKey(std::string_view key) const
{
    if (key == StreamPropertyHTTPResponseHeader) {
        auto r = responseHeader();
        return r ? Value(std::static_pointer_cast<Foundation::Object>(r)) : Value();
    }
    if (key == StreamPropertyHTTPRequestBytesWrittenCount)
        return Value(static_cast<int64_t>(requestBytesWritten()));
    if (key == StreamPropertyHTTPFinalURL) {
        auto url = m_engine->request->requestURL();
        return url ? Value(url->absoluteString()) : Value();
    }
    return InputStream::propertyForKey(key);
}

bool HTTPReadStream::setPropertyForKey(const Value& value, std::string_view key)
{
    if (key == StreamPropertyHTTPResponseHeader || key == StreamPropertyHTTPRequestBytesWrittenCount ||
        key == StreamPropertyHTTPFinalURL)
        return false;
    {
        std::lock_guard lock(m_engine->mutex);
        if (value.isNull())
            m_engine->properties.remove(key);
        else
            m_engine->properties.set(std::string(key), value);
    }
    return InputStream::setPropertyForKey(value, key);
}

Foundation::ErrorPtr HTTPReadStream::openResource()
{
    std::lock_guard lock(m_engine->mutex);
    return m_engine->start(m_engine->properties);
}

void HTTPReadStream::closeResource()
{
    m_engine->shutdown();
}

int64_t HTTPReadStream::read(uint8_t* buffer, size_t maxLength)
{
    StreamStatus status = streamStatus();
    if (status == StreamStatus::AtEnd)
        return 0;
    if (status != StreamStatus::Open && status != StreamStatus::Reading)
        return -1;
    std::lock_guard lock(m_engine->mutex);
    Engine& e = *m_engine;
    if (e.schedules.empty() && e.buffered() == 0)
        e.drainBlocking();
    if (e.failed && e.buffered() == 0)
        return -1;
    size_t n = std::min(maxLength, e.buffered());
    if (n) {
        std::memcpy(buffer, e.buffer.data() + e.bufferHead, n);
        e.bufferHead += n;
        if (e.bufferHead == e.buffer.size()) {
            e.buffer.clear();
            e.bufferHead = 0;
        }
    }
    if (e.paused && e.buffered() < Engine::kResumeBelow && e.easy) {
        e.paused = false;
        curl_easy_pause(e.easy, CURLPAUSE_CONT);
        e.checkFinished();
    }
    if (e.buffered() > 0) {
        postEvent(StreamEvent::HasBytesAvailable);
    } else if (e.done) {
        setStatus(StreamStatus::AtEnd);
        postEvent(StreamEvent::EndEncountered);
    } else if (e.pendingError) {
        failWithError(std::move(e.pendingError));
        e.pendingError.reset();
    }
    return int64_t(n);
}

bool HTTPReadStream::hasBytesAvailable() const
{
    if (streamStatus() != StreamStatus::Open)
        return false;
    std::lock_guard lock(m_engine->mutex);
    return m_engine->buffered() > 0;
}

bool HTTPReadStream::eventStillApplies(StreamEvent event) const
{
    {
        std::lock_guard lock(m_engine->mutex);
        if ((m_engine->clientEvents & unsigned(event)) == 0)
            return false;
    }
    return InputStream::eventStillApplies(event);
}

void HTTPReadStream::scheduleInRunLoop(RunLoop& loop, std::string_view mode)
{
    InputStream::scheduleInRunLoop(loop, mode);
    std::lock_guard lock(m_engine->mutex);
    Engine& e = *m_engine;
    auto shared = loop.shared();
    for (auto& s : e.schedules)
        if (s.loop == shared && s.mode == mode)
            return;
    e.schedules.push_back({shared, std::string(mode)});
    for (auto& [fd, source] : e.sockets)
        loop.addSource(source, mode);
    for (auto& source : {e.timerSource, e.timeoutNowSource})
        if (source && source->isValid())
            loop.addSource(source, mode);
}

void HTTPReadStream::removeFromRunLoop(RunLoop& loop, std::string_view mode)
{
    InputStream::removeFromRunLoop(loop, mode);
    std::lock_guard lock(m_engine->mutex);
    Engine& e = *m_engine;
    auto shared = loop.shared();
    auto it = std::find_if(e.schedules.begin(), e.schedules.end(),
                           [&](auto& s) { return s.loop == shared && s.mode == mode; });
    if (it == e.schedules.end())
        return;
    e.schedules.erase(it);
    for (auto& [fd, source] : e.sockets)
        loop.removeSource(source, mode);
    for (auto& source : {e.timerSource, e.timeoutNowSource})
        if (source)
            loop.removeSource(source, mode);
}

} // namespace CFNetwork
