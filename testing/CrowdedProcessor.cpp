#include "testing/CrowdedProcessor.h"

#include <pthread.h>

namespace Testing {

CrowdedProcessor::CrowdedProcessor(int busyThreads)
{
    const int processor = ::sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor < 0 ? 0 : processor, &one);
    m_pinned = ::pthread_getaffinity_np(::pthread_self(), sizeof m_before, &m_before) == 0 &&
               ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0;
    for (int i = 0; i < busyThreads; ++i)
        m_busy.emplace_back([this, one] {
            ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
            while (!m_stop.load(std::memory_order_relaxed)) {
            }
        });
}

CrowdedProcessor::~CrowdedProcessor()
{
    m_stop = true;
    for (auto& thread : m_busy)
        thread.join();
    if (m_pinned)
        ::pthread_setaffinity_np(::pthread_self(), sizeof m_before, &m_before);
}

} // namespace Testing
