#include "bench/common/BenchSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Parses a command line of a benchmark that asks for --runs (default 3) and --mb (at least 8,
// default 200), then checks it; the process ends with 2 on a refusal.
void parse(std::vector<std::string> words, int& runs, int64_t& megabytes)
{
    words.insert(words.begin(), "bench_x");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    Bench::Arguments arguments(int(argv.size()), argv.data());
    runs = arguments.runs(3);
    megabytes = arguments.integer("mb", 200, 8, "size");
    arguments.check();
}

TEST(BenchArguments, TakesOptionsAndDefaults)
{
    int runs = 0;
    int64_t megabytes = 0;
    parse({}, runs, megabytes);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(megabytes, 200);
    parse({"--mb=50", "--runs=7"}, runs, megabytes);
    EXPECT_EQ(runs, 7);
    EXPECT_EQ(megabytes, 50);
}

// Fewer than three runs has no useful median (none has none at all); every refusal names its
// reason and ends the process with the usage error status.
TEST(BenchArguments, RefusesWhatHasNoMeaning)
{
    struct Case {
        std::vector<std::string> words;
        const char* reason;
    };
    const Case cases[] = {
        {{"--runs=0"}, "--runs=0: at least 3"},
        {{"--runs=2"}, "--runs=2: at least 3"},
        {{"--runs=-5"}, "at least 3"},
        {{"--runs=three"}, "not a whole number"},
        {{"--mb=4"}, "--mb=4: at least 8"},
        {{"--mb=12x"}, "not a whole number"},
        {{"--shows=10"}, "unknown option --shows"},
        {{"50"}, "unexpected argument 50"},
    };
    for (const auto& c : cases) {
        int runs = 0;
        int64_t megabytes = 0;
        EXPECT_EXIT(parse(c.words, runs, megabytes), testing::ExitedWithCode(2), c.reason) << c.words[0];
    }
}

TEST(BenchMedian, OfOddAndEvenCountsAndOfNothing)
{
    EXPECT_DOUBLE_EQ(Bench::median({5, 1, 3}), 3);
    EXPECT_DOUBLE_EQ(Bench::median({4, 1, 3, 10}), 3.5);
    EXPECT_THROW(Bench::median({}), std::invalid_argument);
    int calls = 0;
    EXPECT_DOUBLE_EQ(Bench::medianOf(5, [&] { return double(++calls % 3); }), 1);
    EXPECT_EQ(calls, 5);
}

// The sides take turns run by run, the one going first alternating; a pair's figures come from
// one round. Short runs get at least seven rounds, long ones exactly what was asked.
TEST(BenchCompare, InterleavesTheSidesAndTakesMoreRoundsOfShortRuns)
{
    struct Case {
        int runs;
        double shortRun; // seconds
        int sleepMs;     // each run
        size_t rounds;
    };
    const Case cases[] = {
        {3, Bench::ShortRunSeconds, 0, 7},
        {9, Bench::ShortRunSeconds, 0, 9},
        {3, 0.005, 10, 3},
    };
    for (const Case& c : cases) {
        std::string order;
        auto side = [&](char name) {
            return [&, name] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.sleepMs));
                order += name;
                return double((order.size() - 1) / 2 * 10 + (name == 'o' ? 2 : 1));
            };
        };
        Bench::Comparison comparison = Bench::compare(c.runs, side('o'), side('b'), c.shortRun);
        ASSERT_EQ(comparison.ours.size(), c.rounds) << c.runs;
        ASSERT_EQ(comparison.baseline.size(), c.rounds);
        std::string expected;
        for (size_t i = 0; i < c.rounds; ++i) {
            expected += i % 2 ? "bo" : "ob";
            // The figure encodes the round it ran in: both sides of pair i ran in round i.
            EXPECT_EQ(int(comparison.ours[i]) / 10, int(comparison.baseline[i]) / 10) << i;
        }
        EXPECT_EQ(order, expected);
    }
    EXPECT_THROW(Bench::compare(
                     0, [] { return 1.0; }, [] { return 1.0; }),
                 std::invalid_argument);
}

// The line carries the medians, their ratio and the lowest and highest ratio of one pair, last.
TEST(BenchCompare, ReportsTheMediansAndTheSpreadOfThePairsRatios)
{
    Bench::Comparison comparison{.ours = {2, 9, 4, 3}, .baseline = {1, 3, 1, 1}};
    EXPECT_EQ(comparison.ratioSpread(), (std::pair<double, double>{2, 4}));
    EXPECT_DOUBLE_EQ(comparison.oursMedian(), 3.5);
    EXPECT_DOUBLE_EQ(comparison.baselineMedian(), 1);
    testing::internal::CaptureStdout();
    Bench::report({.name = "x", .baselineName = "b", .unit = "ms", .peakRssMb = 10, .extras = {{"e", 1}}},
                  comparison);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BENCH x ours=3.5 b=1 ratio=3.5 unit=ms peak_rss_mb=10 e=1 ratio_min=2 ratio_max=4\n");
    EXPECT_THROW((Bench::Comparison{.ours = {1}, .baseline = {}}.ratioSpread()), std::invalid_argument);
}

// The line scripts collect: the ratio is ours over the baseline, figures in plain decimals.
TEST(BenchLine, ReadsAsScriptsExpect)
{
    EXPECT_EQ(Bench::line({.name = "road_download",
                           .ours = 889.04,
                           .baselineName = "curl",
                           .baseline = 748.9,
                           .unit = "MB/s",
                           .peakRssMb = 41.0}),
              "BENCH road_download ours=889 curl=748.9 ratio=1.187 unit=MB/s peak_rss_mb=41");
    EXPECT_EQ(Bench::line({.name = "json_parse",
                           .ours = 0.081,
                           .baselineName = "rapidjson",
                           .baseline = 0.0000004,
                           .unit = "s",
                           .extras = {{"rapidjson_peak_rss_mb", 18.25}}}),
              "BENCH json_parse ours=0.081 rapidjson=0 ratio=202500 unit=s rapidjson_peak_rss_mb=18.25");
    EXPECT_EQ(Bench::line({.name = "x", .ours = 0, .baselineName = "b", .baseline = 12345.6, .unit = "ms"}),
              "BENCH x ours=0 b=12346 ratio=0 unit=ms");
}

} // namespace
