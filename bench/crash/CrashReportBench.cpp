// A live crash report of a process with 20 other threads (--threads=N) and its loaded images,
// asked of the crash reporter as the analytics agent asks for one: the writer prepared, the
// image list brought up to date, every thread parked and walked, every frame named, the images
// listed, the temporary file written through the 64 KiB-limited buffered file, read back and
// deleted, and the bytes then decoded into the report model. The baseline
// writes the same number of bytes to a file with plain write(2) calls of 256 bytes. The figure
// that matters is ours on its own: a report must take far less than a second, so it never
// outlives a watchdog. Median of 7 runs (--runs=N). Prints:
//   BENCH zvcrash_live_report ours=<ms> plain_write=<ms> ratio=<ours/plain> unit=ms report_bytes=<n>
#include "bench/common/BenchSupport.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Sandbox.h"
#include "sdk/zorvel/crash/ZorvelCrashReport.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Keeps a thread busy a few frames deep, as a worker would be.
__attribute__((noinline)) void busy(std::atomic<bool>* stop, int depth)
{
    if (depth > 0) {
        busy(stop, depth - 1);
        asm volatile("");
        return;
    }
    while (!stop->load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    auto threadCount = int(arguments.integer("threads", 20, 1, "threads besides the reporting one"));
    arguments.check();
    auto folder = Bench::scratchFolder("zvcrash");
    if (!folder)
        return 1;
    Foundation::Sandbox::setHomeDirectory(*folder + "/home");
    std::string plainPath = *folder + "/plain";

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&stop, i] { busy(&stop, 5 + i % 10); });

    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.bench", "1.0");

    uint64_t reportBytes = 0;
    double ours = Bench::medianOf(runs, [&] {
        auto start = Bench::SteadyClock::now();
        std::optional<Foundation::Data> bytes = reporter->generateLiveReport();
        auto report = bytes ? ZorvelCrashReport::initWithData(*bytes, nullptr) : nullptr;
        if (!report) {
            std::fprintf(stderr, "the live report failed or did not decode\n");
            std::exit(1);
        }
        reportBytes = bytes->length();
        return Bench::seconds(start) * 1000;
    });

    std::vector<uint8_t> chunk(256, 'x');
    double plain = Bench::medianOf(runs, [&] {
        auto start = Bench::SteadyClock::now();
        int fd = ::open(plainPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        for (uint64_t written = 0; written < reportBytes; written += chunk.size())
            if (::write(fd, chunk.data(), std::min<uint64_t>(chunk.size(), reportBytes - written)) < 0)
                break;
        ::close(fd);
        return Bench::seconds(start) * 1000;
    });

    stop = true;
    for (auto& thread : threads)
        thread.join();
    Bench::report({.name = "zvcrash_live_report",
                   .ours = ours,
                   .baselineName = "plain_write",
                   .baseline = plain,
                   .unit = "ms",
                   .extras = {{"report_bytes", double(reportBytes)}}});
    return 0;
}
