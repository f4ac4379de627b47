#include "platform/foundation/RunLoopSource.h"

#include "platform/foundation/RunLoop.h"

namespace Foundation {

RunLoopSource::RunLoopSource(int fd, short events, std::function<void()> perform,
                             std::function<void(short)> onReady)
    : m_fd(fd), m_events(events), m_perform(std::move(perform)), m_onReady(std::move(onReady))
{
}

std::shared_ptr<RunLoopSource> RunLoopSource::create(std::function<void()> perform)
{
    return std::make_shared<RunLoopSource>(-1, 0, std::move(perform), nullptr);
}

std::shared_ptr<RunLoopSource> RunLoopSource::createForDescriptor(int fd, short events,
                                                                  std::function<void(short)> onReady)
{
    return std::make_shared<RunLoopSource>(fd, events, nullptr, std::move(onReady));
}

void RunLoopSource::signal()
{
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        m_pending = true;
        loops = m_loops;
    }
    for (auto& w : loops)
        if (auto loop = w.lock())
            loop->wakeUp();
}

bool RunLoopSource::isSignalled() const
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}

short RunLoopSource::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void RunLoopSource::setEvents(short events)
{
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(m_mutex);
        m_events = events;
        loops = m_loops;
    }
    for (auto& w : loops)
        if (auto loop = w.lock())
            loop->wakeUp();
}

void RunLoopSource::invalidate()
{
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(m_mutex);
        m_valid = false;
        m_pending = false;
        loops = m_loops;
    }
    for (auto& w : loops)
        if (auto loop = w.lock())
            loop->wakeUp();
}

bool RunLoopSource::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

void RunLoopSource::attach(const std::shared_ptr<RunLoop>& loop)
{
    std::lock_guard lock(m_mutex);
    for (auto& w : m_loops)
        if (w.lock() == loop)
            return;
    m_loops.push_back(loop);
}

void RunLoopSource::detach(const RunLoop* loop)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_loops, [&](const std::weak_ptr<RunLoop>& w) {
        auto l = w.lock();
        return !l || l.get() == loop;
    });
}

bool RunLoopSource::takeSignal()
{
    std::lock_guard lock(m_mutex);
    bool was = m_pending && m_valid;
    m_pending = false;
    return was;
}

void RunLoopSource::performSignalled()
{
    std::function<void()> fn;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        fn = m_perform;
    }
    if (fn)
        fn();
}

void RunLoopSource::performReady(short revents)
{
    std::function<void(short)> fn;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        fn = m_onReady;
    }
    if (fn)
        fn(revents);
}

} // namespace Foundation
