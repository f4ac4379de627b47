#include "platform/foundation/ProcessInfo.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UUID.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/utsname.h>
#include <unistd.h>

extern char** environ;

namespace Foundation {

namespace {

std::mutex s_argumentsMutex;
std::optional<std::vector<std::string>> s_arguments;
std::atomic<uint64_t> s_uniqueCounter{0};

std::vector<std::string> kernelCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

ProcessInfo& ProcessInfo::processInfo()
{
    static NoDestructor<ProcessInfo> s_info; // used by threads that may outlive main
    return *s_info;
}

std::string ProcessInfo::globallyUniqueString() const
{
    uint64_t serial = ++s_uniqueCounter;
    return format("%@-%d-%016llX", UUID::create().UUIDString(), int(::getpid()), (unsigned long long)serial);
}

double ProcessInfo::systemUptime() const
{
    return Clock::monotonic();
}

std::string ProcessInfo::processName() const
{
    std::vector<std::string> args = arguments();
    if (args.empty() || args.front().empty())
        return program_invocation_short_name;
    const std::string& first = args.front();
    size_t slash = first.find_last_of('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

int ProcessInfo::processIdentifier() const
{
    return int(::getpid());
}

Dictionary ProcessInfo::environment() const
{
    Dictionary out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t eq = text.find('=');
        if (eq == std::string_view::npos)
            continue;
        out.set(std::string(text.substr(0, eq)), Value(text.substr(eq + 1)));
    }
    return out;
}

std::vector<std::string> ProcessInfo::arguments() const
{
    {
        std::lock_guard lock(s_argumentsMutex);
        if (s_arguments)
            return *s_arguments;
    }
    return kernelCommandLine();
}

void ProcessInfo::setArguments(std::vector<std::string> arguments)
{
    std::lock_guard lock(s_argumentsMutex);
    s_arguments = std::move(arguments);
}

void ProcessInfo::setArguments(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    setArguments(std::move(args));
}

std::string ProcessInfo::operatingSystemVersionString() const
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return "Version 0";
    return format("Version %s (Build %s)", names.release, names.version);
}

uint64_t ProcessInfo::physicalMemory() const
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

unsigned ProcessInfo::processorCount() const
{
    long count = ::sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? unsigned(count) : 1;
}

unsigned ProcessInfo::activeProcessorCount() const
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? unsigned(count) : 1;
}

} // namespace Foundation
