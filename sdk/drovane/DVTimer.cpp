#include "sdk/drovane/DVTimer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Read at the first conversion and kept; two threads converting first store the same values.
std::atomic<uint32_t> s_timebaseNumerator{0};
std::atomic<uint32_t> s_timebaseDenominator{0};

void timerAssert(bool condition, const char* function, const char* text)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s: Assertion `%s' failed.\n", function, text);
    std::abort();
}

} // namespace

uint64_t DV_machAbsoluteTime()
{
    return uint64_t(std::llround(Foundation::Clock::monotonic() * 1e9));
}

void DV_setTimebase(uint32_t numerator, uint32_t denominator)
{
    s_timebaseNumerator = numerator;
    s_timebaseDenominator = denominator;
}

uint64_t DV_machTimeToNanoseconds(uint64_t machineTime)
{
    if (s_timebaseDenominator.load() == 0) {
        s_timebaseNumerator = 1;
        s_timebaseDenominator = 1;
    }
    return machineTime * uint64_t(s_timebaseNumerator.load()) / uint64_t(s_timebaseDenominator.load());
}

float DV_timeElapsedInSeconds(uint64_t start, uint64_t end)
{
    timerAssert(start != 0, "DV_timeElapsedInSeconds", "t_start != 0");
    timerAssert(end != 0, "DV_timeElapsedInSeconds", "t_end != 0");
    timerAssert(start <= end, "DV_timeElapsedInSeconds", "t_start <= t_end");
    return float(DV_machTimeToNanoseconds(end - start)) / 1e9f;
}

double DV_timeElapsedInMilliSeconds(uint64_t start, uint64_t end)
{
    timerAssert(start != 0, "DV_timeElapsedInMilliSeconds", "t_start != 0");
    timerAssert(end != 0, "DV_timeElapsedInMilliSeconds", "t_end != 0");
    timerAssert(start <= end, "DV_timeElapsedInMilliSeconds", "t_start <= t_end");
    return double(float(DV_machTimeToNanoseconds(end - start)) / 1000000.0f);
}

double DV_timeInMillis(uint64_t machineTime)
{
    timerAssert(machineTime != 0, "DV_timeInMillis", "time != 0");
    return double(DV_machTimeToNanoseconds(machineTime) / 1000000);
}

DVTimer::DVTimer()
{
    startTimer();
}

void DVTimer::startTimer()
{
    m_machTimeStart = DV_machAbsoluteTime();
    m_machTimeEnd = 0;
}

void DVTimer::startTimerAt(uint64_t machineTime)
{
    m_machTimeStart = machineTime;
    m_machTimeEnd = 0;
}

void DVTimer::stopTimer()
{
    m_machTimeEnd = DV_machAbsoluteTime();
}

float DVTimer::timeElapsedInSeconds() const
{
    return DV_timeElapsedInSeconds(m_machTimeStart, m_machTimeEnd);
}

double DVTimer::timeElapsedInMilliSeconds() const
{
    return DV_timeElapsedInMilliSeconds(m_machTimeStart, m_machTimeEnd);
}

double DVTimer::startTimeInMillis() const
{
    return DV_timeInMillis(m_machTimeStart);
}

double DVTimer::endTimeInMillis() const
{
    return DV_timeInMillis(m_machTimeEnd);
}

std::string DVTimer::description() const
{
    return Foundation::format("Elapsed time: %f", double(timeElapsedInSeconds()));
}
