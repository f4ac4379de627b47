#include "testing/MainLoopHeartbeat.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "testing/Sanitizer.h"

#include <algorithm>

namespace Testing {

MainLoopHeartbeat::MainLoopHeartbeat(std::chrono::milliseconds period) : m_period(period)
{
    m_beats.push_back(m_running.elapsed());
    m_timer = Foundation::Timer::create(Seconds(period).count(), true, [this](Foundation::Timer&) {
        m_beats.push_back(m_running.elapsed());
    });
    Foundation::RunLoop::main().addTimer(m_timer);
}

MainLoopHeartbeat::~MainLoopHeartbeat()
{
    m_timer->invalidate();
}

MainLoopHeartbeat::Seconds MainLoopHeartbeat::longestStall() const
{
    Seconds longest{0};
    for (size_t i = 1; i < m_beats.size(); ++i)
        longest = std::max(longest, m_beats[i] - m_beats[i - 1]);
    return std::max(longest, m_running.elapsed() - m_beats.back());
}

void MainLoopHeartbeat::markSettled()
{
    m_settled.emplace();
    m_settledBeats = m_beats.size();
}

size_t MainLoopHeartbeat::beatsSinceSettled() const
{
    return m_settled ? m_beats.size() - m_settledBeats : 0;
}

double MainLoopHeartbeat::keptShare() const
{
    if (!m_settled)
        return 1;
    double due = m_settled->elapsed() / m_period;
    return due < 1 ? 1 : double(beatsSinceSettled()) / due;
}

MainLoopHeartbeat::Seconds MainLoopHeartbeat::stallMargin()
{
    return Seconds(UnderSanitizer ? 2.0 : 1.0);
}

} // namespace Testing
