// Downloads a large body (1024 MB; --mb=N) from a loopback server through the HTTP engine and,
// in the same run, with the curl command-line tool to /dev/null, and compares throughput, the
// median of 3 runs each (--runs=N), the two taking turns. Peak memory is reported after a small and after the
// large download: it must not grow with the body.
#include "bench/common/BenchSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPReadStream.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"
#include "testing/HttpServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Foundation;
using namespace CFNetwork;

namespace {

using namespace Bench;

struct Sink : StreamDelegate {
    uint64_t bytes = 0;
    bool finished = false;
    bool failed = false;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 20);
    void stream(Stream& s, StreamEvent e) override
    {
        auto& rs = static_cast<HTTPReadStream&>(s);
        if (e == StreamEvent::HasBytesAvailable) {
            while (rs.hasBytesAvailable()) {
                int64_t n = rs.read(buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                bytes += uint64_t(n);
            }
        } else if (e == StreamEvent::EndEncountered) {
            finished = true;
        } else if (e == StreamEvent::ErrorOccurred) {
            failed = finished = true;
        }
    }
};

double engineSeconds(const std::string& url, uint64_t expected)
{
    auto sink = std::make_shared<Sink>();
    auto stream =
        HTTPReadStream::createForHTTPRequest(HTTPMessage::createRequest("GET", *URL::fromString(url)));
    stream->setDelegate(sink);
    stream->scheduleInRunLoop(RunLoop::main(), DefaultRunLoopMode);
    auto start = std::chrono::steady_clock::now();
    stream->open();
    RunLoop::main().runUntil([&] { return sink->finished; }, std::chrono::minutes(10));
    double t = seconds(start);
    stream->close();
    if (sink->failed || sink->bytes != expected) {
        std::fprintf(stderr, "engine download failed (%llu bytes)\n", (unsigned long long)sink->bytes);
        std::exit(1);
    }
    return t;
}

double curlSeconds(const std::string& url)
{
    auto elapsed = runProgram({"curl", "-s", "-o", "/dev/null", url});
    if (!elapsed) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    return *elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const uint64_t size = uint64_t(arguments.integer("mb", 1024, 1, "size of the large body in MB")) << 20;
    arguments.check();

    // A body of constant bytes costs the server nothing to produce.
    Testing::HttpServer server;
    server.onPrefix("GET", "/bytes/", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        uint64_t n = std::strtoull(r.path.substr(7).c_str(), nullptr, 10);
        w.setGeneratedBody(n, [](uint64_t, char* out, size_t length) { std::memset(out, 'k', length); });
    });
    if (!server.start())
        return 1;
    std::string small = server.url("/bytes/" + std::to_string(64ull << 20));
    std::string large = server.url("/bytes/" + std::to_string(size));

    engineSeconds(small, 64ull << 20);
    double peakSmall = peakRssMb();
    double mb = double(size) / (1024.0 * 1024.0);
    Comparison download = compare(
        runs, [&] { return mb / engineSeconds(large, size); }, [&] { return mb / curlSeconds(large); });
    double peakLarge = peakRssMb();
    report({.name = "http_engine_download", .baselineName = "curl", .unit = "MB/s", .peakRssMb = peakLarge},
           download);
    report({.name = "http_engine_memory",
            .ours = peakLarge,
            .baselineName = "small_body",
            .baseline = peakSmall,
            .unit = "MB",
            .peakRssMb = peakLarge});
    return 0;
}
