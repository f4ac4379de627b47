// What every benchmark shares: its command line (--name=value options, --runs=N among them),
// its statistic (ours and the baseline run alternately, run by run, and the median of each
// side over N >= 3 runs, at least 7 when a run is shorter than a second), the one result line
// a script collects with the spread of the ratio, and the small measurements around them (time
// since a start, the process's memory, a scratch folder, a program run to the end).
//
// On a shared machine a figure drifts with whatever else runs; running the two sides in
// alternation puts each disturbance on both, and the spread (the lowest and the highest ratio
// of a single pair of runs) says how far a figure can be trusted.
//
//     Bench::Arguments arguments(argc, argv);
//     int runs = arguments.runs(3);
//     int64_t megabytes = arguments.integer("mb", 200, 8, "size of the file in MB");
//     arguments.check(); // refuses anything else, with the usage
//     ...
//     Bench::Comparison c = Bench::compare(runs, [&] { return mb / oursSeconds(); },
//                                                [&] { return mb / curlSeconds(); });
//     Bench::report({.name = "road_download", .baselineName = "curl", .unit = "MB/s", .peakRssMb = peak},
//                   c);
// prints
//     BENCH road_download ours=<value> curl=<value> ratio=<ours/baseline> unit=MB/s peak_rss_mb=<n>
//           ratio_min=<lowest ratio of a pair> ratio_max=<highest>
// (on one line).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

// The runs below this long are "short": a comparison of short runs takes at least
// MinShortRuns pairs, whatever --runs says.
inline constexpr double ShortRunSeconds = 1.0;
inline constexpr int MinShortRuns = 7;

// Ours and the baseline measured pair by pair: element i of each side came from the same
// round.
struct Comparison {
    std::vector<double> ours;
    std::vector<double> baseline;

    double oursMedian() const { return median(ours); }
    double baselineMedian() const { return median(baseline); }
    // The lowest and the highest ours[i] / baseline[i].
    std::pair<double, double> ratioSpread() const;
};

// Runs ours and the baseline alternately, `runs` rounds of one run each (the side that goes
// first alternates too, so neither always follows the other); when a run of the first round
// takes less than `shortRun` seconds, at least MinShortRuns rounds. Each function answers its
// run's figure (a time, a rate, ...). `runs` below 1 is refused.
Comparison compare(int runs, const std::function<double()>& ours, const std::function<double()>& baseline,
                   double shortRun = ShortRunSeconds);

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
    // The lowest and highest ratio of one pair of runs (Comparison::ratioSpread), when the
    // sides were run in pairs.
    std::optional<std::pair<double, double>> ratioSpread = {};
};

// BENCH <name> ours=<v> <baseline>=<v> ratio=<ours/baseline> unit=<unit> [peak_rss_mb=<n>] [extras]
//       [ratio_min=<v> ratio_max=<v>]
// (one line; the spread comes last, so the fields before it keep their places).
std::string line(const Result& result);
// Prints the line on standard output.
void report(const Result& result);
// The same with ours, the baseline and the spread from the comparison.
void report(Result result, const Comparison& comparison);

using SteadyClock = std::chrono::steady_clock;

inline double seconds(SteadyClock::time_point since)
{
    return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

// The processor time the calling thread has used so far, in seconds. A single-threaded step
// timed with it costs what it costs however busy the machine is: the time spent waiting for
// a processor while other programs run is not in it, where the steady clock counts it.
double threadCpuSeconds();
// The processor time all the process's threads have used so far, in seconds: for work handed
// from thread to thread (a request's own thread, the main thread, a server's), what the steady
// clock would count while the threads wait for a processor is left out here too.
double processCpuSeconds();

// The process's resident high-water mark since it started.
double peakRssMb();
// A line of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double statusMb(const char* field);
// The resident high-water mark, reset before a side runs and read after it.
void resetPeakMemory();
double peakMemoryMb();

// The process's anonymous resident memory (its heap, stacks and private mappings, without the
// pages of its program, libraries and files), in megabytes.
double anonymousMb();

// The highest anonymous resident memory while a side runs, sampled every `period` by a thread
// of its own from construction to peakMb(). Unlike the resident high-water mark it leaves out
// the pages of code and data files a side touches for the first time; it may miss a peak
// shorter than the period. The heap's free memory is given back to the system first
// (malloc_trim), so that a side grows the process by what it allocates rather than living off
// what the process freed before it.
class AnonymousPeak {
public:
    explicit AnonymousPeak(std::chrono::microseconds period = std::chrono::microseconds(500));
    ~AnonymousPeak();
    AnonymousPeak(const AnonymousPeak&) = delete;
    AnonymousPeak& operator=(const AnonymousPeak&) = delete;

    // What was resident when sampling began.
    double startMb() const { return m_startMb; }
    // Stops sampling (once) and answers the highest sample.
    double peakMb();

private:
    double m_startMb = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakPages{0};
    std::thread m_sampler;
};

// A new folder in the temporary folder named after the benchmark, removed when the benchmark
// exits; nothing when it cannot be made.
std::optional<std::string> scratchFolder(const std::string& name);

// The size of a file, 0 when there is none.
uint64_t fileSize(const std::string& path);

// Runs a program found on PATH with the arguments (its standard output to /dev/null when
// `quiet`) and waits for it; the seconds it took, or nothing when it did not exit with 0.
std::optional<double> runProgram(const std::vector<std::string>& arguments, bool quiet = false);

} // namespace Bench
