#include "bench/common/BenchSupport.h"

#include <gtest/gtest.h>

#include <string>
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
