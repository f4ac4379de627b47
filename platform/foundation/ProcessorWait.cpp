#include "platform/foundation/ProcessorWait.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace Foundation {

namespace {

// The first two numbers of a schedstat file: the nanoseconds run, and spent waiting on a run queue.
struct Counts {
    std::chrono::nanoseconds ran{}, waited{};
};

Counts countsIn(int file)
{
    char text[96];
    ssize_t length = ::pread(file, text, sizeof text - 1, 0);
    if (length <= 0)
        return {};
    text[length] = '\0';
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2)
        return {};
    return {std::chrono::nanoseconds(ran), std::chrono::nanoseconds(waited)};
}

std::chrono::nanoseconds waitIn(int file)
{
    return countsIn(file).waited;
}

Counts countsOf(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/schedstat";
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    Counts counts = countsIn(file);
    ::close(file);
    return counts;
}

// The calling thread's schedstat, open for its life.
class OwnCount {
public:
    OwnCount() : m_file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~OwnCount()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    OwnCount(const OwnCount&) = delete;
    OwnCount& operator=(const OwnCount&) = delete;
    int file() const { return m_file; }

private:
    int m_file;
};

} // namespace

std::chrono::nanoseconds processorWait()
{
    thread_local OwnCount own;
    return own.file() >= 0 ? waitIn(own.file()) : std::chrono::nanoseconds{};
}

std::chrono::nanoseconds processorWaitOf(pid_t thread)
{
    return countsOf(thread).waited;
}

std::chrono::nanoseconds processorTime()
{
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds processorTimeOf(pid_t thread)
{
    return countsOf(thread).ran;
}

pid_t currentThreadId()
{
    return ::gettid();
}

std::chrono::steady_clock::time_point runningNow()
{
    return std::chrono::steady_clock::now() -
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(processorWait());
}

std::chrono::steady_clock::time_point runningNowOf(pid_t thread)
{
    return std::chrono::steady_clock::now() -
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(processorWaitOf(thread));
}

} // namespace Foundation
