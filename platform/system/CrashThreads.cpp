#include "platform/system/CrashThreads.h"

#include "platform/system/AsyncSafe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace System {

namespace {

// A slot's life in one suspension: the suspender asks (Requested); the thread's handler takes it
// (Saving), saves its registers (Parked) and waits until released. A thread that is late finds
// its slot Abandoned and returns without parking.
enum SlotState : uint32_t { Idle, Requested, Saving, Parked, Released, Abandoned };

struct Slot {
    std::atomic<pid_t> tid{0};
    std::atomic<uint32_t> state{Idle};
    crash_machine_context context{};
};

Slot s_slots[CrashMaxThreads];
std::atomic<size_t> s_slotCount{0};
std::atomic<bool> s_suspended{false};
std::atomic<bool> s_installed{false};

long futex(std::atomic<uint32_t>* word, int op, uint32_t value)
{
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, nullptr, nullptr, 0);
}

int64_t monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void pause(long nanoseconds)
{
    timespec wait{0, nanoseconds};
    ::nanosleep(&wait, nullptr);
}

void parkHandler(int, siginfo_t*, void* context)
{
    int savedErrno = errno;
    pid_t self = currentThreadId();
    size_t count = s_slotCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = s_slots[i];
        if (slot.tid.load(std::memory_order_acquire) != self)
            continue;
        uint32_t expected = Requested;
        if (!slot.state.compare_exchange_strong(expected, Saving, std::memory_order_acq_rel))
            break;
        crash_context_from_ucontext(static_cast<const ucontext_t*>(context), &slot.context);
        slot.state.store(Parked, std::memory_order_release);
        futex(&slot.state, FUTEX_WAKE_PRIVATE, 1);
        while (slot.state.load(std::memory_order_acquire) == Parked)
            futex(&slot.state, FUTEX_WAIT_PRIVATE, Parked);
        break;
    }
    errno = savedErrno;
}

} // namespace

pid_t currentThreadId()
{
    return pid_t(::syscall(SYS_gettid));
}

void threadGivenName(pid_t thread, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    char path[64];
    char number[24];
    async_format_int(number, thread);
    size_t length = async_strlcpy(path, "/proc/self/task/", sizeof path);
    length += async_strlcpy(path + length, number, sizeof path - length);
    async_strlcpy(path + length, "/comm", sizeof path - length);
    async_read_line(path, out, capacity);
    // /proc/self/comm is the process's own name (its first thread's).
    char process[64];
    async_read_line("/proc/self/comm", process, sizeof process);
    if (async_strncmp(out, process, sizeof process) == 0)
        out[0] = 0;
}

int threadParkingSignal()
{
    // High in the real-time range, away from the low ones the C library and programs take.
    return SIGRTMAX - 2;
}

bool installThreadParking()
{
    if (s_installed.load())
        return true;
    struct sigaction action {};
    action.sa_sigaction = parkHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (::sigaction(threadParkingSignal(), &action, nullptr) != 0)
        return false;
    s_installed.store(true);
    return true;
}

size_t listThreads(pid_t* out, size_t capacity)
{
    int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t count = 0;
    alignas(8) char buffer[2048];
    for (;;) {
        long length = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (long offset = 0; offset < length;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            uint16_t recordLength;
            async_memcpy(&recordLength, buffer + offset + 16, sizeof recordLength);
            const char* name = buffer + offset + 19;
            offset += recordLength;
            if (name[0] < '0' || name[0] > '9')
                continue;
            pid_t tid = 0;
            for (const char* c = name; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            if (count < capacity)
                out[count++] = tid;
        }
    }
    ::close(fd);
    return count;
}

bool suspendThreads(const pid_t* threads, size_t count, int timeoutMilliseconds)
{
    int64_t deadline = monotonicMilliseconds() + timeoutMilliseconds;
    bool expected = false;
    while (!s_suspended.compare_exchange_weak(expected, true, std::memory_order_acq_rel)) {
        expected = false;
        if (monotonicMilliseconds() > deadline)
            return false;
        pause(1000000);
    }
    if (!s_installed.load()) {
        s_slotCount.store(0, std::memory_order_release);
        return true;
    }
    pid_t self = currentThreadId();
    size_t slots = 0;
    for (size_t i = 0; i < count && slots < CrashMaxThreads; ++i) {
        if (threads[i] == self)
            continue;
        s_slots[slots].state.store(Requested, std::memory_order_relaxed);
        s_slots[slots].tid.store(threads[i], std::memory_order_relaxed);
        ++slots;
    }
    s_slotCount.store(slots, std::memory_order_release);
    pid_t pid = ::getpid();
    for (size_t i = 0; i < slots; ++i)
        if (::syscall(SYS_tgkill, pid, s_slots[i].tid.load(), threadParkingSignal()) != 0)
            s_slots[i].state.store(Abandoned);
    for (;;) {
        bool waiting = false;
        bool late = monotonicMilliseconds() > deadline;
        for (size_t i = 0; i < slots; ++i) {
            uint32_t state = s_slots[i].state.load(std::memory_order_acquire);
            if (state == Requested && late) {
                // Not parked in time: it is written without registers.
                if (!s_slots[i].state.compare_exchange_strong(state, Abandoned))
                    waiting = true;
            } else if (state == Requested || state == Saving) {
                // A thread already saving finishes within a few instructions.
                waiting = true;
            }
        }
        if (!waiting)
            break;
        pause(50000);
    }
    return true;
}

bool parkedThreadContext(pid_t thread, crash_machine_context* out)
{
    size_t count = s_slotCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i)
        if (s_slots[i].tid.load() == thread && s_slots[i].state.load(std::memory_order_acquire) == Parked) {
            *out = s_slots[i].context;
            return true;
        }
    return false;
}

void resumeThreads()
{
    size_t count = s_slotCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        uint32_t expected = Parked;
        if (s_slots[i].state.compare_exchange_strong(expected, Released))
            futex(&s_slots[i].state, FUTEX_WAKE_PRIVATE, 1);
        else
            s_slots[i].state.store(Abandoned);
    }
    s_suspended.store(false, std::memory_order_release);
}

} // namespace System
