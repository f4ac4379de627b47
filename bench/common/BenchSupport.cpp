#include "bench/common/BenchSupport.h"

#include "platform/foundation/TemporaryFolder.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace Bench {

Arguments::Arguments(int argc, char** argv)
{
    m_program = argc > 0 ? argv[0] : "bench";
    if (auto slash = m_program.rfind('/'); slash != std::string::npos)
        m_program.erase(0, slash + 1);
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto equals = argument.find('=');
        if (argument.rfind("--", 0) != 0 || equals == std::string::npos || equals == 2)
            m_problems.push_back("unexpected argument " + argument);
        else
            m_given.emplace_back(argument.substr(2, equals - 2), argument.substr(equals + 1));
    }
}

std::optional<std::string> Arguments::take(const std::string& name)
{
    std::optional<std::string> value;
    std::erase_if(m_given, [&](const auto& given) {
        if (given.first != name)
            return false;
        value = given.second;
        return true;
    });
    return value;
}

int Arguments::runs(int defaultRuns)
{
    return int(integer("runs", defaultRuns, 3, "runs of each side; the median is reported"));
}

int64_t Arguments::integer(const std::string& name, int64_t defaultValue, int64_t minimum,
                           const std::string& help)
{
    m_usage.push_back("--" + name + "=N  " + help + " (at least " + std::to_string(minimum) + ", default " +
                      std::to_string(defaultValue) + ")");
    auto given = take(name);
    if (!given)
        return defaultValue;
    int64_t value = 0;
    const char* end = given->data() + given->size();
    auto [stop, error] = std::from_chars(given->data(), end, value);
    if (error != std::errc() || stop != end)
        m_problems.push_back("--" + name + "=" + *given + ": not a whole number");
    else if (value < minimum)
        m_problems.push_back("--" + name + "=" + *given + ": at least " + std::to_string(minimum) +
                             " is needed");
    else
        return value;
    return defaultValue;
}

std::string Arguments::text(const std::string& name, const std::string& defaultValue, const std::string& help)
{
    m_usage.push_back("--" + name + "=TEXT  " + help);
    return take(name).value_or(defaultValue);
}

void Arguments::check()
{
    for (const auto& [name, value] : m_given)
        m_problems.push_back("unknown option --" + name);
    if (m_problems.empty())
        return;
    for (const auto& problem : m_problems)
        std::fprintf(stderr, "%s: %s\n", m_program.c_str(), problem.c_str());
    std::fprintf(stderr, "usage: %s [--option=value ...]\n", m_program.c_str());
    for (const auto& option : m_usage)
        std::fprintf(stderr, "  %s\n", option.c_str());
    std::exit(2);
}

double median(std::vector<double> values)
{
    if (values.empty())
        throw std::invalid_argument("the median of no runs");
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

double medianOf(int runs, const std::function<double()>& run)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    return median(std::move(values));
}

std::pair<double, double> Comparison::ratioSpread() const
{
    if (ours.empty() || ours.size() != baseline.size())
        throw std::invalid_argument("the spread of no pairs of runs");
    double lowest = ours[0] / baseline[0], highest = lowest;
    for (size_t i = 1; i < ours.size(); ++i) {
        double ratio = ours[i] / baseline[i];
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
    }
    return {lowest, highest};
}

Comparison compare(int runs, const std::function<double()>& ours, const std::function<double()>& baseline,
                   double shortRun)
{
    if (runs < 1)
        throw std::invalid_argument("a comparison needs at least one round");
    Comparison c;
    auto timed = [](const std::function<double()>& run, std::vector<double>& into) {
        auto start = SteadyClock::now();
        into.push_back(run());
        return seconds(start);
    };
    for (int round = 0; round < runs; ++round) {
        // One statement each: the order of a function's arguments is unspecified.
        const bool oursFirst = round % 2 == 0;
        double first = oursFirst ? timed(ours, c.ours) : timed(baseline, c.baseline);
        double second = oursFirst ? timed(baseline, c.baseline) : timed(ours, c.ours);
        double longest = std::max(first, second);
        if (round == 0 && longest < shortRun)
            runs = std::max(runs, MinShortRuns);
    }
    return c;
}

namespace {

// Four significant digits in plain decimal notation (no exponent, no trailing zeros), so the
// line reads the same to a person and to a script.
std::string number(double value)
{
    if (!std::isfinite(value))
        return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
    int decimals = 0;
    if (value != 0)
        decimals = std::clamp(3 - int(std::floor(std::log10(std::fabs(value)))), 0, 6);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

} // namespace

std::string line(const Result& result)
{
    std::string out = "BENCH " + result.name + " ours=" + number(result.ours) + " " + result.baselineName +
                      "=" + number(result.baseline) + " ratio=" + number(result.ours / result.baseline) +
                      " unit=" + result.unit;
    if (result.peakRssMb)
        out += " peak_rss_mb=" + number(*result.peakRssMb);
    for (const auto& [name, value] : result.extras)
        out += " " + name + "=" + number(value);
    if (result.ratioSpread)
        out += " ratio_min=" + number(result.ratioSpread->first) +
               " ratio_max=" + number(result.ratioSpread->second);
    return out;
}

void report(const Result& result)
{
    std::printf("%s\n", line(result).c_str());
    std::fflush(stdout);
}

void report(Result result, const Comparison& comparison)
{
    result.ours = comparison.oursMedian();
    result.baseline = comparison.baselineMedian();
    result.ratioSpread = comparison.ratioSpread();
    report(result);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double statusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string text;
    while (std::getline(status, text))
        if (text.rfind(field, 0) == 0)
            return std::atof(text.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb()
{
    return statusMb("VmHWM:");
}

namespace {

// Resident pages without the file-backed and shared ones (/proc/self/statm), read without
// allocating; -1 when it cannot be read.
long anonymousPages()
{
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return -1;
    text[length] = 0;
    long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%ld %ld %ld", &size, &resident, &shared) != 3)
        return -1;
    return resident - shared;
}

double pagesMb(long pages)
{
    return double(pages) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

double anonymousMb()
{
    return pagesMb(anonymousPages());
}

AnonymousPeak::AnonymousPeak(std::chrono::microseconds period)
{
    ::malloc_trim(0);
    long start = anonymousPages();
    m_startMb = pagesMb(start);
    m_peakPages = start;
    m_sampler = std::thread([this, period] {
        while (!m_stop.load()) {
            long pages = anonymousPages();
            if (pages > m_peakPages.load())
                m_peakPages = pages;
            std::this_thread::sleep_for(period);
        }
    });
}

AnonymousPeak::~AnonymousPeak()
{
    peakMb();
}

double AnonymousPeak::peakMb()
{
    if (m_sampler.joinable()) {
        m_stop = true;
        m_sampler.join();
        long pages = anonymousPages();
        if (pages > m_peakPages.load())
            m_peakPages = pages;
    }
    return pagesMb(m_peakPages.load());
}

std::optional<std::string> scratchFolder(const std::string& name)
{
    return Foundation::makeTemporaryFolder("kelmora-bench-" + name);
}

uint64_t fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

std::optional<double> runProgram(const std::vector<std::string>& arguments, bool quiet)
{
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    auto start = SteadyClock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    double elapsed = seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return elapsed;
}

} // namespace Bench
