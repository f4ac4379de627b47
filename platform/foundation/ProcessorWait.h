// How long a thread has waited for a processor: the time it was ready to run while other work had
// the processors (the kernel's run-queue delay). The time that passes less this wait is the
// thread's running time: what it ran, and what it waited for anything but a processor (a lock, the
// disk, the network). A bound on work a thread does itself, counted in running time, holds on a
// busy machine, which hands its processors out slowly, where one counted in real time would
// measure the machine instead of the work. Everything that bounds work reads this one clock:
//
//     auto began = Foundation::runningNow();
//     ...
//     auto running = Foundation::runningNow() - began;
//
// or, for a span of another thread's (a watchdog timing the main thread), RunningStopwatch.
//
// Linux keeps the count in /proc/<thread>/schedstat; where the kernel keeps none, no wait is
// counted (running time is then real time). Any thread.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace Foundation {

// The calling thread's wait so far. Cheap enough to read around every piece of work the main
// thread runs (the thread keeps its count open).
std::chrono::nanoseconds processorWait();
// The wait so far of the thread of this process whose kernel id is `thread` (currentThreadId),
// read from another thread.
std::chrono::nanoseconds processorWaitOf(pid_t thread);
// The processor time a thread has had so far: what it ran, without any wait. Read from another
// thread, the running clock counts a wait for a processor still under way as running (the kernel
// adds a wait to the count only once it ends), so a watch on another thread's work that only
// computes, and must not be misled on a busy machine, reads this instead. The calling thread's,
// and that of the thread of this process whose kernel id is `thread` (the two compare within a
// scheduler tick).
std::chrono::nanoseconds processorTime();
std::chrono::nanoseconds processorTimeOf(pid_t thread);
// The calling thread's kernel id.
pid_t currentThreadId();
// The calling thread's running clock: the steady clock less the thread's wait so far. Only its
// differences mean anything, and only on the thread that read them.
std::chrono::steady_clock::time_point runningNow();
// The running clock of the thread of this process whose kernel id is `thread` (currentThreadId),
// read from any thread: its readings compare with those that thread's runningNow() gives.
std::chrono::steady_clock::time_point runningNowOf(pid_t thread);

// The running time of a thread since the stopwatch was made or restarted: the calling thread's,
// or another one's of this process.
class RunningStopwatch {
public:
    RunningStopwatch() : m_thread(0), m_began(runningNow()) {}
    explicit RunningStopwatch(pid_t thread) : m_thread(thread), m_began(runningNowOf(thread)) {}

    std::chrono::steady_clock::duration elapsed() const { return now() - m_began; }
    void restart() { m_began = now(); }

private:
    std::chrono::steady_clock::time_point now() const
    {
        return m_thread ? runningNowOf(m_thread) : runningNow();
    }

    pid_t m_thread; // 0: the thread that reads it
    std::chrono::steady_clock::time_point m_began;
};

} // namespace Foundation
