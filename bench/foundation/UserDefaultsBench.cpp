// User defaults holding a settings document's worth of keys (100,000; --keys=N), then rounds
// that each change a few of them (3; --changes=N) and call synchronize, as an update does
// between its steps. The baseline keeps the same values in a dictionary and, every round,
// encodes it whole as a binary property list and writes it atomically (what each synchronize
// cost when every write serialised the whole store). A last pair of rounds sets values the
// keys already hold. Figures are the process's CPU time per round (user + system), the median
// of 21 rounds (--runs=N, at least 3). Prints:
//   BENCH userdefaults_synchronize ours=<ms> whole_store=<ms> ratio=<ours/whole> unit=ms_cpu
//   BENCH userdefaults_synchronize_unchanged ours=<ms> whole_store=<ms> ratio=<ours/whole> unit=ms_cpu
#include "bench/common/BenchSupport.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Foundation::Dictionary;
using Foundation::Value;

int kKeys = 100000; // --keys=N
int kChanges = 3;   // --changes=N
int kRounds = 21;   // --runs=N

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Median CPU milliseconds of one round.
double medianCpuMs(const std::function<void(int round)>& round)
{
    int r = 0;
    return Bench::medianOf(kRounds, [&] {
        double before = cpuSeconds();
        round(r++);
        return (cpuSeconds() - before) * 1e3;
    });
}

std::string key(int i)
{
    return "setting." + std::to_string(i);
}

// A value of the kinds a settings document holds.
Value valueFor(int i, int round)
{
    switch (i % 4) {
    case 0:
        return Value(i + round);
    case 1:
        return Value("http://127.0.0.1/item/" + std::to_string(i + round));
    case 2:
        return Value(i % 8 == 2);
    default:
        return Value(Foundation::Array{Value(i), Value("серия " + std::to_string(round))});
    }
}

// The keys a round changes: spread over the store, different each round.
std::vector<int> changedKeys(int round)
{
    std::vector<int> keys;
    for (int c = 0; c < kChanges; ++c)
        keys.push_back(int((uint64_t(round) * 7919 + uint64_t(c) * 104729) % uint64_t(kKeys)));
    return keys;
}

void print(const char* name, double ours, double whole)
{
    Bench::report(
        {.name = name, .ours = ours, .baselineName = "whole_store", .baseline = whole, .unit = "ms_cpu"});
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    kRounds = arguments.runs(kRounds);
    kKeys = int(arguments.integer("keys", kKeys, 1, "keys the store holds"));
    kChanges = int(arguments.integer("changes", kChanges, 1, "keys each round changes"));
    arguments.check();
    auto scratch = Bench::scratchFolder("userdefaults");
    if (!scratch) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    Foundation::Sandbox::setHomeDirectory(*scratch);

    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    Dictionary whole;
    for (int i = 0; i < kKeys; ++i) {
        defaults->setObject(valueFor(i, 0), key(i));
        whole.set(key(i), valueFor(i, 0));
    }
    if (!defaults->synchronize()) {
        std::fprintf(stderr, "synchronize failed\n");
        return 1;
    }
    const std::string wholePath = *scratch + "/whole.plist";
    auto writeWhole = [&] {
        auto bytes = Foundation::PropertyList::toData(Value(whole), Foundation::PropertyList::Format::Binary);
        if (!bytes || !bytes->writeToFile(wholePath, true))
            std::abort();
    };

    double ours = medianCpuMs([&](int round) {
        for (int i : changedKeys(round))
            defaults->setObject(valueFor(i, round + 1), key(i));
        if (!defaults->synchronize())
            std::abort();
    });
    double baseline = medianCpuMs([&](int round) {
        for (int i : changedKeys(round))
            whole.set(key(i), valueFor(i, round + 1));
        writeWhole();
    });
    print("userdefaults_synchronize", ours, baseline);

    // The same values set again: nothing changed since the last write.
    double oursUnchanged = medianCpuMs([&](int) {
        for (int i : changedKeys(kRounds - 1))
            defaults->setObject(valueFor(i, kRounds), key(i));
        if (!defaults->synchronize())
            std::abort();
    });
    double baselineUnchanged = medianCpuMs([&](int) {
        for (int i : changedKeys(kRounds - 1))
            whole.set(key(i), valueFor(i, kRounds));
        writeWhole();
    });
    print("userdefaults_synchronize_unchanged", oursUnchanged, baselineUnchanged);
    std::filesystem::remove_all(*scratch);
    return 0;
}
