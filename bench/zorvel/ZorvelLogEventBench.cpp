// What one Zorvel::logEvent with five parameters costs the calling (main) thread, against one
// asynchronous dispatch of an empty block to a serial queue (the least any queued call can
// cost). A run makes 100,000 calls (--events=N) and answers the median time of one call; the
// queues are drained between runs, outside the timing. The collector is unreachable (a
// closed loopback port), so nothing is delivered and reports stay on disk.
//
// Memory: the agent keeps at most 1000 logged events and 100 event names per session, so its
// resident memory after many events is bounded by those limits and not by the event count.
// Before the timing, 100,000 events are logged in rounds the queue keeps up with; peak_rss_mb
// is the process's high-water mark over them, and a second 100,000 must leave it where it was
// (peak_rss_after_twice_the_events_mb). Prints:
//   BENCH zorvel_log_event ours=<ns> serial_async=<ns> ratio=<ours/baseline> unit=ns_per_call
//         peak_rss_mb=<n> rss_before_events_mb=<n> peak_rss_after_twice_the_events_mb=<n>
//         events=<n> ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A loopback port with nothing listening on it: bound, then closed.
int closedLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// The median of `calls` timings of `call`, in nanoseconds.
double medianCallNs(int64_t calls, const std::function<void()>& call)
{
    std::vector<double> times;
    times.reserve(size_t(calls));
    for (int64_t i = 0; i < calls; ++i) {
        auto start = Bench::SteadyClock::now();
        call();
        times.push_back(std::chrono::duration<double, std::nano>(Bench::SteadyClock::now() - start).count());
    }
    return Bench::median(std::move(times));
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    int64_t events = arguments.integer("events", 100000, 1, "calls in one run");
    arguments.check();
    auto scratch = Bench::scratchFolder("zorvel_log_event");
    int port = closedLoopbackPort();
    if (!scratch || port == 0) {
        std::fprintf(stderr, "cannot make a scratch folder or find a free port\n");
        return 1;
    }
    Foundation::Sandbox::setHomeDirectory(*scratch);
    ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
    Zorvel::setServerURL("http://127.0.0.1:" + std::to_string(port) + "/aas.do");
    Zorvel::setAppVersion("1.0");
    Zorvel::startSession("ABCDEFGHIJ0123456789");

    const Foundation::Dictionary parameters{{"device", "iPad3,1"},
                                            {"ads_status", "banner shown"},
                                            {"screen", "catalogue"},
                                            {"network", "wifi"},
                                            {"slot", "top"}};
    auto agentQueue = ZorvelImpl::instance()->queue();
    auto logOne = [&] { Zorvel::logEvent("ads", parameters, true); };

    // Memory first: the events go out in rounds of 1000 that the queue takes in before the next,
    // as an application's events do, so what stays resident is the agent's own state.
    auto logPaced = [&](int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            logOne();
            if (i % 1000 == 999)
                agentQueue->sync([] {});
        }
        agentQueue->sync([] {});
    };
    double rssBefore = Bench::statusMb("VmRSS:");
    Bench::resetPeakMemory();
    logPaced(events);
    double peakAfterEvents = Bench::peakMemoryMb();
    logPaced(events);
    double peakAfterTwice = Bench::peakMemoryMb();

    // Then the caller's cost, ours and the baseline in turns; each run drains its queue after
    // the timing.
    auto serial = Dispatch::Queue::createSerial("bench.serial");
    Bench::Comparison comparison = Bench::compare(
        runs,
        [&] {
            double ns = medianCallNs(events, logOne);
            agentQueue->sync([] {});
            return ns;
        },
        [&] {
            double ns = medianCallNs(events, [&] { serial->async([] {}); });
            serial->sync([] {});
            return ns;
        });
    Bench::report({.name = "zorvel_log_event",
                   .baselineName = "serial_async",
                   .unit = "ns_per_call",
                   .peakRssMb = peakAfterEvents,
                   .extras = {{"rss_before_events_mb", rssBefore},
                              {"peak_rss_after_twice_the_events_mb", peakAfterTwice},
                              {"events", double(events)}}},
                  comparison);
    return 0;
}
