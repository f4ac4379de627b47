// One render-check tick of the mediation HTML adapter on a 728x90 web view showing a banner
// creative: the web view painted through the paint pass into a transparent picture, read as
// RGBA premultiplied bytes and its background-coloured pixels counted. The baseline is the
// paint alone, so the ratio is what counting adds to the paint it needs (goal: at most 1.2).
// Figures are the median of 7 runs (--runs=N) of 200 ticks each (--ticks=N), the sides taking
// turns, in milliseconds. Prints
//   BENCH hvx_render_check ours=<ms> paint=<ms> ratio=<ours/baseline> unit=ms
//         ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Color.h"
#include "platform/webview/WebView.h"
#include "sdk/hvx/mediation/HVXMWebViewRenderedChecker.h"

#include <cstdio>

namespace {

const char* Creative = "<html><body style=\"margin:0;background:#1d4e89;color:#fff;font:14px sans-serif\">"
                       "<div style=\"padding:8px\">Kelmora &middot; new episodes every Friday</div>"
                       "<div style=\"height:30px;width:300px;background:#f5a623\"></div></body></html>";

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    int ticks = int(arguments.integer("ticks", 200, 1, "check ticks per run"));
    arguments.check();

    auto webView = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 728, 90});
    webView->setOpaque(false);
    webView->setBackgroundColor(UIKit::Color::clearColor());
    webView->loadHTMLString(Creative, Foundation::URL::fromString("http://exchange.example/"));
    Foundation::RunLoop::main().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(5));

    const CoreGraphics::Color clear{0, 0, 0, 0};
    float fraction = 1;
    auto tick = [&](bool count) {
        auto start = Bench::SteadyClock::now();
        for (int i = 0; i < ticks; ++i) {
            auto picture = HVXMWebViewRenderedChecker::renderWebView(*webView);
            if (count && picture)
                fraction = HVXMWebViewRenderedChecker::percentOfImage(*picture, clear);
        }
        return Bench::seconds(start) * 1e3;
    };
    tick(true);
    tick(false);
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return tick(true); }, [&] { return tick(false); });
    if (fraction >= HVXMWebViewRenderedChecker::RenderedBelowFraction)
        std::fprintf(stderr, "hvx_render_check: the creative did not count as drawn (%.3f)\n",
                     double(fraction));
    Bench::report({.name = "hvx_render_check", .baselineName = "paint", .unit = "ms"}, comparison);
    return 0;
}
