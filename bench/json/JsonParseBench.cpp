// Parses one generated catalogue document (10,000 shows, about 5 MB) into a full tree with
// our JSON parser and with RapidJSON (DOM), nlohmann::json and simdjson (DOM), and prints one
// BENCH line per reference parser. A run is the median of at least 15 parses (--runs=N) and at
// least one second in a process of its own (this program, started again with --parser=NAME), so
// that each peak memory figure is that parser's own: the document plus the tree it builds. Ours
// and each reference parser take turns for 3 runs each (--rounds=N); the line gives the medians
// of the runs and the lowest and highest ratio of one pair (ratio_min, ratio_max).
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
#include <string>
#include <vector>

namespace {

using namespace Bench;

constexpr size_t kShowCount = 10000;
int kRuns = 15; // --runs=N

// Median time of one parse, over at least kRuns runs and at least one second. Only the parse
// is timed: `release` drops the previous tree before each run.
double medianSeconds(const std::function<void()>& parse, const std::function<void()>& release)
{
    parse();
    std::vector<double> times;
    auto start = SteadyClock::now();
    while (times.size() < size_t(kRuns) || seconds(start) < 1) {
        release();
        auto before = SteadyClock::now();
        parse();
        times.push_back(seconds(before));
    }
    release();
    return median(std::move(times));
}

// Runs one parser over the document; prints "<MB/s> <peak MB> <document bytes>" or fails.
int runParser(const std::string& name)
{
    // Freed memory stays with the process between runs, so every parser is measured in steady
    // state rather than on the kernel's page faults for memory handed back and taken again.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const std::string document = Bench::makeCatalogueDocument(kShowCount);
    size_t shows = 0;
    double elapsed = 0;
    if (name == "ours") {
        Foundation::Value tree;
        elapsed = medianSeconds(
            [&] {
                JsonParser parser;
                tree = parser.objectWithString(document);
                shows = tree.count();
            },
            [&] { tree = Foundation::Value(); });
    } else if (name == "rapidjson") {
        std::unique_ptr<rapidjson::Document> tree;
        elapsed = medianSeconds(
            [&] {
                tree = std::make_unique<rapidjson::Document>();
                tree->Parse(document.data(), document.size());
                shows = tree->HasParseError() ? 0 : tree->Size();
            },
            [&] { tree.reset(); });
    } else if (name == "nlohmann") {
        nlohmann::json tree;
        elapsed = medianSeconds(
            [&] {
                tree = nlohmann::json::parse(document);
                shows = tree.size();
            },
            [&] { tree = nlohmann::json(); });
    } else if (name == "simdjson") {
        // The parser keeps its buffers between documents, as simdjson is meant to be used.
        simdjson::padded_string padded(document);
        simdjson::dom::parser parser;
        elapsed = medianSeconds(
            [&] {
                simdjson::dom::element tree;
                shows = parser.parse(padded).get(tree) ? 0 : tree.get_array().size();
                benchmark::DoNotOptimize(tree);
            },
            [] {});
    } else {
        std::fprintf(stderr, "unknown parser %s\n", name.c_str());
        return 2;
    }
    if (shows != kShowCount) {
        std::fprintf(stderr, "%s parsed %zu shows instead of %zu\n", name.c_str(), shows, kShowCount);
        return 1;
    }
    std::printf("%.6g %.6g %zu\n", double(document.size()) / 1e6 / elapsed, peakRssMb(), document.size());
    return 0;
}

struct Measured {
    double mbPerSecond = 0;
    double peakMb = 0;
    size_t bytes = 0;
};

// Starts this program again for one parser and reads its result line.
bool measureInChild(const std::string& name, Measured& result)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::string parser = "--parser=" + name;
        std::string runs = "--runs=" + std::to_string(kRuns);
        execl("/proc/self/exe", "bench_json", parser.c_str(), runs.c_str(), static_cast<char*>(nullptr));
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
        return false;
    return std::sscanf(output.c_str(), "%lf %lf %zu", &result.mbPerSecond, &result.peakMb, &result.bytes) ==
           3;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    kRuns = arguments.runs(kRuns);
    const int rounds = int(arguments.integer(
        "rounds", 3, 1,
        "runs of ours and each reference parser, taking turns (each run in its own process)"));
    std::string parser =
        arguments.text("parser", "", "measure this parser alone (the program runs itself so)");
    arguments.check();
    if (!parser.empty())
        return runParser(parser);

    // Each pair of parsers takes turns, child by child, so that a busy moment of the machine
    // falls on both sides of a pair alike.
    auto measured = [](const char* name, Measured& into) {
        return [name, &into] {
            if (!measureInChild(name, into)) {
                std::fprintf(stderr, "json_parse: the %s run failed\n", name);
                std::exit(1);
            }
            return into.mbPerSecond;
        };
    };
    bool first = true;
    for (const char* name : {"rapidjson", "nlohmann", "simdjson"}) {
        Measured ours, other;
        Comparison comparison = compare(rounds, measured("ours", ours), measured(name, other));
        if (first)
            std::printf("json_parse: catalogue of %zu shows, %.2f MB, parsed into full trees\n", kShowCount,
                        double(ours.bytes) / 1e6);
        first = false;
        report({.name = "json_parse",
                .baselineName = name,
                .unit = "MB/s",
                .peakRssMb = ours.peakMb,
                .extras = {{std::string(name) + "_peak_rss_mb", other.peakMb}}},
               comparison);
    }
    return 0;
}
