// Loading a page of about 200 KB (--kb=N) with 20 inline scripts (--scripts=N), then
// evaluating 1,000 small scripts (--evals=N) in it. Ours is the page host: the document parsed
// into its DOM, the scripts run in document order in the page's heap with its window, the
// load events, then each evaluation answered as the web view answers it. The baseline does
// the same work the cheapest way with the two libraries directly: gumbo parses the page, a
// walk of gumbo's tree finds the scripts, a bare Duktape heap runs them, then evaluates each
// small script and takes its string form. Both sides must answer the same sums. Figures are
// the median of 5 runs (--runs=N; at least 7 when a run is under a second), the sides taking
// turns, in milliseconds for the load and the evaluations together. Prints
//   BENCH webview_load_eval ours=<ms> duktape_gumbo=<ms> ratio=<ours/baseline> unit=ms
//         ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"

#include <duktape.h>
#include <gumbo.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A page of paragraphs, lists and tables with `scripts` inline scripts spread through it. Each
// script does some work of its own (string building, arrays, a closure) and adds to a total
// the evaluations read back.
std::string makePage(int kilobytes, int scripts)
{
    std::string html = "<!DOCTYPE html><html><head><title>Бенчмарк</title></head><body>\n"
                       "<script>var total = 0;</script>\n";
    const std::string block =
        "<div class=\"episode\"><h2>Серия</h2><p>Новая серия выходит в пятницу, озвучка и субтитры "
        "уже готовы. <b>Смотрите</b> <a href=\"/show/1\">страницу сериала</a>.</p><ul><li>первая</li>"
        "<li>вторая</li><li>третья</li></ul><table><tr><td>1</td><td>2</td></tr></table></div>\n";
    size_t target = size_t(kilobytes) * 1024;
    size_t blocks = target / block.size() + 1;
    size_t every = blocks / size_t(scripts) + 1;
    int written = 0;
    for (size_t i = 0; i < blocks; ++i) {
        html += block;
        if (i % every == 0 && written < scripts) {
            html +=
                "<script>(function () { var parts = []; for (var i = 0; i < 200; ++i) parts.push('x' + i); "
                "var words = parts.join(' ').split(' '); total += words.length + " +
                std::to_string(written) + "; })();</script>\n";
            ++written;
        }
    }
    html += "</body></html>\n";
    return html;
}

std::string smallScript(int i)
{
    return "total + " + std::to_string(i) + " * 2";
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

double runOurs(const std::string& html, int evals, double& sum)
{
    auto start = Bench::SteadyClock::now();
    Client client;
    WebKit::Page page(client, WebKit::PageSettings{});
    page.load(html, "http://127.0.0.1/bench.html");
    Foundation::RunLoop::main().runUntil([&] { return client.finished; });
    for (int i = 0; i < evals; ++i)
        sum += std::stod("0" + page.evaluate(smallScript(i)).value);
    return Bench::seconds(start) * 1e3;
}

void collectScripts(const GumboNode* node, std::vector<std::string>& scripts)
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

double runBaseline(const std::string& html, int evals, double& sum)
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
        std::string source = smallScript(i);
        if (duk_peval_lstring(context, source.data(), source.size()) == 0)
            sum += std::stod(duk_safe_to_string(context, -1));
        duk_pop(context);
    }
    duk_destroy_heap(context);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return Bench::seconds(start) * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int kilobytes = int(arguments.integer("kb", 200, 1, "size of the page in KB"));
    int scripts = int(arguments.integer("scripts", 20, 1, "inline scripts in the page"));
    int evals = int(arguments.integer("evals", 1000, 1, "small scripts evaluated after the load"));
    arguments.check();

    std::string html = makePage(kilobytes, scripts);
    double warmOurs = 0, warmBaseline = 0;
    runOurs(html, 50, warmOurs);
    runBaseline(html, 50, warmBaseline);

    // Both sides evaluate the same scripts: their sums must agree run by run.
    std::vector<double> sumsOurs, sumsBaseline;
    Bench::Comparison comparison = Bench::compare(
        runs,
        [&] {
            double sum = 0;
            double ms = runOurs(html, evals, sum);
            sumsOurs.push_back(sum);
            return ms;
        },
        [&] {
            double sum = 0;
            double ms = runBaseline(html, evals, sum);
            sumsBaseline.push_back(sum);
            return ms;
        });
    if (sumsOurs != sumsBaseline)
        std::fprintf(stderr, "webview: the sides disagree (%g against %g)\n", sumsOurs.back(),
                     sumsBaseline.back());
    Bench::report({.name = "webview_load_eval", .baselineName = "duktape_gumbo", .unit = "ms"}, comparison);
    return 0;
}
