// BENCH zorvelads_frame_ready: milliseconds from loading the demo's banner frame (binding 2: its
// HTML and template data) in a new ad view until the view is ready for display (the template
// engine, bridge and MRAID scripts put into the page as it loads, the template rendered, the
// page's full load), against loading the same HTML in a bare web view until it has finished
// loading (the goal is a ratio of at most 2).
#include "bench/common/BenchSupport.h"
#include "demo/zorvelads/AdProtocol.h"
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/zorvelads/AdResponse.h"
#include "sdk/zorvelads/ZorvelAd.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FinishedLoad : UIKit::WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(UIKit::WebView&) override { done = true; }
    void webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr&) override { std::abort(); }
};

void runUntil(const std::function<bool()>& done)
{
    if (!Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10)))
        std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    int64_t loads = arguments.integer("loads", 20, 1, "frames loaded per run");
    arguments.check();

    // The banner's unit as the SDK reads it from the demo's answer.
    const std::string body = Demo::ZorvelAds::writeAdResponse(
        Demo::ZorvelAds::AdServer::unitsFor("Banner", "https://127.0.0.1"), {});
    auto units = std::make_shared<AdResponse>()->parseAdResponse(reinterpret_cast<const uint8_t*>(body.data()),
                                                                 body.size());
    if (!units || units->empty() || units->front()->curAdFrame()->binding() != 2)
        std::abort();
    std::shared_ptr<ZorvelAdUnit> unit = units->front();
    const std::string html = unit->curAdFrame()->display().value_or("");
    auto container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480});

    auto ours = [&] {
        auto start = Bench::SteadyClock::now();
        for (int64_t i = 0; i < loads; ++i) {
            auto ad = ZorvelAd::initWithViewContainer(container, "Banner");
            ad->addAdUnit(unit);
            ad->setNotificationFlag(2);
            if (!ad->prepareAdForDisplay(nullptr))
                std::abort();
            runUntil([&] { return ad->readyForDisplay(); });
        }
        return Bench::seconds(start) * 1e3 / double(loads);
    };
    auto bare = [&] {
        auto start = Bench::SteadyClock::now();
        for (int64_t i = 0; i < loads; ++i) {
            auto delegate = std::make_shared<FinishedLoad>();
            auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
            web->setDelegate(delegate);
            web->loadHTMLString(html, std::nullopt);
            runUntil([&] { return delegate->done; });
        }
        return Bench::seconds(start) * 1e3 / double(loads);
    };
    Bench::Comparison comparison = Bench::compare(runs, ours, bare);
    Bench::report({.name = "zorvelads_frame_ready",
                   .baselineName = "bare_web_view",
                   .unit = "ms",
                   .peakRssMb = Bench::peakRssMb()},
                  comparison);
    return 0;
}
