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
#include "bench/webview/PageLoad.h"
#include "platform/foundation/SharedHeap.h"

#include <string>

namespace {

// A page of paragraphs, lists and tables with `scripts` inline scripts spread through it. Each
// script does some work of its own and adds to a total the evaluations read back.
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
        if (i % every == 0 && written < scripts)
            html += PageLoad::countingScript(written++);
    }
    html += "</body></html>\n";
    return html;
}

std::string smallScript(int i)
{
    return "total + " + std::to_string(i) + " * 2";
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int kilobytes = int(arguments.integer("kb", 200, 1, "size of the page in KB"));
    int scripts = int(arguments.integer("scripts", 20, 1, "inline scripts in the page"));
    int evals = int(arguments.integer("evals", 1000, 1, "small scripts evaluated after the load"));
    arguments.check();

    std::string html = makePage(kilobytes, scripts);
    Bench::Comparison comparison = PageLoad::compareSides(runs, "webview", {}, html, evals, smallScript);
    Bench::report({.name = "webview_load_eval", .baselineName = "duktape_gumbo", .unit = "ms"}, comparison);
    return 0;
}
