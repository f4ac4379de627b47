// A jQuery creative's load and first paint: the creative page agencies write with jQuery 3.7.1
// (testing/fixtures/creatives/jquery.html, its library from build/npm). Ours is the page host:
// the page parsed into its DOM, the library fetched (from memory) and run with its start-up
// checks of the DOM, the creative's ready code (selectors, classes, data, a clone, a listener, an
// animation started), the load events, then the first layout and paint of a 320 x 480 view. The
// baseline is the bare engine running the same scripts as far as it can without a document: a
// bare Duktape heap runs the library (which, finding no document, only defines itself, as it does
// for a module loader) and compiles the creative's own script. Figures are the median of 5 runs
// (--runs=N; at least 7 when a run is under a second), the sides taking turns, in milliseconds.
// Prints
//   BENCH webview_creative_jquery ours=<ms> duktape=<ms> ratio=<ours/baseline> unit=ms
//         ours_paint_ms=<ms> ratio_min=<r> ratio_max=<r>
// where ours_paint_ms is the median of the first layout and paint alone.
#include "bench/common/BenchSupport.h"
#include "platform/foundation/SharedHeap.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/webkit/Page.h"

#include <duktape.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* PageURL = "http://127.0.0.1/creative.html";
constexpr const char* LibraryURL = "http://127.0.0.1/library.js";

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "webview_creative: %s is missing: run scripts/setup\n", path.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The inline scripts of the page (the creative's own code).
std::vector<std::string> inlineScripts(const std::string& html)
{
    std::vector<std::string> scripts;
    for (size_t at = html.find("<script>"); at != std::string::npos; at = html.find("<script>", at)) {
        at += 8;
        size_t end = html.find("</script>", at);
        scripts.push_back(html.substr(at, end - at));
    }
    return scripts;
}

class Client final : public WebKit::PageClient {
public:
    explicit Client(const std::string& library) : m_library(library) {}
    void pageRequestsNavigation(WebKit::Page&, const std::string&, WebKit::NavigationType, bool,
                                bool) override
    {
    }
    void pageRequestsFrameLoad(WebKit::Page&, WebKit::Element&, const std::string&) override {}
    void pageFetches(WebKit::Page&, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        done(url == LibraryURL ? std::optional<std::string>(m_library) : std::nullopt);
    }
    void pageDidFinishLoad(WebKit::Page&) override { finished = true; }
    bool finished = false;

private:
    const std::string& m_library;
};

double runPageHost(const std::string& html, const std::string& library, std::vector<double>* paintMs)
{
    auto start = Bench::SteadyClock::now();
    Client client(library);
    WebKit::PageSettings settings;
    WebKit::Page page(client, settings);
    page.load(html, PageURL);
    Foundation::RunLoop::main().runUntil([&] { return client.finished; });
    if (page.evaluate("creativeReport()").value.find("ready") == std::string::npos)
        std::fprintf(stderr, "webview_creative: the creative did not get ready\n");
    auto painting = Bench::SteadyClock::now();
    auto context = CoreGraphics::Context::create({320, 480});
    page.paint(*context);
    if (paintMs)
        paintMs->push_back(Bench::seconds(painting) * 1e3);
    return Bench::seconds(start) * 1e3;
}

double runBareEngine(const std::string& library, const std::vector<std::string>& scripts)
{
    auto start = Bench::SteadyClock::now();
    duk_context* context = duk_create_heap_default();
    duk_eval_string_noresult(context, "var module = {exports: {}};");
    if (duk_peval_lstring(context, library.data(), library.size()) != 0)
        std::fprintf(stderr, "webview_creative: the library failed: %s\n", duk_safe_to_string(context, -1));
    duk_pop(context);
    for (const std::string& script : scripts) {
        if (duk_pcompile_lstring(context, 0, script.data(), script.size()) != 0)
            std::fprintf(stderr, "webview_creative: a script failed: %s\n", duk_safe_to_string(context, -1));
        duk_pop(context);
    }
    duk_destroy_heap(context);
    return Bench::seconds(start) * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    arguments.check();

    std::string library = readFile(std::string(KELMORA_NPM_DIR) + "/jquery-3.7.1/dist/jquery.js");
    std::string html = readFile(std::string(KELMORA_SOURCE_DIR) + "/testing/fixtures/creatives/jquery.html");
    std::vector<std::string> scripts = inlineScripts(html);

    runPageHost(html, library, nullptr); // warm both sides up
    runBareEngine(library, scripts);
    std::vector<double> paintMs;
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return runPageHost(html, library, &paintMs); },
        [&] { return runBareEngine(library, scripts); });
    Bench::report({.name = "webview_creative_jquery",
                   .baselineName = "duktape",
                   .unit = "ms",
                   .extras = {{"ours_paint_ms", Bench::median(paintMs)}}},
                  comparison);
    return 0;
}
