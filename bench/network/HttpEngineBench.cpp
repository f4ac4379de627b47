// Downloads a large body from a loopback server through the HTTP engine and, in the same
// run, with the curl command-line tool to /dev/null, and compares throughput. Peak memory
// is reported after a small and after the large download: it must not grow with the body.
#include "bench/common/BenchSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HTTPReadStream.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"
#include "testing/HttpServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("curl", "curl", "-s", "-o", "/dev/null", url.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t size = uint64_t(1) << 30;
    if (argc > 1)
        size = std::strtoull(argv[1], nullptr, 10) << 20;
    Sandbox::setHomeDirectory("/tmp/kelmora-bench-home");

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
    double ours = 1e9, theirs = 1e9;
    for (int i = 0; i < 3; ++i) {
        ours = std::min(ours, engineSeconds(large, size));
        theirs = std::min(theirs, curlSeconds(large));
    }
    double peakLarge = peakRssMb();
    double mb = double(size) / (1024.0 * 1024.0);
    std::printf("BENCH http_engine_download ours=%.1f curl=%.1f ratio=%.3f unit=MB/s peak_rss_mb=%.1f\n",
                mb / ours, mb / theirs, theirs / ours, peakLarge);
    std::printf("BENCH http_engine_memory ours=%.1f small_body=%.1f ratio=%.3f unit=MB peak_rss_mb=%.1f\n",
                peakLarge, peakSmall, peakLarge / peakSmall, peakLarge);
    return 0;
}
