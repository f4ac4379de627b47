// What every benchmark shares: its command line (--name=value options, --runs=N among them),
// its statistic (the median of N >= 3 runs), the one result line a script collects, and the
// small measurements around them (time since a start, the process's memory, a scratch folder,
// a program run to the end).
//
//     Bench::Arguments arguments(argc, argv);
//     int runs = arguments.runs(3);
//     int64_t megabytes = arguments.integer("mb", 200, 8, "size of the file in MB");
//     arguments.check(); // refuses anything else, with the usage
//     ...
//     Bench::report({.name = "road_download", .ours = ..., .baselineName = "curl", .baseline = ...,
//                    .unit = "MB/s", .peakRssMb = peak});
// prints
//     BENCH road_download ours=<value> curl=<value> ratio=<ours/baseline> unit=MB/s peak_rss_mb=<n>
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

// The options of a benchmark's command line. Each option is asked for once, with its default;
// check() then refuses what no option asked for and every bad value, printing why and the
// usage, and ends the process with status 2.
class Arguments {
public:
    Arguments(int argc, char** argv);

    // --runs=N: how many runs the median is taken over; fewer than 3 is refused.
    int runs(int defaultRuns);
    // --name=N: a whole number of at least `minimum`.
    int64_t integer(const std::string& name, int64_t defaultValue, int64_t minimum, const std::string& help);
    // --name=TEXT.
    std::string text(const std::string& name, const std::string& defaultValue, const std::string& help);
    void check();

    const std::string& program() const { return m_program; }

private:
    std::optional<std::string> take(const std::string& name);

    std::string m_program;
    std::vector<std::pair<std::string, std::string>> m_given;
    std::vector<std::string> m_usage;
    std::vector<std::string> m_problems;
};

// The median (the mean of the middle two for an even count); refuses an empty list.
double median(std::vector<double> values);

// Runs `run` `runs` times; the median of what it answered.
double medianOf(int runs, const std::function<double()>& run);

// One comparison: ours and the baseline measured in the same run, in the same unit.
struct Result {
    std::string name = {};
    double ours = 0;
    std::string baselineName = {};
    double baseline = 0;
    std::string unit = {};
    std::optional<double> peakRssMb = {};
    // Further figures appended as name=value (another side's memory, say).
    std::vector<std::pair<std::string, double>> extras = {};
};

// BENCH <name> ours=<v> <baseline>=<v> ratio=<ours/baseline> unit=<unit> [peak_rss_mb=<n>] [extras]
std::string line(const Result& result);
// Prints the line on standard output.
void report(const Result& result);

using SteadyClock = std::chrono::steady_clock;

inline double seconds(SteadyClock::time_point since)
{
    return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

// The process's resident high-water mark since it started.
double peakRssMb();
// A line of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double statusMb(const char* field);
// The resident high-water mark, reset before a side runs and read after it.
void resetPeakMemory();
double peakMemoryMb();

// A new folder under /tmp named after the benchmark; nothing when it cannot be made.
std::optional<std::string> scratchFolder(const std::string& name);

// The size of a file, 0 when there is none.
uint64_t fileSize(const std::string& path);

// Runs a program found on PATH with the arguments (its standard output to /dev/null when
// `quiet`) and waits for it; the seconds it took, or nothing when it did not exit with 0.
std::optional<double> runProgram(const std::vector<std::string>& arguments, bool quiet = false);

} // namespace Bench
