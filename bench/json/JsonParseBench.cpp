// Parses one generated catalogue document (10,000 shows, about 5 MB) into a full tree with
// our JSON parser and with RapidJSON (DOM), nlohmann::json and simdjson (DOM), and prints one
// BENCH line per reference parser.
//
// Speed: a round is a process of its own (this program, started again with --pair=NAME) that
// parses with ours and with the reference parser in turns, parse by parse, at least --runs=N
// times each and for at least one second, and answers the median MB/s of each side; a parse
// is timed in the thread's processor time. The processors of the shared machine this runs on
// differ in speed from moment to moment by up to a factor of two (another guest's work on the
// same core), so two sides measured in two processes one after the other compared the
// processors they landed on as much as the parsers; taking turns parse by parse puts each
// moment's speed on both sides. The line gives the medians over --rounds=N rounds and the
// lowest and highest ratio of one round (ratio_min, ratio_max).
//
// Memory: each parser also runs alone in a process of its own (--memory=NAME), so that each
// peak memory figure is that parser's own: the document plus the tree it builds.
#include "bench/common/BenchSupport.h"
#include "bench/json/CatalogueDocument.h"

#include "libs/json/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Bench;

constexpr size_t kShowCount = 10000;
int kRuns = 15; // --runs=N

// One parser over the document: `parse` builds its tree (the tree before it dropped first,
// untimed, by `release`) and answers the shows it found.
struct Side {
    std::function<size_t()> parse;
    std::function<void()> release;
};

// The trees and buffers of the parsers a process uses, made once per process.
struct Parsers {
    explicit Parsers(const std::string& document) : document(document) {}

    // Nothing for an unknown name.
    std::optional<Side> side(const std::string& name)
    {
        if (name == "ours")
            return Side{[this] {
                            JsonParser parser;
                            ours = parser.objectWithString(document);
                            return ours.count();
                        },
                        [this] { ours = Foundation::Value(); }};
        if (name == "rapidjson")
            return Side{[this] {
                            rapid = std::make_unique<rapidjson::Document>();
                            rapid->Parse(document.data(), document.size());
                            return rapid->HasParseError() ? size_t(0) : size_t(rapid->Size());
                        },
                        [this] { rapid.reset(); }};
        if (name == "nlohmann")
            return Side{[this] {
                            nlohmannTree = nlohmann::json::parse(document);
                            return nlohmannTree.size();
                        },
                        [this] { nlohmannTree = nlohmann::json(); }};
        // The parser keeps its buffers between documents, as simdjson is meant to be used.
        if (name == "simdjson") {
            // Only a process that uses simdjson holds the padded copy of the document.
            padded = std::make_unique<simdjson::padded_string>(document);
            return Side{[this] {
                            simdjson::dom::element tree;
                            size_t shows = simd.parse(*padded).get(tree) ? 0 : tree.get_array().size();
                            benchmark::DoNotOptimize(tree);
                            return shows;
                        },
                        [] {}};
        }
        return std::nullopt;
    }

    const std::string& document;
    Foundation::Value ours;
    std::unique_ptr<rapidjson::Document> rapid;
    nlohmann::json nlohmannTree;
    std::unique_ptr<simdjson::padded_string> padded;
    simdjson::dom::parser simd;
};

// Freed memory stays with the process between runs, so every parser is measured in steady
// state rather than on the kernel's page faults for memory handed back and taken again.
void keepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

bool parsedAll(const std::string& name, size_t shows)
{
    if (shows == kShowCount)
        return true;
    std::fprintf(stderr, "%s parsed %zu shows instead of %zu\n", name.c_str(), shows, kShowCount);
    return false;
}

// Ours and `name` in turns, parse by parse: prints "<ours MB/s> <their MB/s>" or fails.
int runPair(const std::string& name)
{
    keepFreedMemory();
    const std::string document = Bench::makeCatalogueDocument(kShowCount);
    Parsers parsers(document);
    std::optional<Side> ours = parsers.side("ours");
    std::optional<Side> other = parsers.side(name);
    if (!other) {
        std::fprintf(stderr, "unknown parser %s\n", name.c_str());
        return 2;
    }
    if (!parsedAll("ours", ours->parse()) || !parsedAll(name, other->parse()))
        return 1;
    std::vector<double> oursTimes, otherTimes;
    auto timed = [](Side& side, std::vector<double>& into) {
        side.release();
        double before = threadCpuSeconds();
        size_t shows = side.parse();
        into.push_back(threadCpuSeconds() - before);
        return shows;
    };
    auto start = SteadyClock::now();
    while (oursTimes.size() < size_t(kRuns) || seconds(start) < 1) {
        // One statement each, the side that goes first changing every time.
        const bool oursFirst = oursTimes.size() % 2 == 0;
        size_t first = oursFirst ? timed(*ours, oursTimes) : timed(*other, otherTimes);
        size_t second = oursFirst ? timed(*other, otherTimes) : timed(*ours, oursTimes);
        if (first != kShowCount || second != kShowCount)
            return 1;
    }
    const double megabytes = double(document.size()) / 1e6;
    std::printf("%.6g %.6g\n", megabytes / median(std::move(oursTimes)),
                megabytes / median(std::move(otherTimes)));
    return 0;
}

// One parser alone: prints "<peak MB> <document bytes>" or fails.
int runMemory(const std::string& name)
{
    keepFreedMemory();
    const std::string document = Bench::makeCatalogueDocument(kShowCount);
    Parsers parsers(document);
    std::optional<Side> side = parsers.side(name);
    if (!side) {
        std::fprintf(stderr, "unknown parser %s\n", name.c_str());
        return 2;
    }
    // The second parse builds its tree where the first one's was.
    for (int i = 0; i < 2; ++i) {
        side->release();
        if (!parsedAll(name, side->parse()))
            return 1;
    }
    std::printf("%.6g %zu\n", peakRssMb(), document.size());
    return 0;
}

// Starts this program again with `option` and answers its output, or nothing when it failed.
std::optional<std::string> runChild(const std::string& option)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::string runs = "--runs=" + std::to_string(kRuns);
        execl("/proc/self/exe", "bench_json", option.c_str(), runs.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

[[noreturn]] void failed(const std::string& what)
{
    std::fprintf(stderr, "json_parse: the %s run failed\n", what.c_str());
    std::exit(1);
}

struct Memory {
    double peakMb = 0;
    size_t bytes = 0;
};

Memory measureMemory(const std::string& name)
{
    Memory memory;
    std::optional<std::string> output = runChild("--memory=" + name);
    if (!output || std::sscanf(output->c_str(), "%lf %zu", &memory.peakMb, &memory.bytes) != 2)
        failed(name + " memory");
    return memory;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    kRuns = arguments.runs(kRuns);
    const int rounds = int(arguments.integer(
        "rounds", 3, 1, "rounds of ours and each reference parser in turns (each round in its own process)"));
    std::string pair =
        arguments.text("pair", "", "parse with ours and this parser in turns (the program runs itself so)");
    std::string memory =
        arguments.text("memory", "", "measure this parser's memory alone (the program runs itself so)");
    arguments.check();
    if (!pair.empty())
        return runPair(pair);
    if (!memory.empty())
        return runMemory(memory);

    const Memory ours = measureMemory("ours");
    std::printf("json_parse: catalogue of %zu shows, %.2f MB, parsed into full trees\n", kShowCount,
                double(ours.bytes) / 1e6);
    for (const char* name : {"rapidjson", "nlohmann", "simdjson"}) {
        Comparison comparison;
        for (int round = 0; round < rounds; ++round) {
            std::optional<std::string> output = runChild(std::string("--pair=") + name);
            double oursRate = 0, otherRate = 0;
            if (!output || std::sscanf(output->c_str(), "%lf %lf", &oursRate, &otherRate) != 2)
                failed(name);
            comparison.ours.push_back(oursRate);
            comparison.baseline.push_back(otherRate);
        }
        const Memory other = measureMemory(name);
        report({.name = "json_parse",
                .baselineName = name,
                .unit = "MB/s",
                .peakRssMb = ours.peakMb,
                .extras = {{std::string(name) + "_peak_rss_mb", other.peakMb}}},
               comparison);
    }
    return 0;
}
