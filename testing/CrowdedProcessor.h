// A busy machine in small: while it lives, the processor the calling thread runs on is shared with
// busy threads, and the thread is kept there, so it waits its turn as on a laptop doing other
// things. For tests of what counts a thread's running time rather than real time.
//
//     Testing::CrowdedProcessor crowded;
//     ... work here takes several times as long in real time, as long as ever in running time ...
//
// The calling thread's affinity is given back at the end.
#pragma once

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace Testing {

class CrowdedProcessor {
public:
    explicit CrowdedProcessor(int busyThreads = 3);
    ~CrowdedProcessor();
    CrowdedProcessor(const CrowdedProcessor&) = delete;
    CrowdedProcessor& operator=(const CrowdedProcessor&) = delete;

private:
    cpu_set_t m_before{};
    bool m_pinned = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_busy;
};

} // namespace Testing
