#include "platform/foundation/Stream.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

#include <algorithm>

namespace Foundation {

Stream::~Stream()
{
    leaveRunLoops();
}

void Stream::open()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status != StreamStatus::NotOpen)
            return;
        m_status = StreamStatus::Opening;
    }
    if (ErrorPtr error = openResource()) {
        failWithError(std::move(error));
        return;
    }
    setStatus(StreamStatus::Open);
    postEvent(StreamEvent::OpenCompleted);
    didOpen();
}

void Stream::close()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status == StreamStatus::Closed)
            return;
        m_status = StreamStatus::Closed;
        m_events.clear();
    }
    closeResource();
    leaveRunLoops();
}

std::shared_ptr<StreamDelegate> Stream::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void Stream::setDelegate(std::weak_ptr<StreamDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

Value Stream::propertyForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_properties[key];
}

bool Stream::setPropertyForKey(const Value& value, std::string_view key)
{
    std::lock_guard lock(m_mutex);
    if (value.isNull())
        m_properties.remove(key);
    else
        m_properties.set(std::string(key), value);
    return true;
}

void Stream::scheduleInRunLoop(RunLoop& loop, std::string_view mode)
{
    std::shared_ptr<RunLoopSource> source;
    bool pending = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_status == StreamStatus::Closed)
            return;
        if (!m_source) {
            m_source = RunLoopSource::create([weak = std::weak_ptr<Stream>(self<Stream>())] {
                if (auto stream = weak.lock())
                    stream->deliverNextEvent();
            });
        }
        std::shared_ptr<RunLoop> shared = loop.shared();
        bool known = std::any_of(m_schedules.begin(), m_schedules.end(), [&](const Schedule& s) {
            return s.loop.lock() == shared && s.mode == mode;
        });
        if (!known)
            m_schedules.push_back({shared, std::string(mode)});
        source = m_source;
        pending = !m_events.empty();
    }
    loop.addSource(source, mode);
    if (pending)
        source->signal();
}

void Stream::removeFromRunLoop(RunLoop& loop, std::string_view mode)
{
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<RunLoop> shared = loop.shared();
        auto it = std::find_if(m_schedules.begin(), m_schedules.end(),
                               [&](const Schedule& s) { return s.loop.lock() == shared && s.mode == mode; });
        if (it == m_schedules.end())
            return;
        m_schedules.erase(it);
        source = m_source;
    }
    loop.removeSource(source, mode);
}

StreamStatus Stream::streamStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

ErrorPtr Stream::streamError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool Stream::eventStillApplies(StreamEvent event) const
{
    StreamStatus status = streamStatus();
    switch (event) {
    case StreamEvent::OpenCompleted:
        return status != StreamStatus::NotOpen && status != StreamStatus::Closed;
    case StreamEvent::ErrorOccurred:
        return status == StreamStatus::Error;
    case StreamEvent::EndEncountered:
        return status == StreamStatus::AtEnd;
    default:
        return status == StreamStatus::Open;
    }
}

void Stream::setStatus(StreamStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void Stream::failWithError(ErrorPtr error)
{
    {
        std::lock_guard lock(m_mutex);
        m_status = StreamStatus::Error;
        m_error = std::move(error);
    }
    postEvent(StreamEvent::ErrorOccurred);
}

void Stream::postEvent(StreamEvent event)
{
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(m_mutex);
        if (m_status == StreamStatus::Closed)
            return;
        if (std::find(m_events.begin(), m_events.end(), event) == m_events.end())
            m_events.push_back(event);
        if (!m_schedules.empty())
            source = m_source;
    }
    if (source)
        source->signal();
}

// One event per turn, so the delegate's reaction to one (a read that queues the next) is
// seen before the loop serves anything else.
void Stream::deliverNextEvent()
{
    StreamEvent event;
    std::shared_ptr<StreamDelegate> target;
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(m_mutex);
        if (m_events.empty())
            return;
        event = m_events.front();
        m_events.pop_front();
        target = m_delegate.lock();
        if (!m_events.empty())
            source = m_source;
    }
    if (source)
        source->signal();
    if (target && eventStillApplies(event))
        target->stream(*this, event);
}

void Stream::leaveRunLoops()
{
    std::vector<Schedule> schedules;
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(m_mutex);
        schedules.swap(m_schedules);
        source = std::move(m_source);
    }
    if (!source)
        return;
    source->invalidate();
    for (const auto& schedule : schedules)
        if (auto loop = schedule.loop.lock())
            loop->removeSource(source, schedule.mode);
}

} // namespace Foundation
