// The two sides the web view benchmarks compare, over the same HTML: the page host (the
// document parsed into its DOM, the scripts run in document order in the page's heap with its
// window, the load events, optionally the first layout, then evaluations answered as the web
// view answers them) and the bare engine (gumbo parses the page, a walk of gumbo's tree finds
// the scripts, a bare Duktape heap runs them and then the evaluations, taking each one's
// string form). Each side answers the milliseconds it took and adds the evaluations' numbers
// to `sum`, so a benchmark can check that both sides computed the same.
#pragma once

#include "bench/common/BenchSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"

#include <duktape.h>
#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace PageLoad {

// Builds the source of evaluation `i` of a run.
using Evaluation = std::function<std::string(int i)>;

// An inline script doing some work of its own (string building, arrays, a closure) and adding
// to `total`, which the page declares in an earlier script.
inline std::string countingScript(int n)
{
    return "<script>(function () { var parts = []; for (var i = 0; i < 200; ++i) parts.push('x' + i); "
           "var words = parts.join(' ').split(' '); total += words.length + " +
           std::to_string(n) + "; })();</script>\n";
}

class Client final : public WebKit::PageClient {
public:
    bool finished = false;
    void pageRequestsNavigation(WebKit::Page&, const std::string&, WebKit::NavigationType, bool,
                                bool) override
    {
    }
    void pageRequestsFrameLoad(WebKit::Page&, WebKit::Element&, const std::string&) override {}
    void pageFetches(WebKit::Page&, const std::string&,
                     std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
    void pageDidFinishLoad(WebKit::Page&) override { finished = true; }
};

struct PageHostRun {
    WebKit::PageSettings settings = {};
    // Whether the first layout (the cascade and the boxes at the viewport's width) is made after
    // the load, as showing the page does.
    bool layout = false;
    // When set, each run adds the milliseconds its first layout took.
    std::vector<double>* layoutMs = nullptr;
};

inline double runPageHost(const PageHostRun& run, const std::string& html, int evals,
                          const Evaluation& evaluation, double& sum)
{
    auto start = Bench::SteadyClock::now();
    Client client;
    WebKit::Page page(client, run.settings);
    page.load(html, "http://127.0.0.1/bench.html");
    Foundation::RunLoop::main().runUntil([&] { return client.finished; });
    if (run.layout) {
        auto began = Bench::SteadyClock::now();
        page.layout();
        if (run.layoutMs)
            run.layoutMs->push_back(Bench::seconds(began) * 1e3);
    }
    for (int i = 0; i < evals; ++i) {
        std::string number = "0"; // an empty answer counts as 0
        number += page.evaluate(evaluation(i)).value;
        sum += std::stod(number);
    }
    return Bench::seconds(start) * 1e3;
}

inline void collectScripts(const GumboNode* node, std::vector<std::string>& scripts)
{
    // An explicit stack: the tree may be deep.
    std::vector<const GumboNode*> pending{node};
    while (!pending.empty()) {
        const GumboNode* current = pending.back();
        pending.pop_back();
        if (current->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboVector& children = current->v.element.children;
        if (current->v.element.tag == GUMBO_TAG_SCRIPT) {
            std::string text;
            for (unsigned i = 0; i < children.length; ++i) {
                auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type == GUMBO_NODE_TEXT)
                    text += child->v.text.text;
            }
            scripts.push_back(std::move(text));
            continue;
        }
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
}

inline double runBareEngine(const std::string& html, int evals, const Evaluation& evaluation, double& sum)
{
    auto start = Bench::SteadyClock::now();
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::vector<std::string> scripts;
    collectScripts(output->root, scripts);
    duk_context* context = duk_create_heap_default();
    for (const std::string& script : scripts) {
        if (duk_peval_lstring(context, script.data(), script.size()) != 0)
            std::fprintf(stderr, "webview: a baseline script failed: %s\n", duk_safe_to_string(context, -1));
        duk_pop(context);
    }
    for (int i = 0; i < evals; ++i) {
        std::string source = evaluation(i);
        if (duk_peval_lstring(context, source.data(), source.size()) == 0)
            sum += std::stod(duk_safe_to_string(context, -1));
        duk_pop(context);
    }
    duk_destroy_heap(context);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return Bench::seconds(start) * 1e3;
}

// Warms both sides up on the page (with up to 50 of the evaluations), then runs them
// alternately (Bench::compare), each evaluating `evals` scripts; the sums of their answers must
// agree run by run, or the benchmark says so.
inline Bench::Comparison compareSides(int runs, const std::string& name, const PageHostRun& host,
                                      const std::string& html, int evals, const Evaluation& evaluation)
{
    double warm = 0;
    PageHostRun warmHost = host;
    warmHost.layoutMs = nullptr; // the warm-up's layout is not counted
    runPageHost(warmHost, html, std::min(evals, 50), evaluation, warm);
    runBareEngine(html, std::min(evals, 50), evaluation, warm);
    std::vector<double> sumsOurs, sumsBaseline;
    auto side = [&](auto run, std::vector<double>& sums) {
        return [&, run] {
            double sum = 0;
            double ms = run(sum);
            sums.push_back(sum);
            return ms;
        };
    };
    Bench::Comparison comparison = Bench::compare(
        runs, side([&](double& sum) { return runPageHost(host, html, evals, evaluation, sum); }, sumsOurs),
        side([&](double& sum) { return runBareEngine(html, evals, evaluation, sum); }, sumsBaseline));
    if (sumsOurs != sumsBaseline)
        std::fprintf(stderr, "%s: the sides disagree (%g against %g)\n", name.c_str(), sumsOurs.back(),
                     sumsBaseline.back());
    return comparison;
}

} // namespace PageLoad
