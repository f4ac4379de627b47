#include "platform/system/CrashProcessFacts.h"

#include "platform/system/AsyncSafe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace System {

namespace {

void commPath(char* out, pid_t pid)
{
    char number[24];
    async_format_int(number, pid);
    size_t length = async_strlcpy(out, "/proc/", 64);
    length += async_strlcpy(out + length, number, 64 - length);
    async_strlcpy(out + length, "/comm", 64 - length);
}

} // namespace

void readCrashProcessFacts(CrashProcessFacts* facts)
{
    facts->pid = ::getpid();
    facts->parentPid = ::getppid();
    async_read_line("/proc/self/comm", facts->name, sizeof facts->name);
    char path[64];
    commPath(path, facts->parentPid);
    async_read_line(path, facts->parentName, sizeof facts->parentName);
    ssize_t length = ::readlink("/proc/self/exe", facts->path, sizeof facts->path - 1);
    facts->path[length > 0 ? length : 0] = 0;
    utsname names{};
    if (::uname(&names) == 0) {
        async_strlcpy(facts->osRelease, names.release, sizeof facts->osRelease);
        async_strlcpy(facts->osVersion, names.version, sizeof facts->osVersion);
    }
    long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    facts->processorCount = processors > 0 ? unsigned(processors) : 0;
}

int installAlternateSignalStack(size_t size)
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= size)
        return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    size_t rounded = (size + size_t(page) - 1) / size_t(page) * size_t(page);
    // The guard page below the stack turns an overflow of the handler into a clean fault
    // instead of a write into whatever lies below. The stack lives as long as the thread may
    // take a signal, which is the rest of the process.
    void* base =
        ::mmap(nullptr, rounded + size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return errno;
    ::mprotect(base, size_t(page), PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(base) + page;
    stack.ss_size = rounded;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) {
        int error = errno;
        ::munmap(base, rounded + size_t(page));
        return error;
    }
    return 0;
}

} // namespace System
