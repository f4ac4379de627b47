#include "testing/MainLoopHeartbeat.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "testing/Sanitizer.h"

#include <algorithm>
#include <fstream>

namespace Testing {

MainLoopHeartbeat::MainLoopHeartbeat(std::chrono::milliseconds period) : m_period(period)
{
    m_beats.push_back(Clock::now());
    m_timer = Foundation::Timer::create(Seconds(period).count(), true,
                                        [this](Foundation::Timer&) { m_beats.push_back(Clock::now()); });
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
        longest = std::max(longest, Seconds(m_beats[i] - m_beats[i - 1]));
    return std::max(longest, Seconds(Clock::now() - m_beats.back()));
}

void MainLoopHeartbeat::markSettled()
{
    m_settled = true;
    m_settledAt = Clock::now();
    m_settledBeats = m_beats.size();
    m_waitedAtSettled = waitedForAProcessor();
}

size_t MainLoopHeartbeat::beatsSinceSettled() const
{
    return m_settled ? m_beats.size() - m_settledBeats : 0;
}

double MainLoopHeartbeat::keptShare() const
{
    if (!m_settled)
        return 1;
    Seconds running = Seconds(Clock::now() - m_settledAt) - (waitedForAProcessor() - m_waitedAtSettled);
    double due = running / m_period;
    return due < 1 ? 1 : double(beatsSinceSettled()) / due;
}

MainLoopHeartbeat::Seconds MainLoopHeartbeat::stallMargin()
{
    return Seconds(UnderSanitizer ? 2.0 : 1.0);
}

MainLoopHeartbeat::Seconds MainLoopHeartbeat::waitedForAProcessor()
{
    std::ifstream schedstat("/proc/thread-self/schedstat");
    unsigned long long ran = 0, waited = 0;
    if (!(schedstat >> ran >> waited))
        return Seconds(0);
    return std::chrono::nanoseconds(waited);
}

bool MainLoopHeartbeat::runUntilWithinRunningTime(const std::function<bool()>& done, Seconds limit)
{
    auto began = Clock::now();
    Seconds waitedBefore = waitedForAProcessor();
    while (Seconds(Clock::now() - began) - (waitedForAProcessor() - waitedBefore) < limit)
        if (Foundation::RunLoop::main().runUntil(done, std::chrono::milliseconds(500)))
            return true;
    return done();
}

} // namespace Testing
