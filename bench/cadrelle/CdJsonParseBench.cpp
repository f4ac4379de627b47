// Parses the demo's show list ("tv_lite.json" of a catalogue of 10,000 shows, --shows=N) into
// a full tree with the rich-media SDK's codec (CdJSON, as the application core reads its
// documents), and in the same run with the application's own JSON parser and with RapidJSON
// (DOM). A run is the median of 5 parses (only the parse is timed, in the thread's processor
// time, so that other programs on a shared machine do not count: the tree is dropped between
// parses, and freed memory stays with the process); ours and each baseline take turns run by run.
// Prints:
//   BENCH cdjson_parse ours=<MB/s> rapidjson=<MB/s> ratio=<ours/rapidjson> unit=MB/s   (goal: ratio >= 0.5)
//   BENCH cdjson_parse ours=<MB/s> json=<MB/s> ratio=<ours/json> unit=MB/s
#include "bench/common/BenchSupport.h"
#include "demo/Catalogue.h"
#include "demo/Documents.h"
#include "libs/json/JsonParser.h"
#include "sdk/cadrelle/CdJSON.h"

#include <rapidjson/document.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Bench;

constexpr int kParsesPerRun = 5;

// MB/s of one run: the median of kParsesPerRun parses. `parse` keeps its tree and answers the
// shows it found; `release` drops the tree, untimed, before the next parse.
double megabytesPerSecond(const std::string& document, size_t shows, const std::function<size_t()>& parse,
                          const std::function<void()>& release, const char* name)
{
    std::vector<double> times;
    for (int i = 0; i < kParsesPerRun; ++i) {
        double start = threadCpuSeconds();
        size_t found = parse();
        times.push_back(threadCpuSeconds() - start);
        release();
        if (found != shows) {
            std::fprintf(stderr, "cdjson_parse: %s found %zu shows instead of %zu\n", name, found, shows);
            std::exit(1);
        }
    }
    return double(document.size()) / 1e6 / median(std::move(times));
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process between parses, so every parser is measured in steady
    // state rather than on the kernel's page faults for memory handed back and taken again.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    Arguments arguments(argc, argv);
    int runs = arguments.runs(3);
    int showCount = int(arguments.integer("shows", 10000, 1, "shows in the demo's catalogue"));
    arguments.check();

    // Only the document stays: the catalogue it is made from is the demo server's, which never
    // lives in the application's process, and its objects held alive would leave every parse a
    // heap the application does not have.
    const std::string document = [&] {
        Demo::Catalogue::Parameters parameters;
        parameters.showCount = showCount;
        Demo::Catalogue catalogue(parameters);
        return Demo::Documents::showList(catalogue, "http://127.0.0.1:8080");
    }();
    const size_t shows = size_t(showCount);
    std::printf("cdjson_parse: the demo's tv_lite.json of %d shows, %.2f MB, parsed into full trees\n",
                showCount, double(document.size()) / 1e6);

    Foundation::Value tree;
    auto releaseTree = [&] { tree = Foundation::Value(); };
    auto ours = [&] {
        return megabytesPerSecond(
            document, shows,
            [&] {
                CdJSON json;
                tree = json.objectWithString(document);
                return tree.count();
            },
            releaseTree, "CdJSON");
    };
    auto application = [&] {
        return megabytesPerSecond(
            document, shows,
            [&] {
                JsonParser parser;
                tree = parser.objectWithString(document);
                return tree.count();
            },
            releaseTree, "JsonParser");
    };
    std::unique_ptr<rapidjson::Document> rapidTree;
    auto rapidjson = [&] {
        return megabytesPerSecond(
            document, shows,
            [&] {
                rapidTree = std::make_unique<rapidjson::Document>();
                rapidTree->Parse(document.data(), document.size());
                return rapidTree->HasParseError() ? size_t(0) : size_t(rapidTree->Size());
            },
            [&] { rapidTree.reset(); }, "RapidJSON");
    };
    report({.name = "cdjson_parse", .baselineName = "rapidjson", .unit = "MB/s"},
           compare(runs, ours, rapidjson));
    report({.name = "cdjson_parse", .baselineName = "json", .unit = "MB/s"},
           compare(runs, ours, application));
    return 0;
}
