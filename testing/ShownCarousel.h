// Runs a carousel (testing/PhoneCarousel.h) in the web view an ad shows it in, as a person sees
// it: once every slide has come, each is shown in turn and the screen is painted (as the shell
// draws it), and the slide must be what shows at the web view's centre, the ad's page never
// stopped; the process's peak over the whole run is printed and bounded.
//
//     Testing::MemoryPeak peak;
//     auto web = showTheAd(Testing::PhoneCarousel::page(server.url("/slide/"), slides.size()));
//     Testing::expectCarouselRuns("the interstitial", *web, slides, peak);
//
// Header only: what includes it links platform/webview. Main thread only.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/MemoryPeak.h"
#include "testing/PhoneCarousel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace Testing {

// The peak a carousel of phone-sized slides may take, over what the process held before.
constexpr double CarouselPeakMb = 200;

inline void expectCarouselRuns(const char* name, UIKit::WebView& web,
                               const std::vector<PhoneCarousel::Slide>& slides, const MemoryPeak& peak)
{
    SCOPED_TRACE(name);
    auto evaluate = [&](const std::string& script) {
        return web.stringByEvaluatingJavaScriptFromString(script);
    };
    const std::string all = std::to_string(slides.size());
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return evaluate("window.carousel ? carousel.loaded : 0") == all; }, std::chrono::seconds(30)))
        << evaluate("window.carousel ? carousel.loaded : 'no carousel'") << " of " << all << " slides came";
    const auto stopped = [&] { return web.mainFrame().isStoppedForGood(); };
    size_t shown = 0;
    for (size_t i = 0; i < slides.size() && !stopped(); ++i) {
        EXPECT_EQ(evaluate(PhoneCarousel::show(i)), std::to_string(i));
        auto screen = UIKit::Painter::renderScreen(nullptr);
        ASSERT_TRUE(screen);
        const CoreGraphics::Image picture = screen->bitmapImage();
        const CoreGraphics::Rect box = web.convertRectToView(web.bounds(), nullptr);
        const CoreGraphics::Float scale = screen->scale();
        auto seen = picture.cropped(
            {box.minX() * scale, box.minY() * scale, box.width() * scale, box.height() * scale});
        ASSERT_TRUE(seen);
        if (PhoneCarousel::shows(*seen, slides[i])) {
            ++shown;
        } else {
            const auto centre = seen->pixel(seen->width() / 2, seen->height() / 2);
            ADD_FAILURE() << "slide " << i
                          << " is not what the web view shows at its centre: " << int(centre.red) << " "
                          << int(centre.green) << " " << int(centre.blue) << " " << int(centre.alpha)
                          << " where the slide is " << int(slides[i].red) << " " << int(slides[i].green)
                          << " " << int(slides[i].blue)
                          << (web.isHidden() ? " (the web view is hidden)" : "");
        }
    }
    std::printf("%s: %zu of %zu slides shown, peak %.0f MB above the start, page %s\n", name, shown,
                slides.size(), peak.available() ? peak.growthMb() : -1.0, stopped() ? "stopped" : "running");
    EXPECT_FALSE(stopped()) << "the ad's page was stopped";
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), CarouselPeakMb + MemoryPeak::allocatorAllowanceMb());
    }
}

} // namespace Testing
