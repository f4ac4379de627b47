// The request library against the curl command-line tool, in the same run, on a loopback
// server: a large download to a file (1024 MB, --mb=N; the download-destination path, through
// the temporary file and the move into place) with its peak memory, and 200 small requests over
// one kept connection (one after another, as one curl process fetches a list of URLs). Medians
// of 3 runs each (--runs=N; at least 7 for the small requests, whose runs are short), with the
// spread of the ratio.
#include "bench/common/BenchSupport.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/HttpRequestDelegate.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"
#include "testing/HttpServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Foundation;

namespace {

using namespace Bench;

struct Waiter : HttpRequestDelegate {
    int finished = 0;
    int failed = 0;
    std::function<void()> next;
    void requestFinished(const std::shared_ptr<HttpRequest>&) override
    {
        ++finished;
        if (next)
            next();
    }
    void requestFailed(const std::shared_ptr<HttpRequest>& request) override
    {
        ++failed;
        std::fprintf(stderr, "request failed: %s\n", request->error()->localizedDescription().c_str());
    }
};

double ourDownloadSeconds(const std::string& url, const std::string& destination, uint64_t expected)
{
    ::unlink(destination.c_str());
    auto waiter = std::make_shared<Waiter>();
    auto request = HttpRequest::requestWithURL(*URL::fromString(url));
    request->setDelegate(waiter);
    request->setDownloadDestinationPath(destination);
    request->setTemporaryFileDownloadPath(destination + ".download");
    request->setTimeOutSeconds(60);
    auto start = std::chrono::steady_clock::now();
    request->startAsynchronous();
    RunLoop::main().runUntil([&] { return waiter->finished + waiter->failed > 0; }, std::chrono::minutes(10));
    double t = seconds(start);
    if (waiter->finished != 1 || fileSize(destination) != expected) {
        std::fprintf(stderr, "download through the request failed\n");
        std::exit(1);
    }
    return t;
}

// Runs curl with the arguments, its output to /dev/null; the seconds it took.
double curlSeconds(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "curl");
    auto elapsed = runProgram(arguments, true);
    if (!elapsed) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    return *elapsed;
}

double ourSmallRequestsSeconds(const std::vector<std::string>& urls)
{
    auto waiter = std::make_shared<Waiter>();
    size_t index = 0;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    auto startNext = [&] {
        if (index >= urls.size())
            return;
        auto request = HttpRequest::requestWithURL(*URL::fromString(urls[index++]));
        request->setDelegate(waiter);
        requests.push_back(request);
        request->startAsynchronous();
    };
    waiter->next = startNext;
    auto start = std::chrono::steady_clock::now();
    startNext();
    RunLoop::main().runUntil([&] { return waiter->finished + waiter->failed >= int(urls.size()); },
                             std::chrono::minutes(5));
    double t = seconds(start);
    if (waiter->finished != int(urls.size())) {
        std::fprintf(stderr, "small requests failed\n");
        std::exit(1);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const uint64_t size = uint64_t(arguments.integer("mb", 1024, 1, "size of the large download in MB"))
                          << 20;
    arguments.check();
    // The downloads go into the benchmark's own home, removed when it exits.
    std::string folder = Sandbox::libraryDirectory();

    Testing::HttpServer server;
    server.onPrefix("GET", "/bytes/", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        uint64_t n = std::strtoull(r.path.substr(7).c_str(), nullptr, 10);
        w.setGeneratedBody(n, [](uint64_t, char* out, size_t length) { std::memset(out, 'k', length); });
    });
    server.onPrefix("GET", "/small/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(512, 's'), "application/json");
    });
    if (!server.start())
        return 1;

    // Large download to a file.
    std::string small = server.url("/bytes/" + std::to_string(64ull << 20));
    std::string large = server.url("/bytes/" + std::to_string(size));
    std::string ourFile = folder + "/ours.bin";
    std::string curlFile = folder + "/curl.bin";
    ourDownloadSeconds(small, ourFile, 64ull << 20);
    double peakSmall = peakRssMb();
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(ourDownloadSeconds(large, ourFile, size));
        ::unlink(curlFile.c_str());
        theirs.push_back(curlSeconds({"-s", "-o", curlFile, large}));
        if (fileSize(curlFile) != size)
            return 1;
    }
    double peakLarge = peakRssMb();
    ::unlink(ourFile.c_str());
    ::unlink(curlFile.c_str());
    double mb = double(size) / (1024.0 * 1024.0);
    // Rates, each run paired with curl's run after it for the spread.
    Comparison rates;
    for (double seconds : ours)
        rates.ours.push_back(mb / seconds);
    for (double seconds : theirs)
        rates.baseline.push_back(mb / seconds);
    report({.name = "http_request_download_to_file",
            .baselineName = "curl",
            .unit = "MB/s",
            .peakRssMb = peakLarge},
           rates);
    report({.name = "http_request_download_memory",
            .ours = peakLarge,
            .baselineName = "small_body",
            .baseline = peakSmall,
            .unit = "MB",
            .peakRssMb = peakLarge});

    // 200 small requests over one kept connection.
    std::vector<std::string> urls;
    for (int i = 0; i < 200; ++i)
        urls.push_back(server.url("/small/" + std::to_string(i)));
    ourSmallRequestsSeconds(urls); // warm-up
    std::vector<std::string> curlArguments{"-s"};
    curlArguments.insert(curlArguments.end(), urls.begin(), urls.end());
    // Rates, the sides taking turns run by run, for the spread of the ratio.
    Comparison requestRates = compare(
        runs, [&] { return double(urls.size()) / ourSmallRequestsSeconds(urls); },
        [&] { return double(urls.size()) / curlSeconds(curlArguments); });
    report({.name = "http_request_200_keepalive", .baselineName = "curl", .unit = "requests/s"},
           requestRates);
    return 0;
}
