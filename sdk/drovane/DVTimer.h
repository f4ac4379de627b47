// The performance agent's stopwatch and its machine-time arithmetic. Machine time is the
// platform clock's monotonic time in nanoseconds (so a test's manual clock moves it), turned
// into nanoseconds through a time base (numerator / denominator) read once per process: 1/1
// here, settable so that another device's time base can be checked. The instrumentation and
// the collector exchanges start a timer, stop it, and read the elapsed seconds or milliseconds.
//
//     auto timer = std::make_shared<DVTimer>();
//     ... the request runs ...
//     timer->stopTimer();
//     float seconds = timer->timeElapsedInSeconds();
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>

// The current machine time.
uint64_t DV_machAbsoluteTime();
uint64_t DV_machTimeToNanoseconds(uint64_t machineTime);
// The callers guarantee start and end are not 0 and start <= end; otherwise the process stops.
float DV_timeElapsedInSeconds(uint64_t start, uint64_t end);
double DV_timeElapsedInMilliSeconds(uint64_t start, uint64_t end);
// Whole milliseconds of one (non-zero) machine time.
double DV_timeInMillis(uint64_t machineTime);
// Replaces the time base (tests; the default is 1/1).
void DV_setTimebase(uint32_t numerator, uint32_t denominator);

class DVTimer : public Foundation::Named<DVTimer, "DVTimer"> {
public:
    // Made running.
    DVTimer();

    void startTimer();
    // Runs the timer from an earlier machine time (a start noticed late).
    void startTimerAt(uint64_t machineTime);
    void stopTimer();
    float timeElapsedInSeconds() const;
    double timeElapsedInMilliSeconds() const;
    double startTimeInMillis() const;
    double endTimeInMillis() const;
    uint64_t mach_time_start() const { return m_machTimeStart; }
    uint64_t mach_time_end() const { return m_machTimeEnd; }

    // "Elapsed time: %f".
    std::string description() const override;

private:
    uint64_t m_machTimeStart = 0;
    uint64_t m_machTimeEnd = 0;
};
