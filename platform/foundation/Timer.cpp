#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace Foundation {

Timer::Timer(double fireMonotonic, double interval, bool repeats, Callback callback)
    : m_fireMono(fireMonotonic), m_interval(interval > 0 ? interval : 0.0001), m_repeats(repeats),
      m_callback(std::move(callback))
{
}

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Callback callback)
{
    return std::make_shared<Timer>(Clock::monotonic() + (interval > 0 ? interval : 0), interval, repeats,
                                   std::move(callback));
}

std::shared_ptr<Timer> Timer::create(Date fireDate, double interval, bool repeats, Callback callback)
{
    double fire = Clock::monotonic() + (fireDate.timeIntervalSince1970() - Clock::now());
    return std::make_shared<Timer>(fire, interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback)
{
    auto t = create(interval, repeats, std::move(callback));
    RunLoop::current().addTimer(t, DefaultRunLoopMode);
    return t;
}

void Timer::invalidate()
{
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        m_valid = false;
        loops.swap(m_loops);
    }
    for (auto& w : loops)
        if (auto loop = w.lock())
            loop->removeTimerEverywhere(this);
    // The callback may hold the last references to its owner; drop it outside any lock,
    // unless it is running right now (then the loop drops it after the fire).
    Callback dead;
    {
        std::lock_guard lock(m_mutex);
        if (!m_firing)
            dead.swap(m_callback);
    }
}

bool Timer::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

void Timer::fire()
{
    Callback cb;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        cb = m_callback;
    }
    if (cb)
        cb(*this);
    if (!m_repeats)
        invalidate();
}

Date Timer::fireDate() const
{
    std::lock_guard lock(m_mutex);
    return Date(Clock::now() + (m_fireMono - Clock::monotonic()));
}

void Timer::setFireDate(Date date)
{
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(m_mutex);
        m_fireMono = Clock::monotonic() + (date.timeIntervalSince1970() - Clock::now());
        loops = m_loops;
    }
    for (auto& w : loops)
        if (auto loop = w.lock())
            loop->timerMoved(this);
}

Value Timer::userInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_userInfo;
}

void Timer::setUserInfo(Value info)
{
    std::lock_guard lock(m_mutex);
    m_userInfo = std::move(info);
}

double Timer::fireMonotonic() const
{
    std::lock_guard lock(m_mutex);
    return m_fireMono;
}

void Timer::attach(const std::shared_ptr<RunLoop>& loop)
{
    std::lock_guard lock(m_mutex);
    for (auto& w : m_loops)
        if (w.lock() == loop)
            return;
    m_loops.push_back(loop);
}

} // namespace Foundation
