#include "testing/RunningTime.h"

#include "platform/foundation/ProcessorWait.h"
#include "platform/foundation/RunLoop.h"

namespace Testing {

RunningTime::RunningTime()
{
    restart();
}

void RunningTime::restart()
{
    m_began = Clock::now();
    m_waitedBefore = waitedForAProcessor();
}

RunningTime::Seconds RunningTime::elapsed() const
{
    return Seconds(Clock::now() - m_began) - (waitedForAProcessor() - m_waitedBefore);
}

RunningTime::Seconds RunningTime::waitedForAProcessor()
{
    return Foundation::processorWait();
}

bool runUntilWithinRunningTime(const std::function<bool()>& done, RunningTime::Seconds limit)
{
    RunningTime running;
    while (running.elapsed() < limit)
        if (Foundation::RunLoop::main().runUntil(done, std::chrono::milliseconds(500)))
            return true;
    return done();
}

} // namespace Testing
