#include "sdk/bekloft/BKTimer.h"

std::shared_ptr<BKTimer> BKTimer::create(double interval, std::shared_ptr<Dispatch::Queue> queue,
                                         std::function<void()> block)
{
    if (!queue || !block || !(interval > 0))
        return nullptr;
    auto timer = std::make_shared<BKTimer>();
    timer->m_block = std::move(block);
    timer->m_interval = interval;
    timer->m_valid = true;
    // The handler does not keep the timer alive.
    std::weak_ptr<BKTimer> weak = timer;
    timer->m_source = Dispatch::TimerSource::create(*queue, [weak] {
        if (auto strong = weak.lock())
            strong->fire();
    });
    if (!timer->m_source)
        return nullptr;
    timer->restart();
    timer->m_source->resume();
    return timer;
}

BKTimer::~BKTimer()
{
    invalidate();
}

double BKTimer::interval() const
{
    std::lock_guard lock(m_mutex);
    return m_interval;
}

void BKTimer::setInterval(double interval)
{
    {
        std::lock_guard lock(m_mutex);
        m_interval = interval;
    }
    restart();
}

std::function<void()> BKTimer::block() const
{
    std::lock_guard lock(m_mutex);
    return m_block;
}

void BKTimer::setBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_block = std::move(block);
}

bool BKTimer::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

void BKTimer::restart()
{
    std::lock_guard lock(m_mutex);
    if (!m_valid || !m_source)
        return;
    m_source->setTimer(m_interval, m_interval);
}

void BKTimer::fire()
{
    std::function<void()> block = this->block();
    if (block)
        block();
}

void BKTimer::invalidate()
{
    std::shared_ptr<Dispatch::TimerSource> source;
    {
        std::lock_guard lock(m_mutex);
        m_valid = false;
        m_block = nullptr;
        source = std::move(m_source);
    }
    if (source)
        source->cancel();
}
